// The older personal home: its profile load and what it writes into the
// session, its header's defaults, and the screen each menu row opens.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "core/AppDelegate.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/collection/CollectionViewController.h"
#include "personal/dod/MyDODViewController.h"
#include "personal/help/HelpCenterViewController.h"
#include "personal/me/MyQRViewController.h"
#include "common/views/IconImageView.h"
#include "personal/older/PersonalHeaderView.h"
#include "personal/older/PersonalViewController.h"
#include "personal/order/OrderListViewController.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "personal/settings/SystemSetViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The shop server's name for the profile request, used for every count and script here.
const QString kMember = QStringLiteral("member");

// Each test gets its own shop server, delegate and key window. open() builds the home on a new
// navigation stack and waits for its first load to finish.
class OlderHomeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppSettings::registerDefaults();
        ASSERT_TRUE(testsupport::startShopServer(server));
        window = new Window;
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Image loads still running would outlive the test, so teardown waits for them first.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }
    void logIn()
    {
        // Both callbacks end the wait, so a failed login ends it too.
        bool done = false;
        LoginHelper::loginWithUserName(testsupport::kDemoUser, testsupport::kDemoPassword, nullptr,
                                       [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // Two seconds on the clock, as in the tab's own tests.
        clock().advance(2);
    }
    PersonalViewController* open()
    {
        const int before = server.requestCount(kMember);
        home = new PersonalViewController;
        nav = new BaseNavigationController(home);
        window->setRootViewController(nav);
        // Waiting for exactly one new request, and then for isLoading to end, means the profile is
        // stored or refused when open() returns.
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kMember) == before + 1; }));
        EXPECT_TRUE(waitUntil([&] { return !home->isLoading(); }));
        return home;
    }

    shopserver::ShopServer server;
    AppDelegate delegate;
    Window* window = nullptr;
    PersonalViewController* home = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace

TEST_F(OlderHomeTest, LoadsTheProfileIntoTheHeaderAndTheSession)
{
    logIn();
    open();
    // Kept as the reference that the refusal at the end must leave unchanged.
    const QJsonObject profile = home->infoDic();
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(home->title(), QStringLiteral("我的"));
    // The ids are read through QVariant, so a number or a string in the profile both compare as
    // text.
    EXPECT_EQ(UserEntityPart::getInstance().getUserId(), profile.value("mis_user_id").toVariant().toString());
    EXPECT_EQ(UserEntityPart::getInstance().getHRUserId(), profile.value("user_id").toVariant().toString());
    // Here the recommendation code is the mis_user_id itself.
    EXPECT_EQ(home->commandCode(), profile.value("mis_user_id").toVariant().toString());
    PersonalHeaderView* header = home->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->nameLabel()->text(), profile.value("user_name").toString());
    EXPECT_TRUE(header->vouchersNumLabel()->text().startsWith(QStringLiteral("消费券: ")));

    // "Login" and "RefreshInfo" load it again half a second later.
    for (const char* name : {"Login", "RefreshInfo"}) {
        SCOPED_TRACE(name);
        const int before = server.requestCount(kMember);
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name));
        clock().advance(0.4);
        EXPECT_EQ(server.requestCount(kMember), before);
        clock().advance(0.2);
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kMember) == before + 1; }));
    }

    // A refusal keeps what is shown.
    server.script("member", Reply::json(QJsonObject{{"status", 0}, {"msg", "x"}}));
    home->refreshData();
    EXPECT_TRUE(waitUntil([&] { return !home->isLoading(); }));
    EXPECT_EQ(home->infoDic(), profile);
}

TEST_F(OlderHomeTest, HeaderDefaultsForAnEmptyProfile)
{
    const struct {
        const char* name;
        QJsonObject info;
        const char* dod;
        const char* coupons;
        const char* level;
        bool avatarFetched;
    } cases[] = {
        {"empty", {}, "0", "消费券: 0元", "会员等级: 普通会员", false},
        {"empty texts", {{"dod", ""}, {"consume_coupon", ""}, {"level_name", ""}}, "0", "消费券: 0元",
         "会员等级: 普通会员", false},
        {"filled", {{"dod", 12.5}, {"consume_coupon", "30.00"}, {"level_name", "金卡会员"},
                    {"portrait", "http://127.0.0.1:1/images/a.png"}}, "12.5", "消费券: 30.00元",
         "会员等级: 金卡会员", true},
        // Fewer than five "/"-parts: not an address to fetch.
        {"short avatar address", {{"portrait", "images/a.png"}}, "0", "消费券: 0元", "会员等级: 普通会员", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonalHeaderView header(c.info);
        EXPECT_EQ(header.callMeNumLabel()->text(), QString::fromUtf8(c.dod));
        EXPECT_EQ(header.vouchersNumLabel()->text(), QString::fromUtf8(c.coupons));
        EXPECT_EQ(header.VIPlevelLabel()->text(), QString::fromUtf8(c.level));
        // An empty image address means no fetch was started.
        EXPECT_EQ(RemoteImageLoader::imageURL(header.headerIcon()).isEmpty(),
                  !c.avatarFetched);
    }
}

// Each menu row, pressed by its accessible title, pushes its own screen. The QR row passes on the
// home's code and picture address, the header opens the profile and the bar button the settings.
TEST_F(OlderHomeTest, EachMenuRowOpensItsScreen)
{
    logIn();
    open();
    const struct {
        IndexPath row;
        const char* title;
        std::function<bool(ViewController*)> is;
    } rows[] = {
        {{0, 0}, "买单记录", [](ViewController* v) { return qobject_cast<OrderListViewController*>(v) != nullptr; }},
        {{1, 0}, "DOD", [](ViewController* v) { return qobject_cast<MyDODViewController*>(v) != nullptr; }},
        {{2, 0}, "我的评价", [](ViewController* v) { return qobject_cast<AppraiseViewController*>(v) != nullptr; }},
        {{2, 1}, "我的收藏", [](ViewController* v) { return qobject_cast<CollectionViewController*>(v) != nullptr; }},
        {{2, 2}, "帮助中心", [](ViewController* v) { return qobject_cast<HelpCenterViewController*>(v) != nullptr; }},
        {{2, 3}, "我的推荐码", [](ViewController* v) { return qobject_cast<MyQRViewController*>(v) != nullptr; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        // The row is pressed through the accessibility layer as a button, so its title must be
        // exposed to readers.
        ASSERT_TRUE(testsupport::pressAccessible(window, QString::fromUtf8(r.title), QAccessible::Button));
        ViewController* top = nav->topViewController();
        EXPECT_TRUE(r.is(top));
        if (auto* qr = qobject_cast<MyQRViewController*>(top)) {
            EXPECT_EQ(qr->commandCode(), home->commandCode());
            EXPECT_EQ(qr->qrcode(), home->infoDic().value("qrcode").toString());
        }
        // Waiting for the load to end in case returning to the home starts a reload; the wait's
        // result is not checked.
        nav->popToRootViewController(false);
        waitUntil([&] { return !home->isLoading(); });
    }
    // The header opens the profile; the bar button the settings.
    home->headerView()->headerViewClicked();
    EXPECT_NE(qobject_cast<PersonalInfoViewController*>(nav->topViewController()), nullptr);
    nav->popToRootViewController(false);
    QTest::mouseClick(home->settingButton(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<SystemSetViewController*>(nav->topViewController()), nullptr);
}
