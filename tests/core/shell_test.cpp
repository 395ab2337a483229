/*
 * Drives the app shell through AppDelegate launches: the first-launch guide and how a screen
 * reader finds it, the three-tab main controller and its touch gate, the order of service
 * registrations recorded in ServiceLog, re-login with a stored token against a local shop server,
 * URL routing and the per-screen loading overlay. launch() builds a fresh AppDelegate held by the
 * fixture and returns the window's root as a MainViewController, or null when something else, such
 * as the guide, is the root. SetUp clears ServiceLog so each test sees only its own calls, and
 * TearDown drops the delegate before the base teardown.
 */
#include "support/TestSupport.h"

#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "platform/Config.h"
#include "ShopServer.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "core/shell/GuidePageViewController.h"
#include "app/MainViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/ServiceLog.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;

namespace {

class ShellTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ServiceLog::clear();
    }
    void TearDown() override
    {
        delegate.reset();
        AppTest::TearDown();
    }
    // processEvents lets queued start-up work run before the root is read; qobject_cast yields
    // null when the root is not the main controller.
    MainViewController* launch()
    {
        delegate = std::make_unique<AppDelegate>();
        EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions());
        QCoreApplication::processEvents();
        return qobject_cast<MainViewController*>(delegate->window()->rootViewController());
    }
    std::unique_ptr<AppDelegate> delegate;
};

// Returns the navigation stack of tab i, or null if that tab's controller is not a
// NavigationController.
NavigationController* tab(MainViewController* main, int i)
{
    return qobject_cast<NavigationController*>(main->viewControllers().at(i));
}

// Keeps every errCode handed to onResp, in the order the responses arrive.
class RecordingPayDelegate : public MessagingPayDelegate {
public:
    void onResp(const MessagingPayResponse& r) override { codes << r.errCode; }
    QList<int> codes;
};

} // namespace

TEST_F(ShellTest, FirstLaunchShowsGuideUntilItsLowerHalfIsTapped)
{
    // No firstLaunch value is stored yet, so the guide becomes the root and launch() returns null.
    EXPECT_EQ(launch(), nullptr);
    auto* guide = qobject_cast<GuidePageViewController*>(delegate->window()->rootViewController());
    ASSERT_NE(guide, nullptr);
    QWidget* page = guide->startButton()->parentWidget();
    // Upper half of the last page: not the button.
    EXPECT_NE(page->childAt(QPoint(200, 100)), guide->startButton());
    // At y=500 the button is hit at x=200 but not at x=20, so the tap area is bounded horizontally
    // as well as to the lower half.
    EXPECT_EQ(page->childAt(QPoint(200, 500)), guide->startButton());
    EXPECT_EQ(page->childAt(QPoint(20, 500)), nullptr);
    // Pages are counted from zero, so 2 is the third page, the one holding the start button.
    guide->scrollView()->scrollToPage(2);
    QCoreApplication::processEvents();
    // A reader finds it where the picture draws the pill, not over the
    // whole tap area: the middle of that area is painted white.
    QAccessibleInterface* start = testsupport::findAccessible(delegate->window(), QStringLiteral("立即体验"));
    ASSERT_TRUE(start);
    const QRect area = start->rect();
    // The accessible rect, mapped from global into the button, must lie inside the button's own
    // rect.
    EXPECT_TRUE(guide->startButton()->rect().contains(QRect(guide->startButton()->mapFromGlobal(area.topLeft()), area.size())));
    const QImage drawn = page->grab().toImage();
    // 10 px in from the accessible rect's left edge, at half its height, the grabbed page must be
    // white; on failure the rect is printed.
    EXPECT_EQ(QColor(drawn.pixel(page->mapFromGlobal(area.topLeft()) + QPoint(10, area.height() / 2))), QColor(Qt::white))
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_LT(area.width(), 250);
    // The pictures are heard by what they say; the last one says only its
    // button's words, which are heard on the button alone.
    for (const QString& said : {QStringLiteral("城市好店 一键买单"), QStringLiteral("折扣优惠 DOD奖励")})
        EXPECT_TRUE(testsupport::findAccessible(delegate->window(), said)) << said.toStdString();
    // The start words belong to the button alone, so exactly one accessible node carries them.
    EXPECT_EQ(testsupport::findAllAccessible(delegate->window(), QStringLiteral("立即体验")).size(), 1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page)->role(), QAccessible::Grouping);
    // Pressed as a screen reader presses it.
    ASSERT_TRUE(testsupport::pressAccessible(delegate->window(), QStringLiteral("立即体验"), QAccessible::Button));
    QCoreApplication::processEvents();
    // Pressing stores firstLaunch as true and replaces the guide with the main controller.
    EXPECT_TRUE(UserDefaults::standard().boolForKey("firstLaunch"));
    EXPECT_NE(qobject_cast<MainViewController*>(delegate->window()->rootViewController()), nullptr);

    // The next launch goes straight to the shell.
    delegate.reset();
    // UserDefaults is reopened on the test home before the second launch, and the stored flag now
    // takes it straight to the main controller.
    UserDefaults::standard().open(home());
    EXPECT_NE(launch(), nullptr);
}

TEST_F(ShellTest, AnyStoredFirstLaunchValueCountsAsSeen)
{
    // Storing false still skips the guide: the stored value itself is not what decides.
    UserDefaults::standard().setObject("firstLaunch", false);
    MainViewController* main = launch();
    ASSERT_NE(main, nullptr);
    const auto items = main->tabBar()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->title(), "首页");
    EXPECT_EQ(items[1]->title(), "商家");
    EXPECT_EQ(items[2]->title(), "个人");
    EXPECT_EQ(items[2]->selectedImageName(), "home_wo_s");
    EXPECT_EQ(items[0]->selectedTitleColor(), QColor(246, 65, 64));
}

// Checks the call names in order first, then the arguments of four entries.
TEST_F(ShellTest, StartUpRegistersServicesInOrder)
{
    UserDefaults::standard().setObject("firstLaunch", true);
    launch();
    const QStringList log = ServiceLog::entries();
    QStringList calls;
    // An entry's first space-separated word is the call name; the rest are its arguments.
    for (const QString& entry : log)
        calls << entry.section(' ', 0, 0);
    EXPECT_EQ(calls, (QStringList{"messaging.registerApp", "keyboard.enable", "keyboard.autoToolbar",
                                  "map.start", "stats.startWithConfig", "stats2.startWithAppId"}));
    EXPECT_EQ(log[0], "messaging.registerApp wx8c13e5a7f0b94d62 禾悦坊");
    EXPECT_EQ(log[1], "keyboard.enable 1");
    EXPECT_EQ(log[2], "keyboard.autoToolbar 0");
    // log[4] is the stats.startWithConfig entry, and it must end with the expected channel words
    // and 1.
    EXPECT_TRUE(log[4].endsWith("App Store 1"));
}

TEST_F(ShellTest, TabGateFollowsTheRootsAndLogoutReturnsHome)
{
    UserDefaults::standard().setObject("firstLaunch", true);
    MainViewController* main = launch();
    ASSERT_NE(main, nullptr);
    // The home root has appeared: bar shown, gate open.
    EXPECT_FALSE(main->isTabBarHidden());
    EXPECT_TRUE(main->enableTouch());

    struct Step {
        int tap;
        int expected;
    };
    // Each tap selects its tab, and tapping the tab already selected keeps it.
    const Step steps[] = {{0, 0}, {2, 2}, {2, 2}, {1, 1}, {0, 0}};
    for (const Step& s : steps) {
        main->tabBar()->tapItem(s.tap);
        EXPECT_EQ(main->selectedIndex(), s.expected) << "tap " << s.tap;
    }

    // A pushed screen on the "me" tab closes the gate and hides the bar.
    main->tabBar()->tapItem(2);
    ASSERT_EQ(main->selectedIndex(), 2);
    auto* pushed = new BaseViewController;
    pushed->setTitle("详情");
    // The "me" stack now holds two controllers, its root and this one; the count is checked again
    // after the logout.
    tab(main, 2)->pushViewController(pushed, false);
    EXPECT_TRUE(main->isTabBarHidden());
    EXPECT_FALSE(main->enableTouch());
    main->tabBar()->tapItem(0);
    // The tap on tab 0 is refused while the gate is closed.
    EXPECT_EQ(main->selectedIndex(), 2);
    // The back button carries no title.
    EXPECT_TRUE(tab(main, 2)->navigationBar()->backButton()->text().isEmpty());

    // "Logout" switches anyway and pops nothing.
    NotificationCenter::defaultCenter().postNotification("Logout");
    // The notification switches tabs despite the closed gate, and the pushed screen stays on tab
    // 2.
    EXPECT_EQ(main->selectedIndex(), 0);
    EXPECT_EQ(tab(main, 2)->viewControllers().size(), 2);
}

TEST_F(ShellTest, StoredTokenLogsTheUserInAgainAtStartUp)
{
    shopserver::ShopServer server;
    ASSERT_TRUE(testsupport::startShopServer(server));
    // A real session from the demo shop, then a new launch.
    const auto login = server.demo().handle([] {
        shopserver::Request r;
        r.routeKey = "member/dologin";
        r.query = {{"user_name", "13800138000"}, {"password", "e14fcd72fc01736928c70c08a0328de5"}};
        return r;
    }());
    ASSERT_TRUE(login.has_value());
    const QString token = QJsonDocument::fromJson(login->body)["data"]["token"].toString();
    ASSERT_FALSE(token.isEmpty());
    UserEntityPart::getInstance().setUserName("13800138000");
    UserEntityPart::getInstance().setUserIdentity(token);
    UserDefaults::standard().setObject("firstLaunch", true);

    launch();
    // The check runs asynchronously, so right after launch the user is not yet logged in.
    EXPECT_FALSE(delegate->isLogin()); // not before the answer
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->isLogin(); }));
    const auto check = server.lastRequest("home/check_token");
    // The check request sends the stored user name as user_id together with the stored token.
    EXPECT_EQ(check.param("user_id"), "13800138000");
    EXPECT_EQ(check.param("token"), token);
    // The stored identity is replaced by the token from the check's answer.
    EXPECT_NE(UserEntityPart::getInstance().getUserIdentity(), token); // the new token is kept
}

TEST_F(ShellTest, NoTabSwitchBeforeARootHasAppeared)
{
    MainViewController main;
    // With no launch, no tab root has appeared, so the gate is still closed and the tap on tab 1
    // leaves tab 0 selected.
    main.loadViewIfNeeded();
    main.tabBar()->tapItem(1);
    EXPECT_EQ(main.selectedIndex(), 0);
}

TEST_F(ShellTest, IncomingUrlsAreRoutedByHost)
{
    UserDefaults::standard().setObject("firstLaunch", true);
    launch();
    RecordingPayDelegate pay;
    delegate->setMessagingPayDelegate(&pay);
    // Clears the start-up entries so only the URL handling calls below are compared.
    ServiceLog::clear();

    const QUrl wallet("zadarivez://safepay/?resultStatus=9000");
    const QUrl messaging("wx8c13e5a7f0b94d62://pay/?returnKey=&ret=-2");
    const QUrl unknown("other://host/x");
    EXPECT_TRUE(delegate->applicationOpenURLOptions(wallet));
    EXPECT_TRUE(delegate->applicationOpenURLOptions(messaging));
    // Only the unknown scheme is refused, yet it still reaches messaging.handleOpenURL, the third
    // entry below, without producing a response.
    EXPECT_FALSE(delegate->applicationOpenURLOptions(unknown));
    EXPECT_TRUE(delegate->applicationHandleOpenURL(messaging));
    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(wallet, "wallet", {}));
    // Both messaging URLs carry ret=-2, so each one that is handled gives -2.
    EXPECT_EQ(pay.codes, (QList<int>{-2, -2}));
    QStringList calls;
    for (const QString& entry : ServiceLog::entries())
        calls << entry.section(' ', 0, 0);
    // The same wallet URL goes to processAuthResult through applicationOpenURLOptions but to
    // processOrderWithPaymentResult through the source-application entry point.
    EXPECT_EQ(calls, (QStringList{"wallet.processAuthResult", "messaging.handleOpenURL", "messaging.handleOpenURL",
                                  "messaging.handleOpenURL", "wallet.processOrderWithPaymentResult"}));
}

TEST_F(ShellTest, LoadingOverlayIsOnePerScreen)
{
    Window window;
    window.makeKeyAndVisible();
    auto* screen = new BaseViewController;
    window.setRootViewController(screen);
    screen->showLoading();
    // A second show while one overlay is up adds none.
    screen->showLoading();
    EXPECT_EQ(ProgressHUD::visibleHUDs(screen).size(), 1);
    screen->hideLoading();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(ProgressHUD::visibleHUDs(screen).isEmpty());
    screen->hideLoading(); // harmless
    screen->showLoading();
    // After a hide, showing again gives exactly one overlay.
    EXPECT_EQ(ProgressHUD::visibleHUDs(screen).size(), 1);
}
