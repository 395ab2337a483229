#pragma once
#include "core/shell/BaseViewController.h"

// A tab's root screen: shows the tab bar while it is alone on its stack,
// opens the tab gate once fully shown, and hides the bar and closes the
// gate when a screen is pushed over it.
class TabRootViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit TabRootViewController(QWidget* parent = nullptr);

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int stackDepth() const;
};
