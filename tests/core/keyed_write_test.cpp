// Writes whose answer is lost: asked again with the same key, on the
// scheduler's clock, until the shop answers or the tries run out; only an
// unanswered try that may have reached the shop makes the outcome unknown.
#include "support/BendingProxy.h"
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "core/network/UploadHelper.h"
#include "core/session/LoginHelper.h"
#include "core/entity/UserEntityPart.h"
#include "platform/Config.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <functional>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

const QString kFeedback = QStringLiteral("feedback/add_feedback");
const QString kFeedbackPath = QStringLiteral("plugins/appapi/index.php?app=feedback&act=add_feedback");
const QString kUnknown = QString::fromUtf8(kUnknownOutcomeTip);

struct Outcome {
    QString end; // "success", "fail" or "unknown"
    QString msg;
    QStringList tips;
};

class KeyedWriteTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
        ASSERT_TRUE(testsupport::startShopServer(server));
        server.demo().setConsole([](const QString&) {});
    }

    void send(bool viaPost, Outcome& outcome, const QString& key)
    {
        auto done = [this, &outcome](const QString& end, const QString& msg = {}) {
            outcome.end = end;
            outcome.msg = msg;
            outcome.tips = Helper::visibleTips(window);
        };
        const QVariantMap parameters{{QStringLiteral("content"), QStringLiteral("门口的台阶太滑")}};
        auto success = [done](const NetReply& reply) { done("success", Json::text(Json::at(reply, "msg"))); };
        auto fail = [done](const NetError&) { done("fail"); };
        auto unknown = [done] { done("unknown"); };
        if (viaPost)
            NetRequest::getInstance().postJsonWithUrl(kFeedbackPath, parameters, key, nullptr, success, fail, unknown);
        else
            NetRequest::getInstance().getJsonWithUrl(kFeedbackPath, parameters, key, nullptr, success, fail, unknown);
    }

    // Moves the clock in small steps, letting the answers in between.
    void pass(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.5) {
            clock().advance(0.5);
            waitUntil([] { return false; }, 5);
        }
    }

    int feedbacks() { return int(server.demo().table(QStringLiteral("feedbacks")).size()); }

    QPointer<QWidget> window;
    ShopServer server;
};

} // namespace

TEST_F(KeyedWriteTest, ALostAnswerIsAskedForAgainWithTheSameKey)
{
    struct Case {
        const char* name;
        bool viaPost;
        std::function<void(ShopServer&)> pause; // before the write
        int tries;                              // that reach the shop
        QString end;
        QStringList tips; // the gateway's, when its callback runs
        int kept;         // feedbacks the shop keeps
    };
    const QList<Case> cases = {
        // Done, but its answer held past the time-out: the second try is
        // answered as the first, and nothing is done twice.
        {"answer lost once (POST)", true, [](ShopServer& s) { s.holdDemoAnswers(kFeedback, 1); }, 2, "success", {}, 1},
        {"answer lost once (GET)", false, [](ShopServer& s) { s.holdDemoAnswers(kFeedback, 1); }, 2, "success", {}, 1},
        {"connection dropped once", true, [](ShopServer& s) { s.scriptOnce(kFeedback, Reply::closed()); }, 2, "success",
         {}, 1},
        {"the shop busy with the first try", true,
         [](ShopServer& s) { s.scriptOnce(kFeedback, Reply::json(QJsonObject{{"status", 0}}, 409)); }, 2, "success",
         {}, 1},
        // Every answer lost: the member is told the outcome is not known.
        {"every answer lost", true, [](ShopServer& s) { s.holdDemoAnswers(kFeedback, net::RepeatedWrite::kTries); },
         net::RepeatedWrite::kTries, "unknown", {kUnknown}, 1},
        // Refused at the door: nothing reached the shop, so it failed.
        {"shop stopped", true, [](ShopServer& s) { s.stop(); }, 0, "fail", {"网络不给力,请开启您的网络"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = server.port();
        const int before = feedbacks();
        server.clearRequests();
        c.pause(server);
        Outcome outcome;
        const QString key = QStringLiteral("key-%1").arg(c.name);
        send(c.viaPost, outcome, key);
        // Past every time-out and pause, in steps that let answers in.
        for (int i = 0; i < 400 && outcome.end.isEmpty(); ++i)
            pass(0.5);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.tips, c.tips);
        EXPECT_EQ(server.requestCount(kFeedback), c.tries);
        QStringList keys;
        for (const shopserver::Request& request : server.requestsFor(kFeedback))
            keys << request.param(QStringLiteral("request_key"));
        EXPECT_EQ(keys, QStringList(c.tries, key));
        EXPECT_EQ(feedbacks(), before + c.kept);

        server.releaseAll();
        server.holdDemoAnswers(kFeedback, 0);
        if (!server.isListening())
            ASSERT_TRUE(server.start(port));
        server.clearScripts();
        pass(3);
        // Next case, next action.
        server.demo().setTable(QStringLiteral("feedbacks"), {});
    }
}

// Anything that is not the shop's readable word on a write is a lost
// answer: the write went through, then its answer was cut, came back as a
// page or half a body, was given up past its cap, or came from something in
// between. The app asks again with the same key, is told what the shop did
// the first time, and never says the write failed.
TEST_F(KeyedWriteTest, ACutOrUnreadableAnswerIsALostAnswer)
{
    using Shape = BendingProxy::Shape;
    BendingProxy proxy(server.port());
    const QString shopBase = Config::instance().apiBase();
    Config::instance().setApiBase(proxy.baseUrl());
    QString userId;
    QString token;
    // A reset password ends the member's sessions: he logs in again.
    auto logIn = [&] {
        bool loggedIn = false;
        LoginHelper::loginWithUserName(testsupport::kDemoUser, testsupport::kDemoPassword, nullptr,
                                       [&] { loggedIn = true; }, {});
        waitUntil([&] { return loggedIn; });
        pass(5);
        userId = UserEntityPart::getInstance().getUserId();
        token = UserEntityPart::getInstance().getUserIdentity();
        return loggedIn;
    };
    ASSERT_TRUE(logIn());
    qint64 hours = 0;
    server.demo().setClock([] { return QDateTime::currentMSecsSinceEpoch(); },
                           [&] { return hours * 3'600'000 + qint64(clock().now() * 1000); });

    // What the shop answered, per route, before the proxy bent it.
    QHash<QString, QList<QByteArray>> answered;
    server.setDemoReplyFilter([&](const shopserver::Request& request, Reply& reply) {
        answered[request.routeKey] << reply.body;
    });
    auto favourite = [&] {
        for (const QJsonValue& row : server.demo().table(QStringLiteral("collects")))
            if (shopserver::DemoShop::text(row["user_id"]) == userId)
                return shopserver::DemoShop::text(row["item_id"]);
        return QString();
    };
    QByteArray png;
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    int phone = 0;
    // An order of the member at store 51, in the given state: its id, the
    // next one the shop would give.
    auto addOrder = [&](int status) {
        QJsonArray rows = server.demo().table(QStringLiteral("orders"));
        qint64 last = 0;
        for (const QJsonValue& row : rows)
            last = std::max(last, Json::integer(row["order_id"]));
        const QString id = QString::number(last + 1);
        rows.append(QJsonObject{{"order_id", id}, {"order_sn", "20240105" + id}, {"user_id", userId},
                                {"store_id", "51"}, {"seller_id", "51"}, {"seller_name", QStringLiteral("粤香茶餐厅")},
                                {"store_name", QStringLiteral("粤香茶餐厅")}, {"pay_amount", "85.00"},
                                {"goods_amount", "100.00"}, {"order_amount", "85.00"}, {"status", status},
                                {"evaluation_status", "0"},
                                {"add_time", QString::number(QDateTime::currentSecsSinceEpoch())}});
        server.demo().setTable(QStringLiteral("orders"), rows);
        return id;
    };

    // A write as its screen sends it; `send` calls back with the outcome.
    struct Write {
        const char* name;
        QString route;
        QByteArray match; // of its URL
        int done;         // the "status" of the shop's answer when done
        std::function<void(const QString& key, NetSuccess, NetFailure, NetUnknown)> send;
    };
    const QList<Write> writes = {
        {"提交订单", "order/sub_order", "act=sub_order", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             const QVariantMap order{{"store_id", "51"}, {"goods_amount", "100.00"}, {"norebate", "0.00"},
                                     {"discount", "15.00"}, {"order_amount", "85.00"}, {"dod", "8.67"},
                                     {"coupons", ""}, {"pay_amount", "85.00"}, {"order_from", "5"},
                                     {"user_id", userId}, {"subtime", key}};
             NetRequest::getInstance().postJsonWithUrl("plugins/appapi/index.php?app=order&act=sub_order", order,
                                                       key, nullptr, ok, fail, unknown);
         }},
        {"取消订单", "order/cancel_order", "act=cancel_order", 0,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             NetRequest::getInstance().getJsonWithUrl("plugins/appapi/index.php?app=order&act=cancel_order",
                                                      {{"order_id", "20240105" + addOrder(11)}, {"user_id", userId}},
                                                      key, nullptr, ok, fail, unknown);
         }},
        {"评价 提交", "member/add_comment", "act=add_comment&", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             NetRequest::getInstance().postJsonWithUrl(
                 "plugins/appapi/index.php?app=member&act=add_comment&token=" + token,
                 {{"order_id", addOrder(20)}, {"mark_all", "4"}, {"store_id", "51"}, {"comment", "味道不错"},
                  {"file_ids", ""}},
                 key, nullptr, ok, fail, unknown);
         }},
        {"意见反馈", "feedback/add_feedback", "act=add_feedback", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             NetRequest::getInstance().getJsonWithUrl(kFeedbackPath, {{"content", "门口的台阶太滑 " + key}}, key,
                                                      nullptr, ok, fail, unknown);
         }},
        {"编辑资料", "member/profile", "act=profile", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             NetRequest::getInstance().postJsonWithUrl("plugins/appapi/index.php?app=member&act=profile",
                                                       {{"address", "深南大道" + key.left(6)}}, key, nullptr, ok,
                                                       fail, unknown);
         }},
        {"我的收藏 删除", "member/del_collect", "act=del_collect", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             NetRequest::getInstance().getJsonWithUrl("plugins/appapi/index.php?app=member&act=del_collect",
                                                      {{"item_id", favourite()}, {"item_type", "store"}}, key,
                                                      nullptr, ok, fail, unknown);
         }},
        {"评价的照片", "member/add_comment_image", "act=add_comment_image", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             UploadHelper::uploadMulti("comment_file", "tmp.png", "image/png", png,
                                       {{"token", token}, {"store_id", "51"}, {"is_file", "1"}}, key, nullptr, ok,
                                       fail, unknown);
         }},
        {"完善邮箱", "home/bind_mobile_email", "act=bind_mobile_email", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             const QString email = QStringLiteral("li.hua%1@example.com").arg(++phone);
             const QString code = server.demo().issueCode(email, QStringLiteral("type-3"));
             NetRequest::getInstance().getJsonWithUrl(
                 "plugins/appapi/index.php?app=home&act=bind_mobile_email",
                 {{"user_name", email}, {"verify_code", code}, {"mis_user_id", userId}, {"type", "2"},
                  {"isform", "3"}},
                 key, nullptr, ok, fail, unknown);
         }},
        {"注册", "member/register", "act=register", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             const QString number = QStringLiteral("136001%1").arg(37000 + ++phone);
             const QString code = server.demo().issueCode(number, QStringLiteral("register"));
             NetRequest::getInstance().getJsonWithUrl(
                 "plugins/appapi/index.php?app=member&act=register",
                 {{"user_name", number}, {"password", NetRequest::MD5("secret1")}, {"valid_code", code},
                  {"isfrom", "5"}, {"share_man", ""}, {"token", ""}},
                 key, nullptr, ok, fail, unknown);
         }},
        {"找回密码", "member/update_password", "act=update_password", 1,
         [&](const QString& key, NetSuccess ok, NetFailure fail, NetUnknown unknown) {
             const QString code = server.demo().issueCode(testsupport::kDemoUser, QStringLiteral("password"));
             NetRequest::getInstance().postJsonWithUrl(
                 "plugins/appapi/index.php?app=member&act=update_password&isfrom=5",
                 {{"tel", testsupport::kDemoUser}, {"verify", code}, {"new_password", NetRequest::MD5("123456")}},
                 key, nullptr, ok, fail, unknown);
         }},
    };
    const QList<QPair<const char*, Shape>> shapes = {
        {"cut after its status line", Shape::CutAfterStatusLine},
        {"cut mid-body", Shape::CutMidBody},
        {"a page, not JSON", Shape::NotJson},
        {"JSON cut short", Shape::TruncatedJson},
        {"502", Shape::BadGateway},
        {"503", Shape::Unavailable},
        {"504", Shape::GatewayTimeout},
        {"past the cap", Shape::Oversized},
    };
    const QStringList failures{"网络不给力,请开启您的网络", "请求超时。", "未能读取数据，因为它的格式不正确。"};
    auto run = [&](const Write& w, const QList<Shape>& bent, Outcome& outcome, QString& key) {
        server.clearRequests();
        answered.clear();
        // The shop takes a few feedbacks an hour from a member: an hour
        // passes between writes.
        hours += 1;
        proxy.bend(w.match, bent);
        key = WriteKey::make();
        auto done = [this, &outcome](const QString& end, const QString& msg = {}) {
            outcome.end = end;
            outcome.msg = msg;
            outcome.tips = Helper::visibleTips(window);
        };
        w.send(
            key, [done](const NetReply& reply) { done("success", QString::fromUtf8(QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact))); },
            [done](const NetError&) { done("fail"); }, [done] { done("unknown"); });
        for (int i = 0; i < 200 && outcome.end.isEmpty(); ++i)
            pass(0.5);
    };
    for (const auto& [shapeName, shape] : shapes) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(w.name) + ", " + shapeName + " once");
            Outcome outcome;
            QString key;
            run(w, {shape}, outcome, key);
            EXPECT_EQ(outcome.end, "success");
            for (const QString& failure : failures)
                EXPECT_FALSE(outcome.tips.contains(failure)) << outcome.tips.join(' ').toStdString();
            EXPECT_EQ(server.requestCount(w.route), 2);
            QStringList keys;
            for (const shopserver::Request& request : server.requestsFor(w.route))
                keys << request.param(QStringLiteral("request_key"));
            EXPECT_EQ(keys, QStringList(2, key)) << "the key survives to the next try";
            // The shop did it and, asked again, gave the first answer back
            // rather than doing it again.
            const QList<QByteArray> bodies = answered.value(w.route);
            ASSERT_EQ(bodies.size(), 2);
            EXPECT_EQ(bodies.at(1), bodies.at(0));
            const QJsonObject first = QJsonDocument::fromJson(bodies.at(0)).object();
            EXPECT_EQ(Json::integer(first["status"]), w.done) << bodies.at(0).toStdString();
            EXPECT_EQ(outcome.msg, QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact)));
            pass(5);
            if (w.route == "member/update_password")
                ASSERT_TRUE(logIn());
        }
        // Bent every time: not known, never failed.
        const Write& w = *std::find_if(writes.begin(), writes.end(),
                                       [](const Write& write) { return write.route == kFeedback; });
        SCOPED_TRACE(std::string(w.name) + ", " + shapeName + " every time");
        const int before = feedbacks();
        Outcome outcome;
        QString key;
        // Qt itself sends a request whose head was cut again, a few times
        // within one try: enough of them bent for every one.
        run(w, QList<Shape>(4 * net::RepeatedWrite::kTries, shape), outcome, key);
        proxy.clear();
        EXPECT_EQ(outcome.end, "unknown");
        EXPECT_EQ(outcome.tips, QStringList{kUnknown});
        EXPECT_GE(server.requestCount(w.route), net::RepeatedWrite::kTries);
        EXPECT_EQ(feedbacks(), before + 1);
        pass(5);
    }
    server.setDemoReplyFilter({});
    server.demo().setClock({}, {});
    Config::instance().setApiBase(shopBase);
}

// A key is one action: while the answer is unknown the same values ask with
// the same key; an answer, or other values, start a new one.
TEST(WriteKeyTest, OneKeyPerActionUntilItsOutcomeIsKnown)
{
    WriteKey key;
    const QVariantMap a{{"content", "a"}};
    const QVariantMap b{{"content", "b"}};
    const QString first = key.keyFor(a);
    EXPECT_EQ(first.size(), 32);
    EXPECT_TRUE(key.pendingFor(a));
    EXPECT_EQ(key.keyFor(a), first);
    const QString other = key.keyFor(b);
    EXPECT_NE(other, first);
    key.settle();
    EXPECT_FALSE(key.pendingFor(b));
    EXPECT_NE(key.keyFor(b), other);
}
