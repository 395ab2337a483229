/*
 * Drives the NetRequest gateway, UploadHelper and the Json accessors against a local ShopServer
 * that scripts replies and records each request. Each test sends requests through get, post or
 * direct gateway calls and pumps the event loop with waitUntil until a callback runs. It then
 * inspects the recorded request, the reply given to the callback, and the tips and alerts on the
 * key window. Outcome records what was on screen when a callback ran, which tells whether a tip or
 * reply check comes before or after it. Time-outs and tip lifetimes run on the fixture's virtual
 * clock.
 */
#include "support/EndlessServer.h"
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/UploadHelper.h"
#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QWidget>
#include <optional>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// GET appends parameters after this path's own query. POST sends the path as the target and puts
// the parameters in the body.
const QString kSearchPath = QStringLiteral("plugins/appapi/index.php?app=home&act=search");

// What one request did, and what was on screen when its callback ran.
struct Outcome {
    bool succeeded = false;
    bool failed = false;
    NetReply reply;
    NetError error;
    QStringList tipsAtCallback;
    // Stays -1 unless the success callback ran, since only recordSuccess sets it.
    int alertsAtCallback = -1;
};

class GatewayTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Tips and alerts are looked up on this window, so it must be shown before any request.
        window = testsupport::showKeyWindow();
        ASSERT_TRUE(testsupport::startShopServer(server, false));
        finished = 0;
        // Counts every reply the shared network manager finishes, whether or not it has callbacks.
        // counter is the context object, so the connection ends when the fixture is destroyed.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter,
                         [this] { ++finished; });
    }

    // Stores the reply and what was visible at that moment, so a tip or alert shown later can be
    // told apart from one shown before the callback.
    NetSuccess recordSuccess(Outcome& outcome)
    {
        return [this, &outcome](const NetReply& reply) {
            outcome.succeeded = true;
            outcome.reply = reply;
            outcome.tipsAtCallback = Helper::visibleTips(window);
            outcome.alertsAtCallback = int(CustomSimpleAlertView::visibleAlerts(window).size());
        };
    }
    NetFailure recordFailure(Outcome& outcome)
    {
        return [this, &outcome](const NetError& error) {
            outcome.failed = true;
            outcome.error = error;
            outcome.tipsAtCallback = Helper::visibleTips(window);
        };
    }

    // Returns once either callback has run. The EXPECT fails if neither ran within waitUntil's
    // limit, and the outcome then has both flags false.
    Outcome get(const QString& path, const QVariantMap& parameters = {})
    {
        Outcome outcome;
        NetRequest::getInstance().getJsonWithUrl(path, parameters, nullptr, recordSuccess(outcome),
                                                 recordFailure(outcome));
        EXPECT_TRUE(waitUntil([&] { return outcome.succeeded || outcome.failed; }));
        return outcome;
    }
    Outcome post(const QString& path, const QVariantMap& parameters = {})
    {
        Outcome outcome;
        NetRequest::getInstance().postJsonWithUrl(path, parameters, nullptr, recordSuccess(outcome),
                                                  recordFailure(outcome));
        EXPECT_TRUE(waitUntil([&] { return outcome.succeeded || outcome.failed; }));
        return outcome;
    }
    // For requests without callbacks: every reply the client has finished.
    bool waitForFinished(int count) { return waitUntil([&] { return finished >= count; }); }

    // The texts of the alerts currently on the window, read from each alert's content label.
    QStringList alertTexts() const
    {
        QStringList texts;
        for (CustomSimpleAlertView* alert : CustomSimpleAlertView::visibleAlerts(window))
            texts << alert->contentLabel()->text();
        return texts;
    }

    QWidget* window = nullptr;
    ShopServer server;
    QObject counter;
    // Cumulative since SetUp, so the counts passed to waitForFinished must add up across one test.
    int finished = 0;
};

// An invalid document gives an empty object, since QJsonDocument::fromJson returns a null
// document.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST_F(GatewayTest, EveryRequestCarriesTheSessionTokenUnlessTheCallerGivesOne)
{
    struct Case {
        const char* name;
        QString stored; // session token; empty: logged out
        QVariantMap parameters;
        QString sent;
    };
    // An empty stored token means logged out, and the token field is still sent, empty. A caller's
    // own token, even an empty one, takes precedence over the stored one.
    const QList<Case> cases = {
        {"logged out", {}, {{"keyword", "a"}}, ""},
        {"logged in", "T-stored", {{"keyword", "a"}}, "T-stored"},
        {"caller's token wins", "T-stored", {{"token", "T-mine"}}, "T-mine"},
        {"caller's empty token wins", "T-stored", {{"token", ""}}, ""},
    };
    server.script("home/search", Reply::json(QJsonObject{{"status", 1}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null string removes the stored token, so the empty case really runs with no token
        // stored.
        UserEntityPart::getInstance().setUserIdentity(c.stored.isEmpty() ? QString() : c.stored);

        server.clearRequests();
        EXPECT_TRUE(get(kSearchPath, c.parameters).succeeded);
        ASSERT_EQ(server.requestCount(), 1);
        // GET carries the token in the query; POST below carries it in the form body.
        EXPECT_TRUE(server.lastRequest().query.contains("token"));
        EXPECT_EQ(server.lastRequest().query.value("token"), c.sent);
        if (c.parameters.contains("keyword"))
            EXPECT_EQ(server.lastRequest().query.value("keyword"), "a");

        server.clearRequests();
        EXPECT_TRUE(post(kSearchPath, c.parameters).succeeded);
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_TRUE(server.lastRequest().form.contains("token"));
        EXPECT_EQ(server.lastRequest().form.value("token"), c.sent);
    }
}

TEST_F(GatewayTest, PathsArePercentEscapedButKeepTheirReservedCharacters)
{
    struct Case {
        const char* name;
        QString path;
        QByteArray target; // as the server received it, before the parameters
        QString keyword;
    };
    // The path is taken as plain text. Non-ASCII bytes and the space become UTF-8 escapes, "%"
    // itself becomes "%25", and characters a URL may not hold are escaped. "/", ":", ";" and "@"
    // stay as they are.
    const QList<Case> cases = {
        {"Chinese and a space", kSearchPath + "&keyword=火 锅",
         "/plugins/appapi/index.php?app=home&act=search&keyword=%E7%81%AB%20%E9%94%85", "火 锅"},
        {"a percent sign is text", kSearchPath + "&keyword=50%41", "/plugins/appapi/index.php?app=home&act=search&keyword=50%2541",
         "50%41"},
        {"characters a URL may not hold", kSearchPath + "&keyword=a|b\"c", "/plugins/appapi/index.php?app=home&act=search&keyword=a%7Cb%22c",
         "a|b\"c"},
        {"reserved characters stay", kSearchPath + "&keyword=a/b:c;d@e", "/plugins/appapi/index.php?app=home&act=search&keyword=a/b:c;d@e",
         "a/b:c;d@e"},
    };
    server.script("home/search", Reply::json(QJsonObject{{"status", 1}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        ASSERT_TRUE(get(c.path).succeeded);
        // The parameters follow the path's own query.
        EXPECT_EQ(server.lastRequest().target, c.target + "&token=");
        EXPECT_EQ(server.lastRequest().query.value("keyword"), c.keyword);
        EXPECT_EQ(server.lastRequest().routeKey, "home/search");

        server.clearRequests();
        ASSERT_TRUE(post(c.path, {{"page", 2}}).succeeded);
        // POST leaves the path's query untouched and puts the parameters, with the token last, in
        // the body.
        EXPECT_EQ(server.lastRequest().target, c.target);
        EXPECT_EQ(server.lastRequest().body, "page=2&token=");
    }

    // A path without a query gets one; the hot-city path keeps its leading "/".
    server.script("users/rePwd", Reply::json(QJsonObject{{"code", 1}}));
    // The space in the parameter value is escaped as %20, and "?" starts a query because the path
    // had none.
    ASSERT_TRUE(get("index.php/Api/users/rePwd", {{"phone", "138 0013"}}).succeeded);
    EXPECT_EQ(server.lastRequest().target, "/index.php/Api/users/rePwd?phone=138%200013&token=");
    server.script("home/hot_city", Reply::json(QJsonObject{{"code", 0}}));
    // The leading "/" is not doubled, and the server resolves it to the same route.
    EXPECT_TRUE(get("/plugins/appapi/index.php?app=home&act=hot_city").succeeded);
    EXPECT_EQ(server.lastRequest().routeKey, "home/hot_city");
}

TEST_F(GatewayTest, GetAsksForJsonAndSendsTheAuthHeaderOnlyWhenStored)
{
    server.script("home/search", Reply::json(QJsonObject{{"status", 1}}));
    ASSERT_TRUE(get(kSearchPath).succeeded);
    // GET asks for JSON. The auth header is copied from the "x-auth-token" store key and is absent
    // while that key is unset.
    EXPECT_EQ(server.lastRequest().header("accept"), "application/json");
    EXPECT_TRUE(server.lastRequest().header("x-auth-token").isNull());

    UserDefaults::standard().setObject("x-auth-token", "A1");
    ASSERT_TRUE(get(kSearchPath).succeeded);
    EXPECT_EQ(server.lastRequest().header("x-auth-token"), "A1");

    ASSERT_TRUE(post(kSearchPath).succeeded);
    // POST never sends the auth header, even when one is stored, and posts a URL-encoded form.
    EXPECT_TRUE(server.lastRequest().header("x-auth-token").isNull());
    EXPECT_EQ(server.lastRequest().header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(GatewayTest, GetTakesJsonInJsonContentTypesAndHtmlOnly)
{
    struct Case {
        const char* name;
        Reply reply;
        bool succeeds;
        QString tip; // the failure tip
    };
    const QByteArray json = R"({"status":1,"data":{"n":null}})";
    // GET accepts JSON served as application/json, text/html or text/javascript. Another type, a
    // body that does not parse, or status 500 fails with a tip that is already on screen when the
    // failure callback runs.
    const QList<Case> cases = {
        {"application/json", Reply::jsonText(json), true, {}},
        {"text/html", Reply::raw(json, "text/html; charset=utf-8"), true, {}},
        {"text/javascript", Reply::raw(json, "text/javascript"), true, {}},
        {"text/plain", Reply::raw(json, "text/plain"), false, "请求失败：不可接受的内容类型 text/plain。"},
        {"an HTML page", Reply::raw("<html>oops</html>"), false, "未能读取数据，因为它的格式不正确。"},
        {"server error", Reply::jsonText(json, 500), false, "请求失败：服务器返回状态码 500。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // scriptOnce answers only the next request, so each case gets its own reply.
        server.scriptOnce("home/search", c.reply);
        const Outcome outcome = get(kSearchPath);
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        EXPECT_EQ(outcome.failed, !c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(Json::integer(Json::at(outcome.reply, "status")), 1);
            // JSON null stays a null value in the reply.
            EXPECT_TRUE(Json::object(Json::at(outcome.reply, "data")).contains("n"));
            EXPECT_TRUE(Json::at(outcome.reply, "data", "n").isNull());
        } else {
            EXPECT_EQ(outcome.error.localizedDescription, c.tip);
            EXPECT_EQ(outcome.tipsAtCallback, QStringList{c.tip});
        }
        // Advancing past the tip's lifetime clears the screen, so the next case starts with no
        // tips.
        clock().advance(2); // the tip goes
    }
}

TEST_F(GatewayTest, PostTakesAnyAnswerAndReadsJsonOrNull)
{
    struct Case {
        const char* name;
        Reply reply;
        bool succeeds;
        bool isNull;
    };
    // POST takes any content type. A body that is not JSON reaches the success callback as a null
    // reply with no tip. Only a failing status goes to the failure callback, with the generic
    // network tip.
    const QList<Case> cases = {
        {"JSON", Reply::jsonText(R"({"status":1})"), true, false},
        {"JSON as plain text", Reply::raw(R"({"status":1})", "text/plain"), true, false},
        {"an HTML error page", Reply::raw("<html><body>Fatal error</body></html>"), true, true},
        {"an empty body", Reply::raw(""), true, true},
        {"server error", Reply::jsonText(R"({"status":1})", 500), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.scriptOnce("home/search", c.reply);
        const Outcome outcome = post(kSearchPath);
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(outcome.tipsAtCallback, QStringList{"网络不给力,请开启您的网络"});
        } else if (c.isNull) {
            EXPECT_TRUE(outcome.reply.isNull());
            EXPECT_TRUE(outcome.tipsAtCallback.isEmpty());
        } else {
            EXPECT_EQ(Json::integer(Json::at(outcome.reply, "status")), 1);
        }
        clock().advance(2);
        EXPECT_TRUE(Helper::visibleTips(window).isEmpty()); // the null reply passed the check silently
    }
}

TEST_F(GatewayTest, ReplyCheckRunsAfterTheSuccessCallback)
{
    struct Case {
        const char* name;
        const char* reply;
        QStringList tips;   // after the callback
        QStringList alerts; // after the callback
    };
    // Status-form replies are never checked. Codes 100001 and 100002, as numbers or text, raise an
    // alert with the info text. Any other code than 1 raises a tip with its info, a number shown
    // as its text. Code 0 without info shows nothing.
    const QList<Case> cases = {
        {"status form", R"({"status":1,"msg":"好"})", {}, {}},
        {"refused status form", R"({"status":0,"msg":"失败"})", {}, {}},
        {"code 1", R"({"code":1,"info":"成功"})", {}, {}},
        {"code 100001", R"({"code":100001,"info":"账号在别处登录"})", {}, {"账号在别处登录"}},
        {"code 100002 as text", R"({"code":"100002","info":"登录已过期"})", {}, {"登录已过期"}},
        {"code 0 without info", R"({"code":0})", {}, {}},
        {"code 0 with info", R"({"code":0,"info":"手机号已注册"})", {"手机号已注册"}, {}},
        {"info as a number", R"({"code":5,"info":404})", {"404"}, {}},
    };
    for (const Case& c : cases) {
        for (const bool viaPost : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaPost ? " (POST)" : " (GET)"));
            server.scriptOnce("users/rePwd", Reply::jsonText(c.reply));
            const Outcome outcome = viaPost ? post("index.php/Api/users/rePwd") : get("index.php/Api/users/rePwd");
            // Nothing is on screen when the callback runs, so the reply check runs after it. What
            // appears afterwards is compared below.
            ASSERT_TRUE(outcome.succeeded);
            EXPECT_TRUE(outcome.tipsAtCallback.isEmpty());
            EXPECT_EQ(outcome.alertsAtCallback, 0);
            EXPECT_EQ(Helper::visibleTips(window), c.tips);
            EXPECT_EQ(alertTexts(), c.alerts);
            for (CustomSimpleAlertView* alert : CustomSimpleAlertView::visibleAlerts(window))
                alert->sureButton()->click(); // only closes it
            EXPECT_TRUE(alertTexts().isEmpty());
            clock().advance(2);
        }
    }
}

TEST_F(GatewayTest, WithoutSuccessCallbackNothingRunsOnSuccessButFailuresStillTip)
{
    server.script("users/rePwd", Reply::jsonText(R"({"code":100002,"info":"登录已过期"})"));
    // With empty callbacks the reply check is skipped along with the success callback, so the
    // login alert never shows.
    NetRequest::getInstance().getJsonWithUrl("index.php/Api/users/rePwd", {}, nullptr, {}, {});
    NetRequest::getInstance().postJsonWithUrl("index.php/Api/users/rePwd", {}, nullptr, {}, {});
    // Two replies since SetUp, one for each request.
    ASSERT_TRUE(waitForFinished(2));
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_TRUE(Helper::visibleTips(window).isEmpty());

    server.stop();
    NetRequest::getInstance().getJsonWithUrl("index.php/Api/users/rePwd", {}, nullptr, {}, {});
    ASSERT_TRUE(waitForFinished(3));
    // A failure with no failure callback still tips. The reply count, now 3, shows the request
    // finished.
    EXPECT_EQ(Helper::visibleTips(window), QStringList{"未能连接到服务器。"});
}

TEST_F(GatewayTest, TransportFailureTipsBeforeTheFailureCallback)
{
    server.stop(); // nothing listens on the port any more
    const Outcome viaGet = get(kSearchPath);
    EXPECT_TRUE(viaGet.failed);
    EXPECT_EQ(viaGet.error.kind, NetError::Kind::Transport);
    // The GET tip names the connection failure and is already shown when the failure callback
    // runs. POST below shows its generic tip instead.
    EXPECT_EQ(viaGet.tipsAtCallback, QStringList{"未能连接到服务器。"});
    clock().advance(2);

    const Outcome viaPost = post(kSearchPath);
    EXPECT_TRUE(viaPost.failed);
    EXPECT_EQ(viaPost.tipsAtCallback, QStringList{"网络不给力,请开启您的网络"});
}

TEST_F(GatewayTest, RequestsTimeOutOnTheSchedulerClock)
{
    struct Case {
        bool viaPost;
        double seconds;
        QString tip;
    };
    // GET times out after 30 seconds with its own tip, and POST after 45 with the generic one.
    // Both limits are measured on the virtual clock, not wall time.
    for (const Case& c : {Case{false, 30, "请求超时。"}, Case{true, 45, "网络不给力,请开启您的网络"}}) {
        SCOPED_TRACE(c.viaPost ? "POST" : "GET");
        // held() keeps the answer back until releaseAll, so only the time-out can end the request.
        server.scriptOnce("home/search", Reply::json(QJsonObject{{"status", 1}}).held());
        Outcome outcome;
        auto& gateway = NetRequest::getInstance();
        if (c.viaPost)
            gateway.postJsonWithUrl(kSearchPath, {}, nullptr, recordSuccess(outcome), recordFailure(outcome));
        else
            gateway.getJsonWithUrl(kSearchPath, {}, nullptr, recordSuccess(outcome), recordFailure(outcome));
        // Waits until the server holds the request, so it has been sent before the clock moves.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

        clock().advance(c.seconds - 0.5);
        // Delivers pending events, so a time-out that came too early would already have fired
        // before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome.failed);
        clock().advance(0.5);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.error.kind, NetError::Kind::TimedOut);
        EXPECT_EQ(outcome.tipsAtCallback, QStringList{c.tip});

        // An answer after the time-out reaches nobody.
        server.releaseAll();
        // The condition is never true, so this only runs the event loop for the given limit,
        // giving a late answer the chance to arrive.
        waitUntil([] { return false; }, 100);
        EXPECT_FALSE(outcome.succeeded);
        clock().advance(2);
    }
}

// A hostile shop's answer that never ends held up to a gigabyte until the
// time-out, and one that trickles must not outlive its deadline.
TEST_F(GatewayTest, AnswersPastTheirCapOrDeadlineAreGivenUpWithTheTip)
{
    const QString tooLarge = QStringLiteral("请求失败：服务器返回的数据过大。");
    const QString postTip = QStringLiteral("网络不给力,请开启您的网络");
    struct Case {
        const char* name;
        EndlessServer::Answer answer;
        double deadline;   // virtual seconds to advance; 0 when the cap decides
        NetError::Kind kind;
    };
    // The first case announces a length one byte past net::kMaxReplyBytes, and the second sends no
    // length but keeps flooding. The third keeps sending slowly, so only the deadline can end it.
    const QList<Case> cases = {
        {"announced past the cap", {"application/json", "{", 1, 1000, net::kMaxReplyBytes + 1}, 0,
         NetError::Kind::TooLarge},
        {"no length, flooding", {"application/json", "{\"data\":\"", 256 * 1024, 1, -1}, 0, NetError::Kind::TooLarge},
        // A byte now and then never lets the request go on past its deadline.
        {"trickling", {"application/json", "{\"data\":\"", 1, 20, -1}, 30, NetError::Kind::TimedOut},
    };
    const QString base = Config::instance().apiBase();
    for (const bool viaPost : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (viaPost ? " via POST" : " via GET"));
            EndlessServer endless(c.answer);
            // Points the gateway at the endless server for this case. It is pointed back at
            // ShopServer before the next case.
            Config::instance().setApiBase(endless.url());
            Outcome outcome;
            auto& gateway = NetRequest::getInstance();
            if (viaPost)
                gateway.postJsonWithUrl(kSearchPath, {}, nullptr, recordSuccess(outcome), recordFailure(outcome));
            else
                gateway.getJsonWithUrl(kSearchPath, {}, nullptr, recordSuccess(outcome), recordFailure(outcome));
            if (c.deadline > 0) {
                // POST always uses its 45-second limit; the case's 30 seconds applies only to GET.
                const double seconds = viaPost ? 45 : c.deadline;
                // More than three bytes shows the answer has started flowing before time moves.
                ASSERT_TRUE(waitUntil([&] { return endless.bytesSent() > 3; }));
                clock().advance(seconds - 0.5);
                // Bytes keep coming and the deadline stands.
                const qint64 sent = endless.bytesSent();
                waitUntil([&] { return endless.bytesSent() > sent + 2; });
                EXPECT_FALSE(outcome.failed);
                clock().advance(0.5);
            }
            // The cap cases fail as soon as the size passes the limit, without any clock advance.
            EXPECT_TRUE(waitUntil([&] { return outcome.failed; }));
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_EQ(outcome.error.kind, c.kind);
            // POST always shows its generic tip, while GET names either the size or the time-out.
            const QString tip = viaPost ? postTip : c.kind == NetError::Kind::TooLarge ? tooLarge : QStringLiteral("请求超时。");
            EXPECT_EQ(outcome.tipsAtCallback, QStringList{tip});
            // The client let go of the answer.
            EXPECT_TRUE(waitUntil([&] { return endless.openAnswers() == 0; }));
            Config::instance().setApiBase(base);
            clock().advance(2);
        }
    }
}

// Qt's parser refuses a whole reply for one number a double cannot hold.
TEST_F(GatewayTest, ANumberPastADoublesRangeLeavesTheRestOfTheReply)
{
    // The first array element holds a number beyond the range of a double; the element after it
    // must still be readable.
    const QByteArray body = R"({"status":1,"data":[{"order_id":"1","goods_amount":1e400},{"order_id":"2"}]})";
    for (const bool viaPost : {false, true}) {
        SCOPED_TRACE(viaPost ? "POST" : "GET");
        server.scriptOnce("home/search", Reply::jsonText(body));
        const Outcome outcome = viaPost ? post(kSearchPath) : get(kSearchPath);
        ASSERT_TRUE(outcome.succeeded);
        EXPECT_EQ(Json::text(Json::at(outcome.reply, "data", 1, "order_id")), "2");
        // The out-of-range number is kept and reads back as its original text.
        EXPECT_EQ(Json::text(Json::at(outcome.reply, "data", 0, "goods_amount")), "1e400");
        EXPECT_TRUE(outcome.tipsAtCallback.isEmpty());
    }
}

TEST_F(GatewayTest, CallbacksOfAGoneOwnerDoNotRun)
{
    // The answer is held so both owners can be deleted while their requests are still pending.
    server.script("users/rePwd", Reply::jsonText(R"({"code":100002,"info":"登录已过期"})").held());
    bool called = false;
    auto* owner = new QObject;
    NetRequest::getInstance().getJsonWithUrl(
        "index.php/Api/users/rePwd", {}, owner, [&](const NetReply&) { called = true; },
        [&](const NetError&) { called = true; });
    auto* postOwner = new QObject;
    NetRequest::getInstance().postJsonWithUrl(
        "index.php/Api/users/rePwd", {}, postOwner, [&](const NetReply&) { called = true; },
        [&](const NetError&) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
    delete owner;
    delete postOwner;
    server.releaseAll();
    // Both replies still finish; only their callbacks and the reply check are dropped.
    ASSERT_TRUE(waitForFinished(2));
    EXPECT_FALSE(called);
    EXPECT_TRUE(alertTexts().isEmpty()); // nor the reply check

    // A failure still tips, but the gone owner's callback is dropped.
    auto* third = new QObject;
    NetRequest::getInstance().getJsonWithUrl(
        "index.php/Api/users/rePwd", {}, third, [&](const NetReply&) { called = true; },
        [&](const NetError&) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    delete third;
    // The 30-second GET time-out fires after the owner is gone. Its tip still shows, but the
    // callback does not run.
    clock().advance(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(Helper::visibleTips(window), QStringList{"请求超时。"});
    // Lets the held third request go so it does not linger into the next step.
    server.releaseAll();

    // A living owner gets its callback.
    server.script("users/rePwd", Reply::jsonText(R"({"code":1})"));
    QObject living;
    NetRequest::getInstance().getJsonWithUrl("index.php/Api/users/rePwd", {}, &living,
                                             [&](const NetReply&) { called = true; });
    EXPECT_TRUE(waitUntil([&] { return called; }));
}

TEST_F(GatewayTest, MD5IsLowerCaseHexOfTheUtf8TextUpToTheFirstNul)
{
    // The NUL case hashes only "abc", so its digest is the MD5 of "abc".
    const QList<QPair<QString, QString>> cases = {
        {"123456", "e10adc3949ba59abbe56e057f20f883e"},
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {QString::fromUtf8("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(NetRequest::MD5(text), digest) << text.toStdString();
}

TEST_F(GatewayTest, UploadSendsTheHandBuiltMultipartBody)
{
    // The upload takes its token from the session and puts it in the URL query.
    UserEntityPart::getInstance().setUserIdentity("T1");
    server.script("member/portrait", Reply::json(QJsonObject{{"status", 1}, {"data", "a.png"}}));
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
    std::optional<NetReply> reply;
    UploadHelper::upload("portrait", "tmp123.png", "image/png", png, {{"b", "二"}, {"a", 1}}, nullptr,
                         [&](const NetReply& r) { reply = r; }, [](const NetError&) {});
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(Json::text(Json::at(*reply, "data")), "a.png");

    const shopserver::Request request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/plugins/appapi/index.php?app=member&act=portrait&token=T1");
    // The boundary is "YY". The file part comes first, then one part per parameter in key order
    // ("a" before "b", though given the other way round). Each part ends with CRLF, and the
    // closing boundary adds "--".
    const QByteArray expected = QByteArray("--YY\r\n"
                                           "Content-Disposition: form-data; name=\"portrait\"; filename=\"tmp123.png\"\r\n"
                                           "Content-Type: image/png\r\n"
                                           "\r\n")
        + png
        + "\r\n"
          "--YY\r\n"
          "Content-Disposition: form-data; name=\"a\"\r\n"
          "\r\n"
          "1\r\n"
          "--YY\r\n"
          "Content-Disposition: form-data; name=\"b\"\r\n"
          "\r\n"
        + QByteArray("二") + "\r\n"
                             "--YY--\r\n";
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.header("content-type"), "multipart/form-data; boundary=YY");
    // The Content-Length header matches the length of the hand-built body.
    EXPECT_EQ(request.header("content-length"), QByteArray::number(expected.size()));

    // The appraisal image: its three values in the URL, no text parts.
    server.script("member/add_comment_image", Reply::raw("<html>500</html>", "text/html", 500));
    reply.reset();
    // uploadMulti puts every parameter in the URL query, in the order listed, and sends only the
    // file part.
    UploadHelper::uploadMulti("comment_file", "tmp.png", "image/png", png,
                              {{"token", "T2"}, {"is_file", 1}, {"store_id", "88"}}, nullptr,
                              [&](const NetReply& r) { reply = r; }, [](const NetError&) {});
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->isNull()); // an HTML error page still reaches success, as null
    EXPECT_EQ(server.lastRequest().target,
              "/plugins/appapi/index.php?app=member&act=add_comment_image&token=T2&is_file=1&store_id=88");
    EXPECT_EQ(server.lastRequest().body,
              QByteArray("--YY\r\nContent-Disposition: form-data; name=\"comment_file\"; filename=\"tmp.png\"\r\n"
                         "Content-Type: image/png\r\n\r\n")
                  + png + "\r\n--YY--\r\n");
    ASSERT_EQ(server.lastRequest().parts.size(), 1);
    EXPECT_EQ(server.lastRequest().parts.at(0).data, png);
    // An HTML error page that reaches success as null shows no tip.
    EXPECT_TRUE(Helper::visibleTips(window).isEmpty());
}

TEST_F(GatewayTest, UploadWithoutAnAnswerFailsQuietly)
{
    // With nothing listening, the upload reaches its failure callback but shows neither a tip nor
    // an alert, unlike requests sent through NetRequest.
    server.stop();
    bool failed = false;
    bool succeeded = false;
    UploadHelper::upload("portrait", "tmp123.png", "image/png", "x", {}, nullptr,
                         [&](const NetReply&) { succeeded = true; }, [&](const NetError&) { failed = true; });
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(Helper::visibleTips(window).isEmpty());
    EXPECT_TRUE(alertTexts().isEmpty());
}

TEST_F(GatewayTest, UploadAnsweredWithAnEmptyBodyFails)
{
    // An empty body and a body of whitespace only both go to the failure callback.
    for (const QByteArray& body : {QByteArray(), QByteArray(" \r\n")}) {
        SCOPED_TRACE(body.toStdString());
        server.script("member/portrait", Reply::raw(body, "text/html"));
        bool failed = false;
        bool succeeded = false;
        UploadHelper::upload("portrait", "tmp123.png", "image/png", "x", {}, nullptr,
                             [&](const NetReply&) { succeeded = true; }, [&](const NetError&) { failed = true; });
        ASSERT_TRUE(waitUntil([&] { return failed || succeeded; }));
        EXPECT_TRUE(failed);
        EXPECT_FALSE(succeeded);
    }
}

TEST_F(GatewayTest, ReachabilityAnswersNoOnlyWhenNotReachable)
{
    Reachability& monitor = Reachability::sharedManager();
    // Unknown is reported as "YES"; only NotReachable gives "NO".
    monitor.setStatus(Reachability::Status::Unknown);
    QStringList told;
    QObject owner;
    // The first report arrives from the event loop, so told is still empty right after the call.
    NetRequest::getInstance().netReachabilityStatus(&owner, [&](const QString& status) { told << status; });
    EXPECT_TRUE(told.isEmpty()); // reported from the event loop, not inside the call
    ASSERT_TRUE(waitUntil([&] { return told.size() == 1; }));
    EXPECT_EQ(told, QStringList{"YES"}); // not known yet

    monitor.setStatus(Reachability::Status::NotReachable);
    // Each status change is reported once to the current handler.
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }));
    monitor.setStatus(Reachability::Status::ReachableViaWWAN);
    ASSERT_TRUE(waitUntil([&] { return told.size() == 3; }));
    EXPECT_EQ(told, (QStringList{"YES", "NO", "YES"}));

    // A second call replaces the handler; the first hears nothing more.
    QStringList second;
    monitor.setStatus(Reachability::Status::NotReachable);
    // A null owner is accepted. The new handler hears the current status at once, and the old
    // handler hears nothing more.
    NetRequest::getInstance().netReachabilityStatus(nullptr, [&](const QString& status) { second << status; });
    ASSERT_TRUE(waitUntil([&] { return !second.isEmpty(); }));
    EXPECT_EQ(second, QStringList{"NO"});
    EXPECT_EQ(told.size(), 3);

    // A handler whose owner is gone is not called.
    int calls = 0;
    {
        QObject shortLived;
        // The owner is destroyed at the end of this block, so the later status change must not
        // reach the handler.
        NetRequest::getInstance().netReachabilityStatus(&shortLived, [&](const QString&) { ++calls; });
    }
    monitor.setStatus(Reachability::Status::ReachableViaWiFi);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0);
    // Resets the shared monitor to Unknown and stops it, so later tests do not inherit this test's
    // status.
    monitor.setStatus(Reachability::Status::Unknown);
    monitor.stopMonitoring();
}

TEST(JsonAccessors, ReadUntrustedValuesWithoutFailing)
{
    // Values of every JSON type, numbers written as text, and text with trailing characters after
    // a number.
    const QJsonObject reply = object(R"({
        "status": "1", "code": 100002.9, "neg": -3.7, "big": 1e30, "text": " 12abc", "bad": "abc",
        "dec": "3.5km", "exp": "-2.5e2x", "t": true, "f": false, "nil": null, "price": 12.5, "whole": 20,
        "tiny": 0.1, "obj": {"token": "T", "list": [{"id": 7}]}, "arr": [1, 2]
    })");
    struct Case {
        const char* key;
        qint64 integer;
        double real;
        QString text;
        bool isNull;
    };
    // integer truncates toward zero (100002.9 → 100002, -3.7 → -3) and clamps 1e30 to the qint64
    // maximum. It reads the leading number of a text (" 12abc" → 12, "-2.5e2x" → -2, stopping at
    // the point), while real reads the whole numeric prefix ("-2.5e2x" → -250). Booleans become 1
    // and 0, and text that starts with no number gives 0.
    const QList<Case> cases = {
        {"status", 1, 1, "1", false},
        {"code", 100002, 100002.9, "100002.9", false},
        {"neg", -3, -3.7, "-3.7", false},
        {"big", std::numeric_limits<qint64>::max(), 1e30, "1e+30", false},
        {"text", 12, 12, " 12abc", false},
        {"bad", 0, 0, "abc", false},
        {"dec", 3, 3.5, "3.5km", false},
        {"exp", -2, -250, "-2.5e2x", false},
        {"t", 1, 1, "1", false},
        {"f", 0, 0, "0", false},
        {"nil", 0, 0, QString(), true},
        {"missing", 0, 0, QString(), true},
        {"price", 12, 12.5, "12.5", false},
        {"whole", 20, 20, "20", false},
        {"tiny", 0, 0.1, "0.1", false},
        {"obj", 0, 0, QString(), false},
        {"arr", 0, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QJsonValue value = Json::at(reply, c.key);
        // text writes numbers in their shortest form, so 1e30 reads as "1e+30".
        EXPECT_EQ(Json::integer(value), c.integer);
        EXPECT_DOUBLE_EQ(Json::real(value), c.real);
        EXPECT_EQ(Json::text(value), c.text);
        // text gives a null string for null, missing, object and array values, but only null and
        // missing count as isNull.
        EXPECT_EQ(Json::text(value).isNull(), c.text.isNull());
        EXPECT_EQ(Json::isNull(value), c.isNull);
    }

    EXPECT_EQ(Json::text(Json::at(reply, "obj", "token")), "T");
    EXPECT_EQ(Json::integer(Json::at(reply, "obj", "list", 0, "id")), 7);
    // Paths through the wrong type, past the end or from null are missing.
    EXPECT_TRUE(Json::isNull(Json::at(reply, "obj", "list", 1, "id")));
    EXPECT_TRUE(Json::isNull(Json::at(reply, "obj", "list", -1)));
    EXPECT_TRUE(Json::isNull(Json::at(reply, "status", "x")));
    EXPECT_TRUE(Json::isNull(Json::at(reply, "arr", "0")));
    EXPECT_TRUE(Json::isNull(Json::at(QJsonValue(QJsonValue::Null), "data", "token")));
    // A key looked up in an array is missing too.
    EXPECT_TRUE(Json::isNull(Json::at(QJsonValue(QJsonArray{1}), "code")));

    EXPECT_EQ(Json::object(Json::at(reply, "obj")).value("token").toString(), "T");
    // object and array give empty containers for a value of the other kind, or for null.
    EXPECT_TRUE(Json::object(Json::at(reply, "arr")).isEmpty());
    EXPECT_EQ(Json::array(Json::at(reply, "arr")).size(), 2);
    EXPECT_TRUE(Json::array(Json::at(reply, "obj")).isEmpty());
    EXPECT_TRUE(Json::array(Json::at(reply, "nil")).isEmpty());
}
