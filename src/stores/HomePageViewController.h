/*
 * A tab root screen that only adds its title when its view loads.
 */
#pragma once
#include "core/shell/TabRootViewController.h"

class HomePageViewController : public TabRootViewController {
    Q_OBJECT
public:
    explicit HomePageViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
