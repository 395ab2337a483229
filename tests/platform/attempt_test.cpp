// The one way the app waits for an answer and asks again: deadlines from
// when a request goes out, back-offs on the scheduler's clock, nothing after
// the context is gone, and only the other side's readable word counts.
#include "support/BendingProxy.h"
#include "support/EndlessServer.h"
#include "support/TestSupport.h"

#include "platform/Attempt.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::AppTest;
using testsupport::waitUntil;
using Shape = BendingProxy::Shape;

namespace {

// A port held by a socket that never listens: a try to it is refused, and
// no other test's server can take the port meanwhile.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

class AttemptTest : public AppTest {
protected:
    // Moves the clock in small steps, letting the answers in between.
    void pass(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.25) {
            waitUntil([] { return false; }, 5);
            clock().advance(0.25);
        }
    }

    QNetworkAccessManager network;
};

} // namespace

TEST_F(AttemptTest, AsksAgainOnlyWhileTheAnswerIsLost)
{
    const RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const quint16 refused = refusing.port();
    struct Case {
        const char* name;
        QList<std::optional<Shape>> tries; // what each try meets; none: a closed port
        QList<double> sentAt;              // on the scheduler's clock, give or take a step
        Attempt::Outcome outcome;
        bool responded;                    // the last try's
    };
    using O = Attempt::Outcome;
    const QList<Case> cases = {
        {"answered at once", {Shape::Whole}, {0}, O::Answered, true},
        // A status line and then nothing reads as an empty 200: no answer.
        // (Qt itself sends such a request again a few times within a try.)
        {"cut after its status line", QList<std::optional<Shape>>(12, Shape::CutAfterStatusLine), {0, 2, 8},
         O::Unknown, false},
        {"cut mid-body", {Shape::CutMidBody, Shape::Whole}, {0, 2}, O::Answered, true},
        {"a page, not JSON", {Shape::NotJson, Shape::TruncatedJson, Shape::Whole}, {0, 2, 8}, O::Answered, true},
        {"502 from something in between", {Shape::BadGateway, Shape::Unavailable, Shape::Whole}, {0, 2, 8},
         O::Answered, true},
        {"504 every time", {Shape::GatewayTimeout, Shape::GatewayTimeout, Shape::GatewayTimeout}, {0, 2, 8},
         O::Unknown, true},
        // No answer within the deadline, 15 s after it went out.
        {"no answer, then one", {Shape::Silent, Shape::Whole}, {0, 17}, O::Answered, true},
        {"refused: reached nobody", {std::nullopt}, {0}, O::NotSent, false},
        // Once a try may have reached it, a refusal is a lost answer too: the
        // other side may be starting again.
        {"refused after a lost one", {Shape::CutMidBody, std::nullopt, std::nullopt}, {0, 2, 8}, O::Unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BendingProxy proxy;
        QList<Shape> shapes;
        for (const auto& shape : c.tries)
            if (shape)
                shapes << *shape;
        proxy.bend("/try", shapes);
        const double start = clock().now();
        QList<double> sentAt;
        std::optional<O> outcome;
        AttemptResult last;
        Attempt::Policy policy;
        policy.limits.deadlineSeconds = 15;
        policy.backOff = {2, 6};
        policy.readable = &Attempt::isJsonAnswer;
        Attempt::run(
            &network, policy,
            [&] {
                const auto& shape = c.tries.value(sentAt.size());
                sentAt << clock().now() - start;
                const QUrl url = shape ? QUrl(proxy.baseUrl() + "try")
                                       : QUrl(QStringLiteral("http://127.0.0.1:%1/try").arg(refused));
                return network.get(QNetworkRequest(url));
            },
            [&](O result, const AttemptResult& answer) {
                outcome = result;
                last = answer;
            });
        for (int i = 0; i < 200 && !outcome; ++i)
            pass(0.25);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);
        // Answers come between steps of a quarter second.
        ASSERT_EQ(sentAt.size(), c.sentAt.size());
        for (int i = 0; i < sentAt.size(); ++i)
            EXPECT_NEAR(sentAt.at(i), c.sentAt.at(i), 0.5) << "try " << i + 1;
        EXPECT_EQ(last.responded, c.responded);
        EXPECT_EQ(last.reachedNobody(), !c.tries.value(sentAt.size() - 1).has_value());
    }
}

// The deadline of a try runs from when it goes out: one that waited to go
// out (here, behind a clock that moved before it could) keeps its whole
// deadline once sent; a trickle does not keep it alive past it.
TEST_F(AttemptTest, TheDeadlineIsForTheWholeAnswerFromSending)
{
    EndlessServer trickle({"application/json", "{\"a\":\"", 1, 20, -1});
    std::optional<AttemptResult> result;
    Attempt::watch(network.get(QNetworkRequest(QUrl(trickle.url("x")))), {15, Attempt::kMaxAnswerBytes}, &network,
                   [&](const AttemptResult& r) { result = r; });
    clock().advance(10); // nothing has gone out yet
    ASSERT_TRUE(waitUntil([&] { return trickle.bytesSent() > 3; }));
    clock().advance(14.5);
    const qint64 sent = trickle.bytesSent();
    waitUntil([&] { return trickle.bytesSent() > sent + 2; });
    EXPECT_FALSE(result.has_value()) << "given up 15 s after it was queued, not after it went out";
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->timedOut);
    EXPECT_FALSE(result->responded);
    EXPECT_FALSE(result->reachedNobody());
    EXPECT_TRUE(waitUntil([&] { return trickle.openAnswers() == 0; }));
}

TEST_F(AttemptTest, AnAnswerPastItsCapIsGivenUp)
{
    EndlessServer flood({"application/json", "{\"a\":\"", 256 * 1024, 1, -1});
    std::optional<AttemptResult> result;
    Attempt::watch(network.get(QNetworkRequest(QUrl(flood.url("x")))), {15, 1024 * 1024}, &network,
                   [&](const AttemptResult& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->tooLarge);
    EXPECT_FALSE(result->responded);
    EXPECT_LT(flood.bytesSent(), 4 * 1024 * 1024);
}

// Nothing runs once the context is gone: neither the back-off's next try
// nor the answer of the try under way.
TEST_F(AttemptTest, NothingRunsOnceTheContextIsGone)
{
    struct Case {
        const char* name;
        Shape first;
        double goneAfter; // seconds after the first try went out
    };
    for (const Case& c : {Case{"during the back-off", Shape::CutMidBody, 1}, Case{"while a try is out", Shape::Silent, 1}}) {
        SCOPED_TRACE(c.name);
        BendingProxy proxy;
        proxy.bend("/try", {c.first});
        auto* context = new QObject;
        int tries = 0;
        bool done = false;
        Attempt::Policy policy;
        policy.limits.deadlineSeconds = 15;
        policy.backOff = {2, 6};
        Attempt::run(
            context, policy,
            [&] {
                ++tries;
                return network.get(QNetworkRequest(QUrl(proxy.baseUrl() + "try")));
            },
            [&](Attempt::Outcome, const AttemptResult&) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return proxy.requests() == 1; }));
        pass(c.goneAfter);
        delete context;
        pass(30);
        EXPECT_EQ(tries, 1);
        EXPECT_FALSE(done);
    }
}
