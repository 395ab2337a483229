/*
 * Loads the base tab view first, then titles the screen "首页".
 */
#include "stores/HomePageViewController.h"

HomePageViewController::HomePageViewController(QWidget* parent) : TabRootViewController(parent) {}

void HomePageViewController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("首页"));
}
