// A member who was logged in starts the app while the shop is away: stopped,
// paused past the time-out, or out of the network's reach. His stored session
// waits for the shop instead of being dropped; once the shop answers he is
// logged in, 个人 shows him, the empty home page fills by itself and 买单
// leads to the bill. Only a shop that refuses the token logs him out. Real
// loopback HTTP against the demo shop; time moves only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "app/MainViewController.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "personal/MyInfoController.h"
#include "personal/me/PersonHeaderView.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayViewController.h"

#include <QLabel>

using shopserver::Reply;
using testsupport::waitUntil;

namespace {

using testsupport::kDemoUser;
constexpr int kMeTab = 2;
const QString kCheckToken = QStringLiteral("home/check_token");
// What a start asks of the shop before anything shows.
const QStringList kStartKeys = {kCheckToken, QStringLiteral("home/advertIndex12"), QStringLiteral("home"),
                                QStringLiteral("member")};

enum class Outage {
    Stopped,     // the shop's process is gone: every connection is refused
    Paused,      // it takes the connections and answers none until it resumes
    Unreachable, // stopped, and the device's network is down as well
};

struct StartCase {
    const char* name;
    Outage outage;
    double backAfter;        // seconds after the start
    bool loggedInAtOnce;     // by the time the shop is back, without waiting on
    bool tokenRefused;       // the shop no longer knows the token
};

std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.name; }

const StartCase kCases[] = {
    // Tries at 0, 2 and 6 s fail; the one at 14 s finds the shop.
    {"StoppedThenStartedEightSecondsLater", Outage::Stopped, 8, false, false},
    // The token login of the start times out at 30 s; the next, at 32 s, is
    // held until the shop resumes and then answered.
    {"PausedForFortySeconds", Outage::Paused, 40, true, false},
    // The network's return is tried at once, before the back-off.
    {"NetworkBackEightSecondsLater", Outage::Unreachable, 8, true, false},
    {"StoppedThenRefusingTheToken", Outage::Stopped, 8, false, true},
};

class SessionStartRoadTest : public testsupport::RoadTest, public ::testing::WithParamInterface<StartCase> {
protected:
    void TearDown() override
    {
        Reachability::sharedManager().setStatus(Reachability::Status::Unknown);
        RoadTest::TearDown();
    }

    void goAway(Outage outage)
    {
        port = server.port();
        if (outage == Outage::Paused) {
            for (const QString& key : kStartKeys)
                server.script(key, Reply::closed().held());
            return;
        }
        server.stop();
        if (outage == Outage::Unreachable)
            Reachability::sharedManager().setStatus(Reachability::Status::NotReachable);
    }

    void comeBack(Outage outage)
    {
        if (outage != Outage::Paused) {
            ASSERT_TRUE(server.start(port));
            if (outage == Outage::Unreachable)
                Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWiFi);
            return;
        }
        // Resumed: the requests the app gave up on meet a closed connection,
        // the one it still waits for gets the shop's own answer.
        server.clearScripts();
        for (const QString& key : kStartKeys) {
            while (server.heldCount(key) > 1)
                server.release(key, Reply::closed());
            if (server.heldCount(key) == 1)
                server.release(key, server.demo().handle(server.lastRequest(key)).value_or(Reply::closed()));
        }
    }

    // Moves the clock on to `until` seconds, a second at a time, with the
    // answers that come on the way.
    void runUntil(double until)
    {
        while (clock().now() + 1 <= until) {
            clock().advance(1);
            letAnimationsEnd();
            waitUntil([] { return false; }, 20);
        }
    }

    MyInfoController* openMe()
    {
        main->tabBar()->tapItem(kMeTab);
        letAnimationsEnd();
        return qobject_cast<MyInfoController*>(stack(kMeTab)->viewControllers().value(0));
    }

    quint16 port = 0;
};

TEST_P(SessionStartRoadTest, TheStoredSessionWaitsForTheShop)
{
    const StartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
    const QString token = UserEntityPart::getInstance().getUserIdentity();
    if (c.tokenRefused)
        server.demo().revokeToken(token);
    QObject observer;
    QStringList events;
    for (const QString& name : {QStringLiteral("Login"), QStringLiteral("Logout")})
        NotificationCenter::defaultCenter().addObserver(&observer, name, [&events, name](const QVariant&) {
            events << name;
        });

    goAway(c.outage);
    ASSERT_NO_FATAL_FAILURE(launch());
    auto* home = qobject_cast<HomePageViewController*>(nav->topViewController());
    ASSERT_NE(home, nullptr);
    runUntil(c.backAfter - 1);

    // Away: neither logged in nor out, and shown as himself.
    EXPECT_FALSE(delegate->isLogin());
    EXPECT_EQ(UserEntityPart::getInstance().getUserIdentity(), token);
    EXPECT_TRUE(home->storeArray().isEmpty());
    MyInfoController* me = openMe();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->headerView()->usernames()->text(), kDemoUser);
    main->tabBar()->tapItem(0);
    letAnimationsEnd();
    runUntil(c.backAfter);

    ASSERT_NO_FATAL_FAILURE(comeBack(c.outage));
    waitUntil([&] { return delegate->isLogin(); }, 1000);
    if (!c.tokenRefused)
        EXPECT_EQ(delegate->isLogin(), c.loggedInAtOnce);
    runUntil(c.backAfter + 31); // the longest back-off
    wait();

    // The home page has filled by itself.
    EXPECT_FALSE(home->storeArray().isEmpty());

    me = openMe();
    wait();
    if (c.tokenRefused) {
        EXPECT_FALSE(delegate->isLogin());
        EXPECT_EQ(events, QStringList{QStringLiteral("Logout")});
        EXPECT_EQ(me->headerView()->usernames()->text(), QStringLiteral("未登录"));
    } else {
        EXPECT_TRUE(delegate->isLogin());
        EXPECT_EQ(events, QStringList{QStringLiteral("Login")});
        EXPECT_EQ(me->headerView()->usernames()->text(), kDemoUser);
        EXPECT_EQ(me->headerView()->mulLable()->text(), QStringLiteral("金卡会员")); // his profile came
    }

    // 买单 at a store: the bill for the member, the must-log-in prompt for a guest.
    main->tabBar()->tapItem(0);
    letAnimationsEnd();
    auto* store = new StoreDetailViewController;
    store->setStoreId(QStringLiteral("51"));
    nav->pushViewController(store, false);
    wait();
    ASSERT_TRUE(waitUntil([&] { return store->payButton()->isEnabled(); }));
    ASSERT_TRUE(tap(store->payButton()));
    wait();
    if (c.tokenRefused) {
        EXPECT_EQ(CustomSimpleAlertView::visibleAlerts(window.data()).size(), 1);
        EXPECT_EQ(nav->topViewController(), store);
    } else {
        EXPECT_NE(waitForScreen<OrderPayViewController>(), nullptr);
        EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts(window.data()).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Outages, SessionStartRoadTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SessionActRoadTest : public testsupport::RoadTest {};

// The member acts before the back-off tries again: 买单 asks the shop at once
// and goes on to the bill, never to the login.
TEST_F(SessionActRoadTest, BuyWhileTheSessionWaitsAsksTheShopAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
    const quint16 port = server.port();
    server.stop();
    ASSERT_NO_FATAL_FAILURE(launch());
    waitUntil([] { return false; }, 50);
    clock().advance(2.5); // the tries at 0 and 2 s failed; the next is at 6 s
    waitUntil([] { return false; }, 50);
    ASSERT_FALSE(delegate->isLogin());

    ASSERT_TRUE(server.start(port));
    auto* store = new StoreDetailViewController;
    store->setStoreId(QStringLiteral("51"));
    nav->pushViewController(store, false);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return store->payButton()->isEnabled(); }));
    const int asked = server.requestCount(kCheckToken);
    ASSERT_TRUE(tap(store->payButton()));
    EXPECT_NE(waitForScreen<OrderPayViewController>(), nullptr);
    EXPECT_EQ(server.requestCount(kCheckToken), asked + 1);
    EXPECT_TRUE(delegate->isLogin());
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts(window.data()).isEmpty());
}

} // namespace
