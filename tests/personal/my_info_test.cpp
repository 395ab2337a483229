// The me tab: its logged-out and logged-in looks, the profile loads and what
// they write into the session, the entries' login gate, and the two small
// screens it opens (recommendation QR code, customer-service telephone).
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/MyInfoController.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/collection/CollectionViewController.h"
#include "personal/consume/ConsumeController.h"
#include "personal/me/EntryButton.h"
#include "personal/me/MyQRViewController.h"
#include "personal/me/OrderStatusCell.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/me/PersonInfoCell.h"
#include "personal/me/PhoneAlertView.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "common/controls/CustomButton.h"
#include "platform/NotificationCenter.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/UrlOpener.h"
#include "platform/table/TableView.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Every count, script, hold and release of the profile request in these tests goes through this
// one name on the shop server.
const QString kMember = QStringLiteral("member");

// Wraps a profile in the shop's success envelope, with status 1; the refusals scripted below send
// status 0 with no data.
Reply profileReply(const QJsonObject& data)
{
    return Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}});
}

// Each test gets its own delegate, shop server, key window and address handler. The tab, its
// navigation stack and the opened addresses live in the fixture, so the helpers and the cases work
// on the same screen.
class MyInfoTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the defaults and the server below start from its fresh
        // state.
        AppTest::SetUp();
        AppSettings::registerDefaults();
        // The server must be up before any screen is made, because the tab asks for the profile as
        // soon as it shows.
        ASSERT_TRUE(testsupport::startShopServer(server));
        // Every address the app asks to open is appended to opened. The handler's answer, canCall,
        // is what the app gets back, so a test can make the telephone call fail.
        UrlOpener::setHandler([this](const QUrl& url) {
            opened << url.toString();
            return canCall;
        });
        window = new Window;
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Image loads still running would outlive the test, so teardown waits for them first. The
        // wait's result is not checked.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        // Both are changed by single tests; resetting them keeps them from reaching the next test.
        UrlOpener::setHandler({});
        PhotoAlbum::setFolder(QString());
        AppTest::TearDown();
    }

    // The tab on its own navigation stack; waits for the first profile load.
    MyInfoController* open()
    {
        // Counting first makes the wait below look for exactly one new profile request, however
        // many earlier ones logIn or a previous open() caused.
        const int before = server.requestCount(kMember);
        tab = new MyInfoController;
        nav = new BaseNavigationController(tab);
        window->setRootViewController(nav);
        // EXPECT, not ASSERT: a googletest ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kMember) == before + 1; }));
        settle();
        return tab;
    }

    void logIn(const QString& user = testsupport::kDemoUser, const QString& password = testsupport::kDemoPassword)
    {
        // Both the success and the failure callback end the wait, so a failed login ends it too;
        // the next assertion then tells the two apart.
        bool done = false;
        LoginHelper::loginWithUserName(user, password, nullptr, [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(delegate.isLogin());
        clock().advance(2); // its tip goes
    }

    void settle() { testsupport::settleRequests(); }

    // The header is read fresh on every call, so it follows a tab that a test has replaced.
    PersonHeaderView* header() const { return tab->headerView(); }
    QString name() const { return header()->usernames()->text(); }
    // This label shows the member level, for example 金卡会员 for the demo member, or 无 for a guest.
    QString level() const { return header()->mulLable()->text(); }

    // The grid's two callbacks that no button runs, as the tab set them.
    PersonInfoCell::Block heldEntry(PersonInfoCell::Block (PersonInfoCell::*block)() const) const
    {
        // The grid is the cell in section 1, row 0 of the tab's table.
        auto* grid = qobject_cast<PersonInfoCell*>(tab->myInfoTable()->cellForRow({1, 0}));
        EXPECT_NE(grid, nullptr);
        // A cell of any other type makes the qobject_cast yield null, which is handled like an
        // unset block.
        PersonInfoCell::Block held = grid ? (grid->*block)() : PersonInfoCell::Block();
        if (!held) {
            ADD_FAILURE() << "the tab did not set it";
            return [] {};
        }
        return held;
    }

    // Finds an entry by its accessible name, which is the title a reader announces. The first
    // match wins; no match records a failure and gives null.
    EntryButton* entry(const QString& title) const
    {
        for (EntryButton* button : tab->findChildren<EntryButton*>())
            if (button->accessibleName() == title)
                return button;
        ADD_FAILURE() << "no entry " << title.toStdString();
        return nullptr;
    }

    AppDelegate delegate;
    ShopServer server;
    QStringList opened;
    // Read by the address handler on each open; a case sets it before it starts a call.
    bool canCall = true;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
    MyInfoController* tab = nullptr;
};

// Every text a user or a screen reader meets on the screen.
QStringList textsOf(QWidget* root)
{
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root itself, so it is added to the front.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        texts << widget->accessibleName() << widget->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
    }
    // In Qt a null QString compares equal to an empty one, so this drops every empty text as well
    // as the null ones.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// A guest tapping anything but the telephone gets the login screen pushed as the second screen.
// The telephone entry opens an overlay on the tab instead.
TEST_F(MyInfoTest, LoggedOutEveryEntryButTheTelephoneOpensTheLogin)
{
    open();
    EXPECT_EQ(name(), QStringLiteral("未登录"));
    EXPECT_EQ(level(), QStringLiteral("无"));
    EXPECT_EQ(header()->gwjLable()->text(), "0.00");
    EXPECT_EQ(header()->xfjLable()->text(), "0.00");
    EXPECT_FALSE(header()->personHeaderImg()->image().isNull()) << "the default avatar";
    EXPECT_TRUE(tab->infoDic().isEmpty()) << "the server refuses a guest";

    // Each case taps one way in; the two held blocks are called directly, because no button of the
    // grid runs them.
    struct Case {
        const char* name;
        std::function<void()> tap;
    };
    const QList<Case> cases = {
        {"avatar", [&] { QTest::mouseClick(header()->headerButton(), Qt::LeftButton); }},
        {"QR code", [&] { QTest::mouseClick(header()->qrView(), Qt::LeftButton); }},
        {"settings", [&] { QTest::mouseClick(tab->settingsButton(), Qt::LeftButton); }},
        {"all orders", [&] { QTest::mouseClick(entry(QStringLiteral("全部订单")), Qt::LeftButton); }},
        {"awaiting appraisal", [&] { QTest::mouseClick(entry(QStringLiteral("待评价")), Qt::LeftButton); }},
        {"consumption", [&] { QTest::mouseClick(entry(QStringLiteral("消费记录")), Qt::LeftButton); }},
        {"favourites", [&] { QTest::mouseClick(entry(QStringLiteral("我的收藏")), Qt::LeftButton); }},
        {"appraisals", [&] { QTest::mouseClick(entry(QStringLiteral("我的评价")), Qt::LeftButton); }},
        {"about", [&] { QTest::mouseClick(entry(QStringLiteral("关于我们")), Qt::LeftButton); }},
        {"feedback", [&] { QTest::mouseClick(entry(QStringLiteral("意见反馈")), Qt::LeftButton); }},
        {"profile (held by the grid)", [&] { heldEntry(&PersonInfoCell::personSelectBlock)(); }},
        {"browsing (held by the grid, no screen of its own)",
         [&] { heldEntry(&PersonInfoCell::browseSelectBlock)(); }},
    };
    // Each case starts from the root: after its check, the pushed login screen is popped without
    // animation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.tap();
        // ASSERT stops at the first case that pushes no screen or more than one, before the next
        // line reads the top.
        ASSERT_EQ(nav->viewControllers().size(), 2);
        EXPECT_NE(qobject_cast<EnterLoginViewController*>(nav->topViewController()), nullptr);
        nav->popViewController(false);
    }

    QTest::mouseClick(entry(QStringLiteral("客服电话")), Qt::LeftButton);
    // The telephone needs no login, so nothing is pushed.
    EXPECT_EQ(nav->viewControllers().size(), 1);
    // The overlay is found as a visible view on the tab.
    EXPECT_EQ(PhoneAlertView::visibleViews(tab).size(), 1);
}

TEST_F(MyInfoTest, ProfileFillsTheHeaderAndTheSession)
{
    // Logging in before the tab exists makes its first load a member's.
    logIn();
    // A wrong user id set just before the load shows below that the profile overwrote it with the
    // shop's value, "1".
    UserEntityPart::getInstance().setUserId("stale");
    open();

    EXPECT_EQ(name(), "13800138000");
    EXPECT_EQ(level(), QStringLiteral("金卡会员"));
    EXPECT_EQ(header()->xfjLable()->text(), "50.00");
    EXPECT_EQ(header()->gwjLable()->text(), "0.00") << "whatever the profile holds";
    // The recommendation code is the same text as the shown name, here the member's telephone.
    EXPECT_EQ(tab->commandCode(), "13800138000");
    EXPECT_EQ(UserEntityPart::getInstance().getUserId(), "1");
    // The plug-in id comes from the profile's user_id, for the demo member HR201603150001.
    EXPECT_EQ(UserEntityPart::getInstance().getHRUserId(), "HR201603150001");
    EXPECT_TRUE(RemoteImageLoader::imageURL(header()->personHeaderImg()).toString().endsWith("avatar_1.png"));

    // The QR entry carries the code and the picture's address.
    QTest::mouseClick(header()->qrView(), Qt::LeftButton);
    // Tapping the QR view pushes the QR screen, which is then the top of the stack.
    auto* qr = qobject_cast<MyQRViewController*>(nav->topViewController());
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->myCommandLabel()->text(), QStringLiteral("推荐码:13800138000"));
    // The screen gets the code and the picture's address straight from the tab's profile.
    EXPECT_EQ(qr->qrcode(), tab->infoDic().qrcode());
    ASSERT_TRUE(waitUntil([&] { return !qr->qrcodeView()->image().isNull(); }));
    EXPECT_GE(qr->qrcodeView()->image().width(), 200) << "the server's QR picture came";
}

// The shown name, which is also the recommendation code, is the telephone if one is bound, else
// the e-mail, else mis_user_id. An empty or missing level_name falls back to 普通会员 and an empty or
// missing consume_coupon to 0.00.
TEST_F(MyInfoTest, NameAndCodeFollowTheBoundContacts)
{
    logIn();
    open();
    struct Case {
        const char* name;
        QJsonObject profile;
        QString shown, level, coupon;
    };
    // Every case has the same ids. With neither contact bound, the name is the mis_user_id "7",
    // not the user_id "HR7".
    const QJsonObject base{{"mis_user_id", "7"}, {"user_id", "HR7"}};
    // Copies the base and inserts each pair over it; for example, adding phone_mob "" and email ""
    // leaves an object with four keys.
    auto with = [&](std::initializer_list<std::pair<QString, QJsonValue>> pairs) {
        QJsonObject o = base;
        for (const auto& [k, v] : pairs)
            o.insert(k, v);
        return o;
    };
    const QList<Case> cases = {
        {"telephone first", with({{"phone_mob", "13911112222"}, {"email", "a@b.cn"}, {"level_name", "VIP"},
                                  {"consume_coupon", "8.80"}}),
         "13911112222", "VIP", "8.80"},
        {"no telephone: the e-mail", with({{"phone_mob", ""}, {"email", "a@b.cn"}}), "a@b.cn",
         QStringLiteral("普通会员"), "0.00"},
        // The telephone key missing altogether is read as none bound, not
        // as an empty name.
        {"telephone key missing", with({{"email", "a@b.cn"}, {"level_name", ""}, {"consume_coupon", ""}}), "a@b.cn",
         QStringLiteral("普通会员"), "0.00"},
        {"neither: the id", with({{"phone_mob", ""}, {"email", ""}}), "7", QStringLiteral("普通会员"), "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // scriptOnce answers only the next profile request this way; later ones get the server's
        // usual reply.
        server.scriptOnce(kMember, profileReply(c.profile));
        tab->refreshHeaderView();
        // The reload comes half a second after the refresh, as the next test checks.
        clock().advance(0.5);
        // Waiting for the stored record to equal the whole scripted object shows this case's reply
        // has arrived, not an earlier one.
        ASSERT_TRUE(waitUntil([&] { return tab->infoDic().record() == c.profile; }));
        EXPECT_EQ(name(), c.shown);
        EXPECT_EQ(tab->commandCode(), c.shown);
        EXPECT_EQ(level(), c.level);
        EXPECT_EQ(header()->xfjLable()->text(), c.coupon);
    }
}

// Every trigger schedules one profile load after half a second. At 0.4 s nothing has gone out, at
// 0.5 s exactly one request has, and the pull-down spinner has stopped by the end.
TEST_F(MyInfoTest, ReloadsHalfASecondAfterLoginRefreshInfoAndPullDown)
{
    open();
    struct Case {
        const char* name;
        std::function<void()> trigger;
    };
    // Login is posted with the object "login", with "pay" and with none. All three must lead to a
    // reload.
    const QList<Case> cases = {
        {"Login from the login screen",
         [] { NotificationCenter::defaultCenter().postNotification("Login", QStringLiteral("login")); }},
        {"Login on the way to paying",
         [] { NotificationCenter::defaultCenter().postNotification("Login", QStringLiteral("pay")); }},
        {"Login as a bare session event", [] { NotificationCenter::defaultCenter().postNotification("Login"); }},
        {"RefreshInfo", [] { NotificationCenter::defaultCenter().postNotification("RefreshInfo"); }},
        {"pull-down", [&] { tab->myInfoTable()->simulatePull(120); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount(kMember);
        c.trigger();
        clock().advance(0.4);
        // Settling before the count makes sure any request already started would have been
        // counted.
        settle();
        EXPECT_EQ(server.requestCount(kMember), before) << "not before half a second";
        clock().advance(0.1);
        // A wait for before + 1, not just for more than before, would also fail on a doubled load.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMember) == before + 1; }));
        settle();
        // For the pull-down, this shows the spinner stops once the load ends; for the
        // notifications, that none started one.
        EXPECT_FALSE(tab->refreshHeader()->isRefreshing());
    }
}

TEST_F(MyInfoTest, LoginShowsTheNewMemberAndLogoutTheGuestLook)
{
    // Opening as a guest first means the tab is already on screen when the login happens.
    open();
    logIn();
    // As the login screen announces it.
    NotificationCenter::defaultCenter().postNotification("Login", QStringLiteral("login"));
    clock().advance(0.5);
    // The name he logged in with shows at once; the profile's comes with it.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMember) == 3 && !tab->infoDic().isEmpty(); }));
    settle();
    EXPECT_EQ(name(), "13800138000");

    // A refused or failed reload keeps the profile.
    server.scriptOnce(kMember, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
    tab->refreshHeaderView();
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMember) == 3; }));
    settle();
    // The profile stored by the earlier load is still in place, with mis_user_id "1".
    EXPECT_EQ(tab->infoDic().misUserId(), "1");

    // Logged out: the guest look as soon as the tab shows again.
    delegate.setIsLogin(false);
    // Pushing another screen and popping it, both without animation, makes the tab appear again.
    // At that point the guest look must be back without any load.
    auto* other = new ViewController;
    nav->pushViewController(other, false);
    nav->popViewController(false);
    EXPECT_EQ(name(), QStringLiteral("未登录"));
    EXPECT_EQ(level(), QStringLiteral("无"));
}

TEST_F(MyInfoTest, ServiceTelephoneCallsTheConfiguredNumber)
{
    open();
    struct Case {
        const char* name;
        int tag;
        bool canCall;
        QStringList opened;
        QStringList tips;
    };
    const QString number = AppSettings::value(AppSettings::CustomerServicePhone);
    ASSERT_FALSE(number.isEmpty());
    const QList<Case> cases = {
        {"call", PhoneAlertView::CallTag, true, {"tel://" + number}, {}},
        {"nothing here can call", PhoneAlertView::CallTag, false, {"tel://" + number}, {QStringLiteral("此设备无法拨打电话,请用手机拨打") + number}},
        {"cancel", PhoneAlertView::CancelTag, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are reset per case, so each case sees only its own addresses and the handler's own
        // answer.
        opened.clear();
        canCall = c.canCall;
        // The tips are compared as an exact list, so those of the previous case must be gone
        // first.
        clock().advance(5); // earlier tips go
        tab->serviceSelect();
        const QList<PhoneAlertView*> alerts = PhoneAlertView::visibleViews(tab);
        ASSERT_EQ(alerts.size(), 1);
        // The overlay shows the same configured number that the call will dial.
        EXPECT_EQ(alerts[0]->recommendCode()->text(), number);
        // The case's tag picks the button: CallTag taps the accept button, anything else the
        // cancel button.
        CustomButton* button = c.tag == PhoneAlertView::CallTag ? alerts[0]->acceptCLick() : alerts[0]->cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(PhoneAlertView::visibleViews(tab).isEmpty());
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Helper::visibleTips(window), c.tips);
    }
}

// A press of 0.3 s must not open the sheet, but one of 0.5 s must. Choosing 保存二维码 saves the card
// to the album folder and ends in an alert saying whether it worked.
TEST_F(MyInfoTest, LongPressOnTheCardSavesItToTheAlbum)
{
    logIn();
    open();
    QTest::mouseClick(header()->qrView(), Qt::LeftButton);
    auto* qr = qobject_cast<MyQRViewController*>(nav->topViewController());
    ASSERT_NE(qr, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !qr->qrcodeView()->image().isNull(); }));

    struct Case {
        const char* name;
        QString folder;
        QString message;
    };
    // The album folder lies under the test's home directory, which the writable case saves into.
    const QString album = QDir(home()).filePath("album");
    // A plain file where the album's folder should be: nothing can be written.
    QFile blocker(QDir(home()).filePath("blocked"));
    // The file only needs to exist, so it is opened for writing and closed at once, empty.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QList<Case> cases = {
        {"saved", album, QStringLiteral("保存图片成功")},
        {"album out of reach", blocker.fileName() + "/album", QStringLiteral("保存图片失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before each press, so the save goes to this case's folder.
        PhotoAlbum::setFolder(c.folder);
        // A short press is not a long press.
        QTest::mousePress(qr->backView(), Qt::LeftButton);
        clock().advance(0.3);
        QTest::mouseRelease(qr->backView(), Qt::LeftButton);
        // Even a full second after a short press, no sheet may show.
        clock().advance(1);
        EXPECT_TRUE(ActionSheet::visibleActionSheets(window).isEmpty());

        QTest::mousePress(qr->backView(), Qt::LeftButton);
        clock().advance(0.5);
        // The sheet's button is tapped while the press is still held.
        ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("保存二维码")));
        QTest::mouseRelease(qr->backView(), Qt::LeftButton);
        // A picture ten times the card's size takes its time to encode.
        ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlerts(window).isEmpty(); }, 30000));
        AlertView* alert = AlertView::visibleAlerts(window).first();
        EXPECT_EQ(alert->message(), c.message);
        // Dismissed so the next case's wait finds only its own alert.
        alert->tapButton(QStringLiteral("确定"));
    }
    // Exactly one picture: the blocked case must have written nothing into the writable folder.
    const QStringList saved = QDir(album).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    QImage card(QDir(album).filePath(saved.first()));
    // The saved picture's width is ten times the card view's, for example 3000 pixels for a
    // 300-pixel view.
    EXPECT_EQ(card.width(), qr->backView()->width() * 10) << "drawn at ten times its size";
}

// A new member's plug-in id must be empty until the new member's own profile arrives, whether the
// first member logged out or not. The first member has user id 1 and plug-in id HR201603150001;
// the other has 2, HR201604020017 and telephone 13900139000.
TEST_F(MyInfoTest, NextMemberNeverPaysWithThePreviousPluginId)
{
    logIn();
    open();
    ASSERT_EQ(UserEntityPart::getInstance().getHRUserId(), "HR201603150001");

    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const QList<Case> cases = {
        {"after a logout", [] { UserEntityPart::getInstance().setUserLoginStatus(false); }},
        // A session that ran out: no logout, someone else simply logs in.
        {"another member logs in over the session", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the login, a second on the clock passes the half-second reload, so the first
        // member's profile and plug-in id are in place.
        logIn();
        clock().advance(1);
        settle();
        ASSERT_EQ(UserEntityPart::getInstance().getHRUserId(), "HR201603150001");
        c.leave();
        // The profile reload after "Login" is not due yet.
        logIn(QStringLiteral("heyue_li"), QStringLiteral("abc123"));
        EXPECT_EQ(UserEntityPart::getInstance().getUserId(), "2");
        // Checked right after the second login, before any profile load for the second member.
        EXPECT_EQ(UserEntityPart::getInstance().getHRUserId(), "") << "the previous member's plug-in id";
        NotificationCenter::defaultCenter().postNotification("Login");
        clock().advance(0.5);
        // The reload after Login fills in the second member's plug-in id.
        ASSERT_TRUE(waitUntil([&] { return UserEntityPart::getInstance().getHRUserId() == "HR201604020017"; }));
        EXPECT_EQ(name(), "13900139000");
        // Back to the first member for the next case.
        logIn();
        NotificationCenter::defaultCenter().postNotification("Login");
        clock().advance(0.5);
        // Waiting for the first member's name shows the profile has been reloaded before the next
        // case starts.
        ASSERT_TRUE(waitUntil([&] { return name() == "13800138000"; }));
    }
}

// Logged in, each entry pushes its own screen, and the grid's profile block passes on the member's
// profile data. The browsing block pushes nothing.
TEST_F(MyInfoTest, LoggedInTheEntriesOpenTheirScreens)
{
    logIn();
    open();
    struct Case {
        const char* entry;
        std::function<bool(ViewController*)> is;
    };
    const Case cases[] = {
        {"消费记录", [](ViewController* vc) { return qobject_cast<ConsumeController*>(vc) != nullptr; }},
        {"我的收藏", [](ViewController* vc) { return qobject_cast<CollectionViewController*>(vc) != nullptr; }},
        {"我的评价", [](ViewController* vc) { return qobject_cast<AppraiseViewController*>(vc) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QTest::mouseClick(entry(QString::fromUtf8(c.entry)), Qt::LeftButton);
        ASSERT_EQ(nav->viewControllers().size(), 2);
        EXPECT_TRUE(c.is(nav->topViewController()));
        // Settling before the pop lets any request the new screen started finish.
        settle();
        nav->popViewController(false);
    }

    // The grid's held callbacks: the profile with the member's data, and
    // browsing, which has no screen.
    heldEntry(&PersonInfoCell::personSelectBlock)();
    auto* profile = qobject_cast<PersonalInfoViewController*>(nav->topViewController());
    ASSERT_NE(profile, nullptr);
    // The profile screen gets the tab's profile, so it shows the demo member's telephone.
    EXPECT_EQ(profile->dataInfo().phoneMob(), "13800138000");
    nav->popViewController(false);
    heldEntry(&PersonInfoCell::browseSelectBlock)();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

// After a logout and another member's login whose profile the shop refuses, no screen may show any
// of the first member's values. This includes a first-member reply that the server held until
// after the second login.
TEST_F(MyInfoTest, NextMemberSeesNothingOfThePreviousOne)
{
    // What the first member's profile shows, and nobody else's does.
    const QStringList firstMembers = {"13800138000", QStringLiteral("禾小悦"), QStringLiteral("金卡会员"),
                                      "1991-06-18", QStringLiteral("科技园南区"), QStringLiteral("南山区")};
    struct Case {
        const char* name;
        bool lateReplyOfTheFirst; // the first member's profile is still on its way at the logout
    };
    const Case cases[] = {{"after a logout", false}, {"the first member's reply comes late", true}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a lasting refusal script, which would also refuse the first
        // member here.
        server.clearScripts();
        logIn();
        clock().advance(0.5);
        ASSERT_TRUE(waitUntil([&] { return name() == "13800138000"; }));
        settle();
        // A copy of the first member's profile, used to script the late reply.
        const MemberProfile first = tab->infoDic();
        if (c.lateReplyOfTheFirst) {
            // The held reply stays unanswered until released, so it is still on its way at the
            // logout.
            server.scriptOnce(kMember, profileReply(first.record()).held());
            tab->refreshHeaderView();
            clock().advance(0.5);
            ASSERT_TRUE(waitUntil([&] { return server.heldCount(kMember) == 1; }));
        }
        bool out = false;
        LoginHelper::logoutWithCompletion(nullptr, [&] { out = true; });
        ASSERT_TRUE(waitUntil([&] { return out; }));
        // The next member's profile is refused.
        server.script(kMember, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
        logIn(QStringLiteral("13700137000"), QStringLiteral("888888"));
        // Released only after the second member is logged in, so the first member's reply arrives
        // during the second session.
        if (c.lateReplyOfTheFirst)
            server.release(kMember);
        clock().advance(0.5);
        settle();
        // No held request is left, so any late reply has already been handled.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount(kMember) == 0; }));
        settle();
        EXPECT_NE(UserEntityPart::getInstance().getHRUserId(), "HR201603150001");
        // Neither the late reply nor the refused one may leave a profile in the tab.
        EXPECT_TRUE(tab->infoDic().isEmpty());

        // Lists every text on the screen that contains one of the first member's values.
        // Containment is checked, so a value inside a longer text also counts.
        auto seen = [&](ViewController* screen) {
            QStringList leaked;
            for (const QString& text : textsOf(screen))
                for (const QString& value : firstMembers)
                    if (text.contains(value))
                        leaked << text;
            return leaked;
        };
        EXPECT_EQ(seen(tab), QStringList());
        // The avatar opens the profile; its editor waits for a profile,
        // which is refused again.
        QTest::mouseClick(header()->headerButton(), Qt::LeftButton);
        auto* profile = qobject_cast<PersonalInfoViewController*>(nav->topViewController());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(seen(profile), QStringList());
        // The editor is not pushed without a profile; the screen stays on top and shows a tip
        // instead.
        profile->editButtonClicked();
        settle();
        EXPECT_EQ(nav->topViewController(), profile);
        EXPECT_EQ(seen(profile), QStringList());
        EXPECT_TRUE(Helper::visibleTips(window).contains(QStringLiteral("资料加载失败,请稍后再试")));
        clock().advance(5); // the tip goes
        nav->popToRootViewController(false);
        QTest::mouseClick(header()->qrView(), Qt::LeftButton);
        auto* qr = qobject_cast<MyQRViewController*>(nav->topViewController());
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(seen(qr), QStringList());
        // Without a profile, the QR screen gets no picture address.
        EXPECT_TRUE(qr->qrcode().isEmpty());
        nav->popToRootViewController(false);
        settle();
        // Both the session and the delegate are logged out, so the next case starts as a guest.
        UserEntityPart::getInstance().setUserLoginStatus(false);
        delegate.setIsLogin(false);
    }
}

// 客服电话 is met by readers as an alert that says the number, with nothing
// it covers readable, the bar's title and 设置 included; all comes back when
// it goes.
TEST_F(MyInfoTest, TheServiceOverlayIsAnAlertWithItsNumberAndCoversTheWholeWindowForReaders)
{
    // look() is called again after each change the test expects a reader to notice.
    testsupport::HeldReader reader;
    open();
    const QString number = AppSettings::value(AppSettings::CustomerServicePhone);
    reader.look(window);
    // Joining with '|' lets one contains() search every readable text at once.
    auto readable = [&] { return reader.readable(window).join(QLatin1Char('|')); };
    // 设置 must be readable before the overlay opens, or its absence later would prove nothing.
    ASSERT_TRUE(readable().contains(QStringLiteral("设置")));

    tab->serviceSelect();
    const QList<PhoneAlertView*> alerts = PhoneAlertView::visibleViews(tab);
    ASSERT_EQ(alerts.size(), 1);
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(alerts[0]);
    // The overlay is announced as an alert named 客服电话, with the number as its description.
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "客服电话");
    EXPECT_EQ(alert->text(QAccessible::Description), number);
    reader.look(window);
    // These three lie under the overlay and must not be readable while it shows.
    for (const QString& under : {QStringLiteral("设置"), QStringLiteral("个人资料"), QStringLiteral("我的评价")}) {
        SCOPED_TRACE(under.toStdString());
        EXPECT_FALSE(readable().contains(under)) << readable().toStdString();
    }
    EXPECT_TRUE(readable().contains(number));

    QTest::mouseClick(alerts[0]->cancelButton(), Qt::LeftButton);
    // Cancelling removes the overlay, and the tab's texts are readable again.
    EXPECT_TRUE(readable().contains(QStringLiteral("设置")));
    // leftHidden lists whatever stayed hidden from the reader; it must be empty once the overlay
    // is gone.
    EXPECT_TRUE(reader.leftHidden().isEmpty()) << reader.leftHidden().join(", ").toStdString();
}

// With the shop away the header shows only what the shop sent: the figures
// of the last profile kept with the session, or none; never a rank or a
// balance made up while the profile is on its way.
TEST_F(MyInfoTest, WithTheShopAwayTheHeaderShowsOnlyFiguresTheShopSent)
{
    // One login serves both cases; only the kept profile and the tab differ.
    logIn();
    struct Case {
        const char* name;
        bool keptProfile; // a profile came in an earlier run
        QString level, coupon, shopping;
    };
    const QList<Case> cases = {
        {"none kept", false, QString(), QString(), QString()},
        {"the last profile kept", true, QStringLiteral("金卡会员"), "50.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keptProfile) {
            // A normal open loads the demo member's profile, which is then kept with the session.
            open();
            ASSERT_EQ(level(), QStringLiteral("金卡会员"));
        } else {
            // Forgets any kept profile, so the new tab has no earlier figures to show.
            MemberProfile::forgetKept();
        }
        // A new start with the shop paused: the profile goes unanswered.
        server.script(kMember, profileReply(QJsonObject{{"level_name", "x"}}).held());
        // A new tab and stack take the place of the fixture's, as on a fresh start.
        tab = new MyInfoController;
        nav = new BaseNavigationController(tab);
        window->setRootViewController(nav);
        // Checked while the profile request is still held: the header may show only the kept
        // figures, or nothing.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount(kMember) >= 1; }));
        EXPECT_EQ(level(), c.level);
        EXPECT_EQ(header()->xfjLable()->text(), c.coupon);
        EXPECT_EQ(header()->gwjLable()->text(), c.shopping);
        // Clearing the script and releasing the held replies keeps them out of the next case and
        // out of teardown.
        server.clearScript(kMember);
        server.releaseAll();
        settle();
    }
}

// A profile that goes unanswered is asked again on the back-off, not only
// when the tab is shown again.
TEST_F(MyInfoTest, AnUnansweredProfileIsAskedAgainWhenTheShopReturns)
{
    logIn();
    MemberProfile::forgetKept();
    // Reply::closed leaves every profile request without an answer for as long as the script
    // stays.
    server.script(kMember, Reply::closed());
    const int before = server.requestCount(kMember);
    tab = new MyInfoController;
    nav = new BaseNavigationController(tab);
    window->setRootViewController(nav);
    // Waiting for the first request shows the tab asked at least once before the shop comes back.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMember) > before; }));
    settle();
    EXPECT_TRUE(tab->infoDic().isEmpty());
    // The shop is back; the tab is not shown again.
    server.clearScript(kMember);
    // Up to 40 simulated seconds, one at a time, stopping as soon as a profile has arrived; a
    // later retry from the tab's own back-off must have brought it.
    for (int i = 0; i < 40 && tab->infoDic().isEmpty(); ++i) {
        clock().advance(1);
        settle();
    }
    EXPECT_EQ(level(), QStringLiteral("金卡会员"));
}
