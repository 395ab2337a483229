// Writes whose answer is lost: asked again with the same key, on the
// scheduler's clock, until the shop answers or the tries run out; only an
// unanswered try that may have reached the shop makes the outcome unknown.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "core/network/UploadHelper.h"

#include <QJsonObject>
#include <QPointer>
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
