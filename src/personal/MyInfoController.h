#pragma once
#include "core/shell/TabRootViewController.h"

class MyInfoController : public TabRootViewController {
    Q_OBJECT
public:
    explicit MyInfoController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
