/*
 * Builds the three-tab shell, one navigation controller per tab, and styles the tab bar from a
 * fixed table in tab order. It listens for the "Logout" notification to go back to the first tab.
 * Other screens find the shell through `of` and switch tabs by index.
 */
#include "app/MainViewController.h"

#include "core/shell/BaseNavigationController.h"
#include "core/shell/Brand.h"
#include "personal/MyInfoController.h"
#include "platform/NotificationCenter.h"
#include "stores/BussinessViewController.h"
#include "stores/home/HomePageViewController.h"

MainViewController::MainViewController(QWidget* parent) : TabShellController(parent) {}

MainViewController* MainViewController::of(ViewController* vc)
{
    // qobject_cast gives null when the screen has no tab controller or its tab controller is some
    // other kind of shell.
    return vc ? qobject_cast<MainViewController*>(vc->tabBarController()) : nullptr;
}

void MainViewController::viewDidLoad()
{
    TabShellController::viewDidLoad();
    setupViewControllers();
    // The observer is added in viewDidLoad, so it is tied to the view loading and not to
    // construction.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("Logout"),
                                                    [this](const QVariant&) { pushToHomePage(); });
}

void MainViewController::setupViewControllers()
{
    // This order fixes the indices: 0 is home, used by pushToHomePage; 2 is personal, used by
    // pushToPersonalPage; and it matches the rows of `items`.
    setViewControllers({
        new BaseNavigationController(new HomePageViewController),
        new BaseNavigationController(new BussinessViewController),
        new BaseNavigationController(new MyInfoController),
    });
    customizeTabBarForController();
}

void MainViewController::customizeTabBarForController()
{
    struct Item {
        const char* title;
        const char* image;
    };
    static const Item items[] = {{"首页", "home_home"}, {"商家", "home_shang"}, {"个人", "home_wo"}};
    const auto buttons = tabBar()->items();
    // Bounded by both counts, so `items` is never read past its three entries.
    for (int i = 0; i < buttons.size() && i < 3; ++i) {
        TabBarItem* button = buttons.at(i);
        const QString image = QString::fromLatin1(items[i].image);
        button->setTitle(QString::fromUtf8(items[i].title));
        button->setImageName(image);
        // The selected image is the plain name plus "_s", e.g. "home_home" becomes "home_home_s".
        button->setSelectedImageName(QStringLiteral("%1_s").arg(image));
        button->setTitlePositionAdjustment(QPointF(0, 3));
        button->setBackgroundImageNames(QStringLiteral("tabbar_background"), QStringLiteral("tabbar_background"));
        button->setUnselectedTitleColor(Qt::black);
        button->setSelectedTitleColor(Brand::color());
    }
    // The bar is fully styled and then hidden.
    setTabBarHidden(true, false);
}

void MainViewController::pushToHomePage() { setSelectedIndex(0); }

void MainViewController::pushToPersonalPage(const QVariant& object)
{
    // Only the exact string "login" switches tabs; any other value leaves the selection as it is.
    if (object.toString() == QLatin1String("login"))
        setSelectedIndex(2);
}
