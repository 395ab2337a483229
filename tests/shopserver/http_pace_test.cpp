// Clients that send a request a little at a time, never idle long enough for
// the idle time-out: the server shuts them once they fall behind their pace,
// and others are answered meanwhile. The deadlines are shortened here.
#include "support/TestSupport.h"

#include "HttpServer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <memory>

using shopserver::HttpServer;
using shopserver::Reply;
using shopserver::Request;
using shopserver::Responder;

namespace {

using namespace std::chrono_literals;

const QByteArray kPost = "POST /feedback HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";

// A client sending `start`, then `piece` every `every` ms.
struct Dripper {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray piece;
    int every = 100;
    QElapsedTimer sinceLast;
    QByteArray answer;

    void drip()
    {
        answer += socket->readAll();
        if (socket->state() == QAbstractSocket::ConnectedState && sinceLast.elapsed() >= every) {
            socket->write(piece);
            sinceLast.restart();
        }
    }
    bool closed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
};

class HttpPaceTest : public ::testing::Test {
protected:
    void start(const HttpServer::Pace& pace)
    {
        server.setPace(pace);
        server.setHandler([](Request request, Responder responder) {
            responder.send(Reply::raw("took " + QByteArray::number(request.body.size()), "text/plain"));
        });
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)) << server.errorString().toStdString();
    }

    Dripper dripper(const QByteArray& start, const QByteArray& piece, int every = 100)
    {
        Dripper d;
        d.piece = piece;
        d.every = every;
        d.socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        EXPECT_TRUE(d.socket->waitForConnected(3000));
        d.socket->write(start);
        d.sinceLast.start();
        return d;
    }

    // The first answer's status line to a whole request on a connection of its own.
    QByteArray ask(const QByteArray& bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!socket.waitForConnected(3000))
            return {};
        socket.write(bytes);
        QByteArray answer;
        testsupport::waitUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        return answer.left(answer.indexOf("\r\n"));
    }

    HttpServer server;
};

HttpServer::Pace shortPace()
{
    HttpServer::Pace pace;
    pace.head = 600ms;
    pace.bodyGrace = 600ms;
    pace.bodyBytesPerSecond = 1000;
    pace.crowdedGrace = 200ms;
    return pace;
}

TEST_F(HttpPaceTest, ShutsARequestThatTricklesPastItsPace)
{
    start(shortPace());
    struct Case {
        const char* name;
        QByteArray start;
        QByteArray piece; // every 100 ms: well within the idle time-out
    };
    const QList<Case> cases = {
        {"a head a byte at a time", "GET /home HTTP/1.1\r\nHost: x\r\nX-Note: ", "a"},
        {"a request line a byte at a time", "GET /ho", "m"},
        {"a body a byte at a time", kPost + "Content-Length: 5000\r\n\r\nc=", "x"},
        // 10 bytes each 100 ms: 100 B/s against the 1,000 asked for.
        {"a body under the rate", kPost + "Content-Length: 5000\r\n\r\nc=", QByteArray(10, 'x')},
        {"one-byte chunks", kPost + "Transfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        Dripper d = dripper(c.start, c.piece);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            d.drip();
            return d.closed();
        }));
        EXPECT_GE(timer.elapsed(), 500);
        EXPECT_FALSE(d.answer.contains("took")) << d.answer.toStdString();
    }
    EXPECT_TRUE(ask("GET /home HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
}

TEST_F(HttpPaceTest, TakesARequestThatKeepsItsPace)
{
    start(shortPace());
    // 2,000 B/s, slower than the grace alone would allow for 2,000 bytes.
    Dripper d = dripper(kPost + "Content-Length: 2000\r\nConnection: close\r\n\r\n", QByteArray(200, 'x'));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        d.drip();
        return d.answer.contains("took 2000") || d.closed();
    }));
    EXPECT_TRUE(d.answer.startsWith("HTTP/1.1 200")) << d.answer.toStdString();

    // A kept connection waits the idle time-out for its next head, not the head's time.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(kept.waitForConnected(3000));
    kept.write("GET /one HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (answer += kept.readAll()).contains("took 0"); }));
    testsupport::waitUntil([] { return false; }, 1000);
    EXPECT_EQ(kept.state(), QAbstractSocket::ConnectedState);
    kept.write("GET /two HTTP/1.1\r\nHost: x\r\n\r\n");
    answer.clear();
    EXPECT_TRUE(testsupport::waitUntil([&] { return (answer += kept.readAll()).contains("took 0"); }));
}

TEST_F(HttpPaceTest, ShutsTricklersSoonerWhileConnectionsRunShort)
{
    HttpServer::Pace pace = shortPace();
    pace.head = 60s; // only crowding shuts them here
    pace.connections = 8;
    start(pace);
    std::vector<Dripper> drippers;
    for (int i = 0; i < 8; ++i)
        drippers.push_back(dripper("GET /home HTTP/1.1\r\nHost: x\r\nX-Note: ", "a"));
    QElapsedTimer timer;
    timer.start();
    // Queued behind them for a slot, it is taken once they are shut.
    EXPECT_TRUE(ask("GET /home HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
    EXPECT_LT(timer.elapsed(), 3000);
    // Those due while the slots ran out are shut; once slots are free
    // again, the rest keep the usual deadlines (which of them were due
    // depends on how fast they connected).
    EXPECT_TRUE(testsupport::waitUntil([&] {
        bool any = false;
        for (Dripper& d : drippers) {
            d.drip();
            any = any || d.closed();
        }
        return any;
    }));
}

} // namespace
