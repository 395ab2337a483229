/*
 * Tests LoginHelper's password login, token login and logout against the demo shop on loopback.
 * For each call, the tests check what lands in the stored session, the app's login flag, the
 * visible tips, the stats entries in ServiceLog, the Login and Logout notifications, and which
 * callback fires. Refusals often call neither callback, so the fixture counts every finished reply
 * of the shared network manager. waitForAnswer then waits for the next one. Cases share one
 * fixture and move the virtual clock between runs so the tips from one run do not count in the
 * next.
 */
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/services/ServiceLog.h"

#include <QNetworkAccessManager>
#include <QWidget>
#include <optional>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;

// A stored session, as a login leaves it.
struct Session {
    // The five stored values that login, token login and logout read or change, held so that whole
    // sessions can be compared.
    QString userName;
    QString token;
    QString userId;
    bool loginStatus = false;
    QString hrUserId;

    // The token is the value UserEntityPart keeps as the user identity.
    static Session read()
    {
        const UserEntityPart& s = UserEntityPart::getInstance();
        return {s.getUserName(), s.getUserIdentity(), s.getUserId(), s.getUserLoginStatus(), s.getHRUserId()};
    }
    // Empty fields are stored as null strings. The login status is only ever set, never cleared,
    // so a caller wanting false must clear it first.
    void store() const
    {
        UserEntityPart& s = UserEntityPart::getInstance();
        s.setUserName(userName.isEmpty() ? QString() : userName);
        s.setUserIdentity(token.isEmpty() ? QString() : token);
        s.setUserId(userId.isEmpty() ? QString() : userId);
        s.setHRUserId(hrUserId.isEmpty() ? QString() : hrUserId);
        if (loginStatus)
            s.setUserLoginStatus(true);
    }
    // Compares all five fields. QString treats null and empty as equal, so a session read back
    // compares equal to one written with empty strings.
    bool operator==(const Session&) const = default;
};

// gtest calls this to print a Session in failure messages.
void PrintTo(const Session& s, std::ostream* os)
{
    *os << "{" << s.userName.toStdString() << ", " << s.token.toStdString() << ", " << s.userId.toStdString()
        << ", " << s.loginStatus << ", " << s.hrUserId.toStdString() << "}";
}

// What the caller heard.
struct Heard {
    // Counts of success and failure calls; counting both shows that a callback fired at most once
    // and which one it was.
    int success = 0;
    int failure = 0;
    bool any() const { return success + failure > 0; }
};

class LoginHelperTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Tips are looked up in this window.
        window = testsupport::showKeyWindow();
        ASSERT_TRUE(testsupport::startShopServer(server));
        ServiceLog::clear();
        // Records each Logout notification's object, so tests can check both how many were posted
        // and what they carried.
        NotificationCenter::defaultCenter().addObserver(&observer, "Logout",
                                                        [this](const QVariant& object) { logouts << object; });
        // Counts every reply the shared manager finishes, including replies that call no callback.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &observer,
                         [this] { ++finished; });
    }

    // The lambda holds a reference, so the counter must outlive any reply that might still call
    // it.
    LoginHelper::Callback count(int& counter)
    {
        return [&counter] { ++counter; };
    }
    bool isLogin() const { return delegate.isLogin(); }
    // Keeps only entries starting with "stats", which also covers those starting with "stats2".
    QStringList statistics() const
    {
        QStringList calls;
        for (const QString& entry : ServiceLog::entries()) {
            if (entry.startsWith("stats"))
                calls << entry;
        }
        return calls;
    }
    // The gateway has handed on one more answer.
    bool waitForAnswer()
    {
        // Each call waits for one more reply than the last. For example, after countAnswers at 3
        // finished replies, the next call waits for 4.
        const int target = ++expectedAnswers;
        return waitUntil([&] { return finished >= target; });
    }
    // Answers handed on by other means than waitForAnswer().
    void countAnswers() { expectedAnswers = finished; }
    QStringList tips() const { return Helper::visibleTips(window); }

    AppDelegate delegate;
    QWidget* window = nullptr;
    ShopServer server;
    QObject observer;
    QVariantList logouts;
    int finished = 0;
    int expectedAnswers = 0;
};

} // namespace

TEST_F(LoginHelperTest, LoginStoresTheSessionOnlyWhenAccepted)
{
    // Accepted: the demo account.
    Heard heard;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, count(heard.success), count(heard.failure));
    ASSERT_TRUE(waitUntil([&] { return heard.any(); }));
    EXPECT_EQ(heard.success, 1);
    EXPECT_EQ(heard.failure, 0);

    const shopserver::Request request = server.lastRequest("member/dologin");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query.value("user_name"), kDemoUser);
    // The typed password never goes out as such; the query carries this fixed digest instead.
    EXPECT_EQ(request.query.value("password"), "e14fcd72fc01736928c70c08a0328de5");
    EXPECT_EQ(request.query.value("isfrom"), "5");

    const Session session = Session::read();
    EXPECT_EQ(session.userName, kDemoUser);
    // The demo account's id on the shop.
    EXPECT_EQ(session.userId, "1");
    EXPECT_FALSE(session.token.isEmpty());
    // The shop itself issued the stored token to user 1.
    EXPECT_EQ(server.demo().tokenOwner(session.token), "1");
    EXPECT_TRUE(session.loginStatus);
    EXPECT_TRUE(isLogin());
    EXPECT_EQ(tips(), QStringList{"登录成功"});
    // A sign-in posts two stats entries, both carrying the login name.
    EXPECT_EQ(statistics(), (QStringList{"stats.profileSignIn 13800138000", "stats2.event loginEvent 13800138000"}));
    EXPECT_TRUE(logouts.isEmpty());
}

TEST_F(LoginHelperTest, RefusedOrFailedLoginChangesNothing)
{
    struct Case {
        const char* name;
        QString userName;
        QString password;
        bool serverDown;
        QString tip;
        int failures;
    };
    // Refusals call no callback and only show the shop's tip; an unreachable shop calls failure
    // once. The server-down case must come last, because the server is not started again.
    const QList<Case> cases = {
        {"wrong password", kDemoUser, "654321", false, "用户名或密码错误", 0},
        {"empty user name is still sent", "", kDemoPassword, false, "用户名或密码错误", 0},
        {"server unreachable", kDemoUser, kDemoPassword, true, "未能连接到服务器。", 1},
    };
    const Session before{"heyue_li", "T-old", "2", true, "HR9"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored on every case, so each refusal is checked against the same logged-in session.
        before.store();
        delegate.setIsLogin(false);
        ServiceLog::clear();
        if (c.serverDown)
            server.stop();

        Heard heard;
        server.clearRequests();
        countAnswers();
        LoginHelper::loginWithUserName(c.userName, c.password, nullptr, count(heard.success), count(heard.failure));
        // With no callback to wait for, a refusal is awaited through the finished-reply count.
        if (c.failures)
            ASSERT_TRUE(waitUntil([&] { return heard.any(); }));
        else
            ASSERT_TRUE(waitForAnswer());

        EXPECT_EQ(heard.success, 0);
        EXPECT_EQ(heard.failure, c.failures);
        EXPECT_EQ(tips(), QStringList{c.tip});
        // A refusal or failure leaves all five stored values as they were.
        EXPECT_EQ(Session::read(), before);
        EXPECT_FALSE(isLogin());
        EXPECT_TRUE(statistics().isEmpty());
        // Only a running shop records the request, which shows that an empty user name is still
        // sent.
        if (!c.serverDown) {
            ASSERT_EQ(server.requestCount("member/dologin"), 1);
            EXPECT_TRUE(server.lastRequest().query.contains("user_name"));
            EXPECT_EQ(server.lastRequest().query.value("user_name"), c.userName);
        }
        // Gives the last tip time to go before the next case.
        clock().advance(2);
    }
}

TEST_F(LoginHelperTest, LoginIsStoredEvenWhenTheCallerHasGone)
{
    // A held reply lets the test delete the caller while the request is still open.
    server.script("member/dologin", Reply::json(QJsonObject{{"status", 1},
                                                            {"msg", "ok"},
                                                            {"data", QJsonObject{{"token", "T9"}, {"user_id", 42}}}})
                                        .held());
    Heard heard;
    QObject observer;
    QVariantList logins;
    NotificationCenter::defaultCenter().addObserver(&observer, "Login", [&](const QVariant& o) { logins << o; });
    auto* screen = new QObject;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, screen, count(heard.success), count(heard.failure),
                                   QStringLiteral("pay"));
    // The shop holds the request, so the caller is deleted before any answer exists.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    delete screen;
    server.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return isLogin(); }));
    // Gives a late callback the chance to fire, so that heard.any() below proves it did not.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(heard.any());
    // The session event goes out all the same, for the screens that show the user.
    EXPECT_EQ(logins, QVariantList{QStringLiteral("pay")});
    // A numeric user id is stored as its text.
    EXPECT_EQ(Session::read(), (Session{kDemoUser, "T9", "42", true, {}}));
}

TEST_F(LoginHelperTest, TokenLoginWithoutAStoredSessionSendsNothing)
{
    // A missing name, a missing token, or both.
    const QList<Session> cases = {
        {"", "", "", false, {}},
        {kDemoUser, "", "1", false, {}},
        {"", "T1", "1", false, {}},
    };
    for (const Session& stored : cases) {
        SCOPED_TRACE(stored.userName.toStdString() + "/" + stored.token.toStdString());
        // Cleared first, because store() only sets the login status and never clears it.
        UserEntityPart::getInstance().setUserLoginStatus(false);
        stored.store();
        delegate.setIsLogin(true);
        Heard heard;
        LoginHelper::useTokenToLoginWithSuccess(nullptr, count(heard.success), count(heard.failure));
        // Checked straight after the call with no wait, so the failure is reported synchronously.
        EXPECT_EQ(heard.failure, 1); // at once, no request
        EXPECT_EQ(heard.success, 0);
        // The app's login flag drops even though nothing was sent.
        EXPECT_FALSE(isLogin());
        EXPECT_EQ(Session::read(), stored);
    }
    // Nor does a start-up that gives no callbacks.
    LoginHelper::useTokenToLoginWithSuccess(nullptr, {}, {});
    waitUntil([] { return false; }, 100);
    // Counts every request in this test, across all three cases and the call without callbacks.
    EXPECT_EQ(server.requestCount(), 0);
}

// The shop handled the token login of a start, but no answer reached the app
// (a paused shop, a dropped connection): the next start still logs in with
// the token the app kept.
TEST_F(LoginHelperTest, ALostTokenLoginAnswerLeavesTheNextStartLoggedIn)
{
    Heard login;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, count(login.success), {});
    ASSERT_TRUE(waitUntil([&] { return login.success == 1; }));
    const QString stored = Session::read().token;
    delegate.setIsLogin(false);

    // The filter closes every check_token answer while this flag is set, including any retries.
    bool losing = true;
    server.setDemoReplyFilter([&](const shopserver::Request& request, Reply& reply) {
        if (losing && request.routeKey == "home/check_token")
            reply = Reply::closed();
    });
    Heard lost;
    LoginHelper::useTokenToLoginWithSuccess(nullptr, count(lost.success), count(lost.failure));
    ASSERT_TRUE(waitUntil([&] { return lost.any(); }));
    EXPECT_EQ(lost.failure, 1);
    // At least one request, since retries may repeat it.
    EXPECT_GE(server.requestCount("home/check_token"), 1);
    EXPECT_FALSE(isLogin());
    // A lost answer keeps the stored token instead of clearing it.
    EXPECT_EQ(Session::read().token, stored);

    // The next start reuses the token that was kept, and the shop accepts it.
    losing = false;
    Heard next;
    LoginHelper::useTokenToLoginWithSuccess(nullptr, count(next.success), count(next.failure));
    ASSERT_TRUE(waitUntil([&] { return next.any(); }));
    EXPECT_EQ(next.success, 1);
    EXPECT_TRUE(isLogin());
    EXPECT_EQ(server.demo().tokenOwner(Session::read().token), "1");
}

TEST_F(LoginHelperTest, TokenLoginTakesTheNewTokenOrLeavesTheSessionAlone)
{
    // A real session on the demo shop first.
    Heard login;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, count(login.success), {});
    ASSERT_TRUE(waitUntil([&] { return login.success == 1; }));
    // Set by hand, to show that a token login keeps it.
    UserEntityPart::getInstance().setHRUserId("HR9");
    const Session loggedIn = Session::read();
    // Cleared so the test can see a successful token login set the flag again.
    delegate.setIsLogin(false);
    ServiceLog::clear();

    Heard heard;
    LoginHelper::useTokenToLoginWithSuccess(nullptr, count(heard.success), count(heard.failure));
    ASSERT_TRUE(waitUntil([&] { return heard.any(); }));
    EXPECT_EQ(heard.success, 1);
    const shopserver::Request request = server.lastRequest("home/check_token");
    EXPECT_EQ(request.query.value("user_id"), kDemoUser); // the login name, not the server's id
    EXPECT_EQ(request.query.value("token"), loggedIn.token);
    EXPECT_TRUE(isLogin());
    Session expected = loggedIn;
    // A successful token login stores the new token the shop returns. Every other stored value
    // stays.
    expected.token = Session::read().token;
    EXPECT_NE(expected.token, loggedIn.token);
    EXPECT_EQ(server.demo().tokenOwner(expected.token), "1");
    EXPECT_EQ(Session::read(), expected);
    EXPECT_EQ(statistics(), (QStringList{"stats.profileSignIn 13800138000", "stats2.event loginEvent 13800138000"}));

    // Refusals: isLogin goes false, the stored session stays, nobody is called.
    struct Case {
        const char* name;
        std::optional<Reply> reply; // none: the demo shop's own refusal
    };
    const QList<Case> refusals = {
        {"demo refusal: token no longer valid", std::nullopt},
        {"empty token", Reply::jsonText(R"({"status":1,"token":""})")},
        {"no token", Reply::jsonText(R"({"status":1,"msg":"ok"})")},
        {"token not text", Reply::jsonText(R"({"status":1,"token":12345})")},
        {"token null", Reply::jsonText(R"({"token":null})")},
        {"an HTML page (a failed GET)", Reply::raw("<html></html>", "text/html")},
    };
    // The session after the rotation; no refusal below may change it.
    const Session stored = Session::read();
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        // Scripted replies cover malformed answers. The demo shop's own refusal comes from
        // revoking the stored token.
        if (c.reply)
            server.scriptOnce("home/check_token", *c.reply);
        else
            server.demo().revokeToken(stored.token);
        // Set true each time, so every refusal can be seen clearing it.
        delegate.setIsLogin(true);
        ServiceLog::clear();
        countAnswers();
        Heard refused;
        LoginHelper::useTokenToLoginWithSuccess(nullptr, count(refused.success), count(refused.failure));
        // Most refusals call no callback, so the test waits on the finished-reply count.
        ASSERT_TRUE(waitForAnswer());
        EXPECT_FALSE(isLogin());
        // An HTML page fails the GET itself.
        EXPECT_EQ(refused.failure, QByteArray(c.name).startsWith("an HTML page") ? 1 : 0);
        EXPECT_EQ(refused.success, 0);
        EXPECT_EQ(Session::read(), stored);
        EXPECT_TRUE(statistics().isEmpty());
        // Gives this case's tip time to go before the next case.
        clock().advance(2);
    }

    // Transport failure.
    server.stop();
    delegate.setIsLogin(true);
    Heard failed;
    LoginHelper::useTokenToLoginWithSuccess(nullptr, count(failed.success), count(failed.failure));
    ASSERT_TRUE(waitUntil([&] { return failed.any(); }));
    EXPECT_EQ(failed.failure, 1);
    EXPECT_FALSE(isLogin());
    EXPECT_EQ(Session::read(), stored);
}

TEST_F(LoginHelperTest, LogoutClearsTheSessionOnlyWhenAccepted)
{
    Heard login;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, count(login.success), {});
    ASSERT_TRUE(waitUntil([&] { return login.success == 1; }));
    UserEntityPart::getInstance().setHRUserId("HR9");
    const Session loggedIn = Session::read();
    // Lets the login tip go before the logout checks.
    clock().advance(2);

    // Refused: the server's message, nothing else.
    server.scriptOnce("member/logout", Reply::jsonText(R"({"status":0,"msg":"退出失败"})"));
    ServiceLog::clear();
    int completions = 0;
    countAnswers();
    LoginHelper::logoutWithCompletion(nullptr, count(completions));
    // A refused logout calls no completion, so the wait is on the finished-reply count.
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(tips(), QStringList{"退出失败"});
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Session::read(), loggedIn);
    EXPECT_TRUE(isLogin());
    EXPECT_TRUE(logouts.isEmpty());
    EXPECT_TRUE(statistics().isEmpty());
    clock().advance(2);

    // Transport failure (no answer in time): the gateway's tip only.
    server.scriptOnce("member/logout", Reply::json(QJsonObject{{"status", 1}}).held());
    LoginHelper::logoutWithCompletion(nullptr, count(completions));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // Thirty virtual seconds are enough for the gateway to give up and show its timeout tip.
    clock().advance(30);
    EXPECT_EQ(tips(), QStringList{"请求超时。"});
    // The held answer arrives after the timeout and changes nothing.
    server.releaseAll();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Session::read(), loggedIn);
    EXPECT_TRUE(isLogin());
    EXPECT_TRUE(logouts.isEmpty());
    clock().advance(2);

    // Accepted by the demo shop.
    server.clearRequests();
    LoginHelper::logoutWithCompletion(nullptr, count(completions));
    ASSERT_TRUE(waitUntil([&] { return completions == 1; }));
    const shopserver::Request request = server.lastRequest("member/logout");
    EXPECT_EQ(request.query.value("user_name"), kDemoUser);
    EXPECT_EQ(request.query.value("token"), loggedIn.token);
    // The shop no longer knows the old token.
    EXPECT_TRUE(server.demo().tokenOwner(loggedIn.token).isEmpty());
    EXPECT_EQ(tips(), QStringList{"退出成功"});
    // All five stored values are cleared, and the HR id with them.
    EXPECT_EQ(Session::read(), (Session{{}, {}, {}, false, ""}));
    EXPECT_FALSE(isLogin());
    // The Logout notification carries a null object.
    EXPECT_EQ(logouts, QVariantList{QVariant()});
    EXPECT_EQ(statistics(), QStringList{"stats.profileSignOff"});

    // A completion whose owner has gone is dropped; the logout still happens.
    Heard relogin;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, count(relogin.success), {});
    ASSERT_TRUE(waitUntil([&] { return relogin.success == 1; }));
    // The owner is deleted right after the call, before any answer can arrive.
    auto* screen = new QObject;
    LoginHelper::logoutWithCompletion(screen, count(completions));
    delete screen;
    // The second Logout notification shows that the logout went through after its owner was
    // deleted.
    ASSERT_TRUE(waitUntil([&] { return logouts.size() == 2; }));
    // Still 1 from the accepted logout above, so the dropped completion never ran.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(isLogin());
}
