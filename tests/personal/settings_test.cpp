// Settings: the cache line and its clearing, the version, the password
// change, logging out, the hidden push switch, and the system messages.
#include "PersonalFixture.h"

#include "account/EnterLoginViewController.h"
#include "common/controls/CustomButton.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/helpers/FileHelper.h"
#include "core/network/NetRequest.h"
#include "personal/MyInfoController.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/settings/ModifyPasswordViewController.h"
#include "personal/settings/SystemMessageCell.h"
#include "personal/settings/SystemMessagesViewController.h"
#include "personal/settings/SystemSetCell.h"
#include "personal/settings/SystemSetViewController.h"
#include "platform/Bundle.h"
#include "platform/Config.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/ServiceLog.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Switch.h"
#include "support/EndlessServer.h"
#include "support/HeldReader.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using personaltest::PersonalTest;
using shopserver::Reply;
using testsupport::waitUntil;

namespace {

const QString kLogout = QStringLiteral("member/logout");
const QString kEditPassword = QStringLiteral("member/edit_password");
const QString kMessages = QStringLiteral("member/get_message_list");

// A transport failure. (A dropped connection would be retried once by the
// network stack.)
Reply broken()
{
    return Reply::json(QJsonObject{}, 500);
}

// Creates the parent folders first, so nested paths such as deep/er/b.bin can be written. It then
// fills the file with exactly `bytes` bytes of 'x', so its size is known. ASSERT_TRUE inside this
// void helper only ends the helper on failure, not the calling test.
void writeFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

class SettingsTest : public PersonalTest {
protected:
    // Resets the notification singleton and the image-cache hooks before the base teardown. This
    // keeps a switch state or a counting hook set in one test from reaching the next.
    void TearDown() override
    {
        RemoteNotifications::instance().reset();
        FileHelper::setImageCacheHooks({}, {});
        PersonalTest::TearDown();
    }

    // Pushes without animation, so the screen is the top view controller as soon as this returns.
    SystemSetViewController* openSettings()
    {
        auto* settings = new SystemSetViewController;
        nav->pushViewController(settings, false);
        return settings;
    }

    // Looks up section 0 at the given row. qobject_cast yields null when the cell there is not a
    // SystemSetCell.
    SystemSetCell* row(SystemSetViewController* settings, int index)
    {
        return qobject_cast<SystemSetCell*>(settings->tableView()->cellForRow({0, index}));
    }

    // Selects the password row on a fresh settings screen and takes whatever is now on top. EXPECT
    // rather than ASSERT is used because the helper returns a value, so callers assert the pointer
    // themselves.
    ModifyPasswordViewController* openPasswordChange()
    {
        SystemSetViewController* settings = openSettings();
        settings->didSelectRow(SystemSetViewController::PasswordRow);
        auto* screen = qobject_cast<ModifyPasswordViewController*>(nav->topViewController());
        EXPECT_TRUE(screen);
        return screen;
    }
};

} // namespace

TEST_F(SettingsTest, RowsShowTheCacheSizeAndTheBuildVersion)
{
    // 1536 * 1024 bytes is 1.5 × 1024 × 1024, and the row shows it as "1.50M". The size is
    // therefore counted in units of 1024 × 1024 and shown with two decimals.
    writeFile(Config::instance().cachesPath() + "/a.bin", 1536 * 1024);
    SystemSetViewController* settings = openSettings();
    // The four rows come in a fixed order: messages, cache, version, password. Later tests reach
    // them by index.
    ASSERT_EQ(settings->tableView()->numberOfRows(0), 4);
    const QStringList titles{"系统消息", "清除缓存", "当前版本", "密码修改"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row(settings, i)->titleLabel()->text(), titles.at(i));
    EXPECT_EQ(row(settings, 1)->infoLabel()->text(), QStringLiteral("1.50M"));
    // The version is the build's project version.
    EXPECT_TRUE(QRegularExpression(R"(^\d+(\.\d+)+$)").match(Bundle::shortVersionString()).hasMatch())
        << Bundle::shortVersionString().toStdString();
    // The version row shows the bundle's short version with a "V" in front, for example "V1.2.3".
    EXPECT_EQ(row(settings, 2)->infoLabel()->text(), "V" + Bundle::shortVersionString());
    EXPECT_EQ(settings->exitButton()->text(), QStringLiteral("退出当前账号"));
}

TEST_F(SettingsTest, ClearingAsksFirstAndStaysInsideTheCachesFolder)
{
    int imageCacheCleaned = 0;
    // The first hook reports the image cache as 0 M, so the shown size counts only the files
    // written here. The second hook counts how many times clearing reaches the image cache.
    FileHelper::setImageCacheHooks([] { return 0.0; }, [&] { ++imageCacheCleaned; });
    const QString caches = Config::instance().cachesPath();
    // Two nested 1 MiB files make about 2.00M in total.
    writeFile(caches + "/images/data8/x.d", 1024 * 1024);
    writeFile(caches + "/deep/er/b.bin", 1024 * 1024);
    // Things of the user and outside the app that must survive.
    writeFile(home() + "/documents/tmp.png", 100);
    // This file sits in a sibling folder of home, outside the caches folder. It is reached from
    // caches only through the symlink made next.
    writeFile(home() + "/../outside-" + QFileInfo(home()).fileName() + "/keep.bin", 10);
    const QString outside = QDir::cleanPath(home() + "/../outside-" + QFileInfo(home()).fileName());
    // Both links point out of caches. Clearing has to remove the links themselves without
    // following them into the folders they point at.
    ASSERT_TRUE(QFile::link(outside, caches + "/link-out"));
    ASSERT_TRUE(QFile::link(home() + "/documents", caches + "/link-docs"));

    SystemSetViewController* settings = openSettings();
    // Folder entries add a few KB of their own.
    auto shownSize = [&] {
        const QString text = row(settings, 1)->infoLabel()->text();
        EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d\dM$)").match(text).hasMatch()) << text.toStdString();
        return text.chopped(1).toDouble();
    };
    // The 0.05 tolerance leaves room for the few KB the folder entries add.
    EXPECT_NEAR(shownSize(), 2.0, 0.05);

    // The first try is cancelled. Nothing is deleted, the image-cache hook is not called, and the
    // shown size stays the same.
    settings->didSelectRow(SystemSetViewController::CacheRow);
    ASSERT_EQ(AlertView::visibleAlerts(window).size(), 1);
    AlertView* alert = AlertView::visibleAlerts(window).first();
    EXPECT_EQ(alert->title(), QStringLiteral("提示"));
    EXPECT_EQ(alert->message(), QStringLiteral("你确定要清除缓存吗?"));
    ASSERT_TRUE(AlertView::tapButton(window, QStringLiteral("取消")));
    EXPECT_TRUE(QFile::exists(caches + "/deep/er/b.bin"));
    EXPECT_EQ(imageCacheCleaned, 0);
    EXPECT_NEAR(shownSize(), 2.0, 0.05);

    // Accepting empties caches, including hidden and system entries, and calls the image-cache
    // hook once. The files behind the links survive, and the row is refreshed to "0.00M".
    settings->didSelectRow(SystemSetViewController::CacheRow);
    ASSERT_TRUE(AlertView::tapButton(window, QStringLiteral("好的")));
    EXPECT_EQ(imageCacheCleaned, 1);
    EXPECT_TRUE(QDir(caches).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(home() + "/documents/tmp.png"));
    EXPECT_TRUE(QFile::exists(outside + "/keep.bin"));
    EXPECT_EQ(row(settings, 1)->infoLabel()->text(), QStringLiteral("0.00M"));
    // This folder lies beside home rather than inside it, so the test removes it itself.
    QDir(outside).removeRecursively();
}

TEST_F(SettingsTest, HiddenSwitchRegistersAndUnregistersRemoteNotifications)
{
    // The log is cleared so that only this test's register and unregister entries are counted.
    ServiceLog::clear();
    SystemSetViewController* settings = openSettings();
    SystemSetCell* first = row(settings, 0);
    ASSERT_TRUE(first);
    // The switch exists but is hidden, and it starts unchecked.
    EXPECT_FALSE(first->pushSwitch()->isVisible());
    EXPECT_FALSE(first->pushSwitch()->isChecked());

    // Setting the switch in code is enough to register or unregister, so the cell reacts to the
    // checked state changing, not only to a tap.
    first->pushSwitch()->setChecked(true);
    EXPECT_NE(RemoteNotifications::instance().enabledRemoteNotificationTypes(), RemoteNotifications::None);
    first->pushSwitch()->setChecked(false);
    EXPECT_EQ(RemoteNotifications::instance().enabledRemoteNotificationTypes(), RemoteNotifications::None);
    // Exactly two entries are expected. The register entry may carry more text after "register",
    // while the unregister entry must match exactly.
    const QStringList log = ServiceLog::entries().filter("remote notifications");
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(0).startsWith("remote notifications: register"));
    EXPECT_EQ(log.at(1), "remote notifications: unregister");

    // A rebuilt row shows the state the platform reports.
    RemoteNotifications::instance().registerForRemoteNotifications();
    // A rebuilt row reads the platform's current state, which is registered here. Row 1's switch
    // stays unchecked.
    settings->tableView()->reloadData();
    EXPECT_TRUE(row(settings, 0)->pushSwitch()->isChecked());
    EXPECT_FALSE(row(settings, 1)->pushSwitch()->isChecked());
}

TEST_F(SettingsTest, PasswordChangeChecksThenEndsTheSessionEverywhere)
{
    struct Case {
        const char* name;
        QString oldPassword, newPassword, repeat;
        QString tip;
        bool sent;
    };
    // The first two cases are refused on the device and send nothing. "WrongOld" reaches the
    // server and is refused there with its tip.
    const Case refused[] = {
        {"Different", "123456", "abc123", "abc124", "新密码两次输入不一样", false},
        {"EmptyNew", "123456", "", "", "新密码不能为空", false},
        {"WrongOld", "654321", "abc123", "abc123", "原密码错误", true},
    };
    logIn();
    const QString token = UserEntityPart::getInstance().getUserIdentity();
    ModifyPasswordViewController* screen = openPasswordChange();
    ASSERT_TRUE(screen);
    // Running total of requests that should have reached the server. answered() waits for that
    // total, so a refusal on the device must leave the count unchanged.
    int sent = 0;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        screen->oldPasswordTextField()->setText(c.oldPassword);
        screen->nowPasswordTextField()->setText(c.newPassword);
        screen->reNewPasswordTextField()->setText(c.repeat);
        screen->submitButton()->click();
        sent += c.sent ? 1 : 0;
        ASSERT_TRUE(answered(kEditPassword, sent));
        EXPECT_EQ(server.requestCount(kEditPassword), sent);
        EXPECT_EQ(tips(), QStringList{c.tip});
        EXPECT_TRUE(delegate.isLogin());
        EXPECT_EQ(nav->topViewController(), screen);
        // Tips are cleared so each case sees exactly its own single tip.
        clearTips();
    }

    screen->oldPasswordTextField()->setText("123456");
    screen->nowPasswordTextField()->setText("n3wpass");
    screen->reNewPasswordTextField()->setText("n3wpass");
    screen->submitButton()->click();
    ASSERT_TRUE(answered(kEditPassword, sent + 1));
    const shopserver::Request request = server.lastRequest(kEditPassword);
    EXPECT_EQ(request.method, "POST");
    // The token has to arrive both in the query string and in the form body.
    EXPECT_EQ(request.query.value("token"), token) << "in the path";
    EXPECT_EQ(request.form.value("token"), token) << "from the gateway";
    // Both passwords are sent as the MD5 of their plain text, never as plain text.
    EXPECT_EQ(request.param("orig_password"), NetRequest::MD5("123456"));
    EXPECT_EQ(request.param("new_password"), NetRequest::MD5("n3wpass"));

    EXPECT_EQ(tips(), QStringList{"密码修改成功,请重新登录"});
    // On success the session ends locally. The user is no longer logged in, the identity is empty,
    // "Logout" is posted once, and the navigation is back at root.
    EXPECT_FALSE(delegate.isLogin());
    EXPECT_TRUE(UserEntityPart::getInstance().getUserIdentity().isEmpty());
    EXPECT_EQ(posted, QStringList{"Logout"});
    EXPECT_EQ(nav->topViewController(), root);
    // The server ended the session too: the old token no longer works.
    EXPECT_TRUE(server.demo().tokenOwner(token).isEmpty());

    clearTips();
    // Logging in with the new password shows the server really stored it. Tips are cleared first
    // so the login's own tips start from empty.
    logIn(testsupport::kDemoUser, "n3wpass");
}

TEST_F(SettingsTest, LogoutPopsOnlyWhenAcceptedAndNeverLeavesTheOverlayUp)
{
    struct Case {
        const char* name;
        std::optional<Reply> reply; // none: the demo shop answers
        bool loggedOut;
    };
    // Two failures (a refusal carrying a message, then a 500 with an empty body) come before the
    // one accepted logout. Only the accepted case may pop or log out.
    const Case cases[] = {
        {"Refused", Reply::json(QJsonObject{{"status", 0}, {"msg", "退出失败"}}), false},
        {"NoAnswer", broken(), false},
        {"Accepted", std::nullopt, true},
    };
    logIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        // scriptOnce covers only the next logout request. The "Accepted" case leaves it to the
        // demo shop.
        if (c.reply)
            server.scriptOnce(kLogout, *c.reply);
        // Popped (and deleted) once the logout is accepted.
        QPointer<SystemSetViewController> settings = openSettings();
        const int before = server.requestCount(kLogout);
        settings->exitButton()->click();
        // The loading overlay is up as soon as the button is clicked, before any answer arrives.
        EXPECT_TRUE(settings->isLoading());
        ASSERT_TRUE(answered(kLogout, before + 1));
        // After the answer the screen is either gone (popped and deleted) or no longer loading.
        // Either way the overlay does not stay up.
        EXPECT_TRUE(!settings || !settings->isLoading());
        EXPECT_EQ(delegate.isLogin(), !c.loggedOut);
        EXPECT_EQ(UserEntityPart::getInstance().getUserIdentity().isEmpty(), c.loggedOut);
        EXPECT_EQ(posted.contains("Logout"), c.loggedOut);
        EXPECT_EQ(nav->topViewController() == root, c.loggedOut);
        // Each case starts again from root, so the next openSettings() pushes a fresh screen. In
        // the accepted case the navigation is already at root.
        nav->popToRootViewController(false);
        clearTips();
    }

    // Logged out, the button asks for a login instead.
    SystemSetViewController* settings = openSettings();
    // With no session there is no request and no loading. The tip "请先登录" appears and the login
    // screen is pushed.
    settings->exitButton()->click();
    EXPECT_FALSE(settings->isLoading());
    EXPECT_EQ(tips(), QStringList{"请先登录"});
    EXPECT_TRUE(qobject_cast<EnterLoginViewController*>(nav->topViewController()));
}

TEST_F(SettingsTest, LoggedOutEverywhereTheMeTabAndStartUpLook)
{
    logIn();
    auto* tab = new MyInfoController;
    auto* tabNav = new BaseNavigationController(tab);
    // The tab's own navigation controller becomes the window's root, replacing the fixture's nav
    // for this test.
    window->setRootViewController(tabNav);
    // Loading the tab asks "member" once, and its answer fills the header with the user name.
    ASSERT_TRUE(answered(QStringLiteral("member"), 1));
    EXPECT_EQ(tab->headerView()->usernames()->text(), testsupport::kDemoUser);

    tab->rightBtnClick();
    auto* settings = qobject_cast<SystemSetViewController*>(tabNav->topViewController());
    ASSERT_TRUE(settings);
    settings->exitButton()->click();
    // After the logout is accepted, the tab is back on top and its header shows the logged-out
    // texts.
    ASSERT_TRUE(answered(kLogout, 1));
    EXPECT_EQ(tabNav->topViewController(), tab);
    EXPECT_EQ(tab->headerView()->usernames()->text(), QStringLiteral("未登录"));
    EXPECT_EQ(tab->headerView()->mulLable()->text(), QStringLiteral("无"));

    // Settings now ask for a login first.
    tab->rightBtnClick();
    EXPECT_TRUE(qobject_cast<EnterLoginViewController*>(tabNav->topViewController()));

    // The next start finds no session to log in with.
    bool failed = false;
    const int requests = server.requestCount();
    // With the stored identity gone, the failure callback runs before the call returns. No request
    // is sent, which the unchanged request count shows.
    LoginHelper::useTokenToLoginWithSuccess(nullptr, {}, [&] { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(server.requestCount(), requests);
    EXPECT_FALSE(delegate.isLogin());
}

namespace {

class MessagesTest : public PersonalTest {
protected:
    // Pushing the list starts the load of page 1 at once. The helper waits for that one answer.
    SystemMessagesViewController* openMessages()
    {
        auto* list = new SystemMessagesViewController;
        nav->pushViewController(list, false);
        EXPECT_TRUE(answered(kMessages, 1));
        return list;
    }

    // The refresh sends its request only after a delay of more than 0.4 and at most 0.5 virtual
    // seconds. At 0.4 s the count must be unchanged, and by 0.5 s one more request must be
    // answered.
    void pull(RefreshComponent* control)
    {
        const int before = server.requestCount(kMessages);
        control->beginRefreshing();
        clock().advance(0.4);
        EXPECT_EQ(server.requestCount(kMessages), before) << "sent before the delay";
        clock().advance(0.1);
        ASSERT_TRUE(answered(kMessages, before + 1));
    }

    // The messages the list holds, checked against its row count and the
    // rows on screen.
    QStringList contents(SystemMessagesViewController* list)
    {
        QStringList texts;
        for (const SystemMessage& message : list->dataArray())
            texts << message.content;
        // The row count must equal the number of held messages. Each visible cell must show the
        // message at its own row.
        EXPECT_EQ(list->tableView()->numberOfRows(0), texts.size());
        for (const IndexPath& ip : list->tableView()->indexPathsForVisibleRows()) {
            auto* cell = qobject_cast<SystemMessageCell*>(list->tableView()->cellForRow(ip));
            EXPECT_TRUE(cell && cell->content()->text() == texts.value(ip.row)) << ip.row;
        }
        return texts;
    }

    // Reads rows from `from` to `from + count` of the demo table, stopping at its end. For
    // example, seeded(0, 14) on a 12-row table gives all 12.
    QStringList seeded(int from, int count)
    {
        QStringList texts;
        const QJsonArray rows = server.demo().table("system_messages");
        for (int i = from; i < from + count && i < rows.size(); ++i)
            texts << rows.at(i).toObject().value("content").toString();
        return texts;
    }
};

} // namespace

TEST_F(MessagesTest, PagesAppendUntilTheLastAndPullDownStartsOver)
{
    logIn();
    // Between 11 and 20 seeded rows means two pages of 10, so page 2 is the last.
    const int total = int(server.demo().table("system_messages").size());
    ASSERT_GT(total, 10);
    ASSERT_LE(total, 20) << "seeded for two pages";
    SystemMessagesViewController* list = openMessages();
    const shopserver::Request first = server.lastRequest(kMessages);
    EXPECT_EQ(first.param("type"), "systempm");
    EXPECT_EQ(first.param("p"), "1");
    EXPECT_EQ(first.param("psize"), "10");
    EXPECT_EQ(contents(list), seeded(0, 10));
    EXPECT_FALSE(list->isLoading());
    auto* second = qobject_cast<SystemMessageCell*>(list->tableView()->cellForRow({0, 1}));
    // Row 1 is checked for the fixed background colour (232, 234, 235).
    EXPECT_EQ(second->backgroundColor(), QColor(232, 234, 235));
    EXPECT_EQ(second->time()->text(), server.demo().table("system_messages").at(1)["add_time"].toString());

    // Pulling the footer appends page 2 to page 1. Since that is the last page, the footer ends in
    // NoMoreData.
    pull(list->refreshFooter());
    EXPECT_EQ(server.lastRequest(kMessages).param("p"), "2");
    EXPECT_EQ(contents(list), seeded(0, total));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);

    // Pulling the header asks page 1 again and replaces the list with it. The footer leaves
    // NoMoreData, so more pages can be loaded again.
    pull(list->refreshHeader());
    EXPECT_EQ(server.lastRequest(kMessages).param("p"), "1");
    EXPECT_EQ(contents(list), seeded(0, 10));
    EXPECT_NE(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);
}

TEST_F(MessagesTest, FailedPagesAreAskedAgainAndStaleOnesDropped)
{
    logIn();
    SystemMessagesViewController* list = openMessages();

    // A refused page 2 shows the server's words and is asked for again.
    server.scriptOnce(kMessages, Reply::json(QJsonObject{{"status", 0}, {"msg", "服务器繁忙"}}));
    pull(list->refreshFooter());
    EXPECT_EQ(tips(), QStringList{"服务器繁忙"});
    // The page stays 1 after a refusal, so the next footer pull asks for page 2 again.
    EXPECT_EQ(list->page(), 1);
    EXPECT_EQ(contents(list).size(), 10);
    server.scriptOnce(kMessages, broken());
    pull(list->refreshFooter());
    EXPECT_FALSE(list->isLoading());
    pull(list->refreshFooter());
    EXPECT_EQ(server.lastRequest(kMessages).param("p"), "2");
    // seeded clamps to the table size, so this equals the full list only when the table holds at
    // most 14 rows.
    EXPECT_EQ(contents(list), seeded(0, 14));

    // A page asked for before a pull-down does not land on the new list.
    pull(list->refreshHeader());
    const QJsonObject stale{{"status", 1}, {"data", QJsonArray{QJsonObject{{"content", "旧消息"}}}}, {"page_total", 3}};
    // held() keeps this reply back until release(), so it can arrive after a newer request.
    server.scriptOnce(kMessages, Reply::json(stale).held());
    list->refreshFooter()->beginRefreshing();
    clock().advance(0.5);
    // The old page-2 request is now waiting at the server when the pull-down starts.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kMessages) == 1; }));
    const int asked = server.requestCount(kMessages);
    list->refreshHeader()->beginRefreshing();
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMessages) == asked + 1; }));
    // The new page 1 is in before the old page 2 comes.
    ASSERT_TRUE(waitUntil([&] { return list->page() == 1 && !list->isLoading(); }));
    // The stale page 2 lands only after the new page 1 is in. It must be dropped, leaving just the
    // first 10 messages.
    ASSERT_TRUE(server.release(kMessages));
    ASSERT_TRUE(settled());
    EXPECT_EQ(contents(list), seeded(0, 10));
}

// An answer that never ends, slowly or in a flood, was given up as an empty
// list with no word of why.
TEST_F(MessagesTest, AnAnswerThatNeverEndsIsGivenUpWithTheRequestsTip)
{
    struct Case {
        const char* name;
        EndlessServer::Answer answer;
        double seconds; // virtual time to its deadline; 0 when its size decides
        QString tip;
    };
    // "trickling" runs into its 30-second deadline, while "flooding" is stopped by the amount of
    // data received. Each case expects its own tip.
    const QList<Case> cases = {
        {"trickling", {"application/json", R"({"status":1,"data":[)", 1, 20, -1}, 30, "请求超时。"},
        {"flooding", {"application/json", R"({"status":1,"data":[)", 256 * 1024, 1, -1}, 0,
         "请求失败：服务器返回的数据过大。"},
    };
    // The real API base is saved here and restored at the end of each case.
    const QString base = Config::instance().apiBase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessServer endless(c.answer);
        Config::instance().setApiBase(endless.url());
        auto* list = new SystemMessagesViewController;
        nav->pushViewController(list, false);
        // The test waits until the endless answer has started sending, so the request is really in
        // flight.
        ASSERT_TRUE(waitUntil([&] { return endless.bytesSent() > 0; }));
        if (c.seconds > 0) {
            // Bytes keep coming, and the deadline stands.
            clock().advance(c.seconds - 0.5);
            waitUntil([&] { return false; }, 100);
            EXPECT_TRUE(list->isLoading());
            clock().advance(0.5);
        }
        ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }));
        EXPECT_EQ(tips(), QStringList{c.tip});
        EXPECT_TRUE(list->dataArray().isEmpty());
        // Giving up must also close the connection, which shows as no open answers left on the
        // endless server.
        EXPECT_TRUE(waitUntil([&] { return endless.openAnswers() == 0; }));
        Config::instance().setApiBase(base);
        nav->popViewController(false);
        clock().advance(2);
    }
}

TEST_F(MessagesTest, SettingsRowOpensTheList)
{
    logIn();
    auto* settings = new SystemSetViewController;
    nav->pushViewController(settings, false);
    // Selecting the messages row pushes the list. The list loads page 1 on its own, which holds 10
    // messages.
    settings->didSelectRow(SystemSetViewController::MessagesRow);
    auto* list = qobject_cast<SystemMessagesViewController*>(nav->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(answered(kMessages, 1));
    EXPECT_EQ(list->dataArray().size(), 10);
}

// A reader hears each row with its value, the value as one element (no
// caption or figure heard again on its own), and the new size on the row
// the focus comes back to after clearing.
TEST_F(SettingsTest, RowsSayTheirValuesAndTheSizeAfterClearing)
{
    testsupport::HeldReader reader;
    writeFile(Config::instance().cachesPath() + "/a.bin", 1536 * 1024);
    SystemSetViewController* settings = openSettings();
    struct Case {
        int row;
        QString said;
    };
    const Case cases[] = {
        {0, "系统消息"},
        {1, "清除缓存 1.50M"},
        {2, "当前版本 V" + Bundle::shortVersionString()},
        {3, "密码修改"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        // Each row's accessible name is its title, followed by a space and its value when there is
        // one. The version row, for example, is heard as "当前版本 V" plus the version.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row(settings, c.row));
        EXPECT_EQ(iface->text(QAccessible::Name), c.said);
    }
    const QStringList readable = testsupport::HeldReader::readableAfresh(window);
    // "1.50M" is readable exactly once, inside the row's name. The value label is not heard again
    // on its own.
    EXPECT_EQ(readable.filter(QStringLiteral("1.50M")).size(), 1) << readable.join("|").toStdString();

    // The window is activated first so the row can take keyboard focus.
    window->activateWindow();
    KeyboardNavigation::giveFocus(row(settings, 1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == row(settings, 1); }));
    // Return on the focused cache row acts as selecting it and opens the same confirmation alert.
    QTest::keyClick(row(settings, 1), Qt::Key_Return);
    ASSERT_TRUE(AlertView::tapButton(window, QStringLiteral("好的")));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // After clearing, focus is back on the cache row, and its name already carries the new size.
    EXPECT_EQ(focus->accessibleName(), "清除缓存 0.00M");
}
