#pragma once
#include "core/shell/TabRootViewController.h"

class BussinessViewController : public TabRootViewController {
    Q_OBJECT
public:
    explicit BussinessViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
