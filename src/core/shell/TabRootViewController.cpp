/*
 * Ties a tab root's appearance to the tab shell. viewWillAppear shows the bar when the root is
 * alone on its stack, viewDidAppear reopens tab switching, and viewWillDisappear hides the bar and
 * blocks switching when a push leaves the stack at least two deep.
 */
#include "core/shell/TabRootViewController.h"

#include "core/shell/TabShellController.h"
#include "platform/ui/NavigationController.h"

TabRootViewController::TabRootViewController(QWidget* parent) : BaseViewController(parent) {}

int TabRootViewController::stackDepth() const
{
    NavigationController* nav = navigationController();
    // Without a navigation controller the depth is 0, so neither the show nor the hide branch
    // acts.
    return nav ? int(nav->viewControllers().size()) : 0;
}

void TabRootViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (stackDepth() == 1)
        if (TabShellController* main = TabShellController::of(this))
            main->setTabBarHidden(false, true);
}

void TabRootViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (TabShellController* main = TabShellController::of(this))
        main->setEnableTouch(true);
}

void TabRootViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Switching to another tab leaves the depth at 1, so the bar stays up and the gate stays open;
    // only a push over this root closes them.
    if (stackDepth() >= 2)
        if (TabShellController* main = TabShellController::of(this)) {
            main->setTabBarHidden(true, true);
            main->setEnableTouch(false);
        }
}
