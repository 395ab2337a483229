// The shop server's HTTP layer as a raw client meets it: heads that two
// servers could frame two ways, heads past the limit, and pipelining.
#include "support/TestSupport.h"

#include "HttpServer.h"
#include "ShopServer.h"

#include <QJsonObject>
#include <QTcpSocket>

using shopserver::HttpServer;
using shopserver::Reply;
using shopserver::ShopServer;

namespace {

struct Exchanged {
    QByteArray answer;
    bool closed = false;
    int status() const { return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0; }
};

class HttpWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        for (const QString key : {"feedback/add", "/hidden", "/first", "/second", "/third"})
            server.script(key, Reply::json(QJsonObject{{"key", key}}));
    }

    // What the server answers to `bytes` until it closes, or for 5 s.
    Exchanged exchange(const QByteArray& bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(socket.waitForConnected(3000));
        socket.write(bytes);
        Exchanged result;
        result.closed = testsupport::waitUntil([&] {
            result.answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
        result.answer += socket.readAll();
        return result;
    }

    ShopServer server;
};

const QByteArray kPost = "POST /plugins/appapi/index.php?app=feedback&act=add HTTP/1.1\r\nHost: x\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\n";
// After a chunked body's end, a request of its own; inside a body of this
// length for a server that goes by Content-Length.
const QByteArray kChunkedThenHidden = "0\r\n\r\nGET /hidden HTTP/1.1\r\nHost: x\r\n\r\n";
const QByteArray kHiddenLength = QByteArray::number(kChunkedThenHidden.size());

// Text with NULs in it, whole.
template <qsizetype N>
QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray headOf(qsizetype bytes)
{
    QByteArray head = "GET /first HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; head.size() + 100 <= bytes; ++i)
        head += "X-Pad-" + QByteArray::number(i).rightJustified(4, '0') + ": " + QByteArray(86, 'p') + "\r\n";
    return head + "\r\n";
}

TEST_F(HttpWireTest, RefusesHeadsThatCouldBeFramedTwoWaysAndClosesTheConnection)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> statuses; // any of them
    };
    const QList<Case> cases = {
        {"two different lengths",
         kPost + "Content-Length: 3\r\nContent-Length: " + kHiddenLength + "\r\n\r\na=1" + kChunkedThenHidden, {400}},
        {"a length beside a chunked coding",
         kPost + "Content-Length: " + kHiddenLength + "\r\nTransfer-Encoding: chunked\r\n\r\n" + kChunkedThenHidden, {400}},
        {"a blank before the colon",
         kPost + "Transfer-Encoding : chunked\r\nContent-Length: " + kHiddenLength + "\r\n\r\n" + kChunkedThenHidden, {400}},
        {"a CR in a name",
         kPost + "Transfer-Encoding\r: chunked\r\nContent-Length: " + kHiddenLength + "\r\n\r\n" + kChunkedThenHidden, {400}},
        {"a NUL in a value",
         kPost + bytesOf("Transfer-Encoding: chunked\0\r\nContent-Length: ") + kHiddenLength + "\r\n\r\n"
             + kChunkedThenHidden, {400}},
        {"a NUL inside a value",
         kPost + bytesOf("X-Note: a\0b\r\nContent-Length: 3\r\n\r\na=1"), {400}},
        {"a signed length", kPost + "Content-Length: +3\r\n\r\na=1GET /hidden HTTP/1.1\r\nHost: x\r\n\r\n", {400}},
        {"a coding other than chunked alone",
         kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n" + kChunkedThenHidden, {400}},
        // RFC 9112 lets a server refuse a folded line rather than unfold it.
        {"a folded line", kPost + "X-Note: a\r\n b\r\nContent-Length: 3\r\n\r\na=1", {400}},
        {"a method that is not a token", "G@T /hidden HTTP/1.1\r\nHost: x\r\n\r\n", {400}},
        // RFC 9112: one Host, a valid one; a server in front may route by the other.
        {"two different Hosts", "GET /hidden HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", {400}},
        {"the same Host twice", "GET /hidden HTTP/1.1\r\nHost: x\r\nHost: x\r\n\r\n", {400}},
        {"a Host with a space", "GET /hidden HTTP/1.1\r\nHost: x y\r\n\r\n", {400}},
        {"a Host with a path", "GET /hidden HTTP/1.1\r\nHost: x/y\r\n\r\n", {400}},
        {"a head a little over the limit", headOf(HttpServer::maxHeaderBytes + 1024), {431, 413}},
        {"a head of 100 KB", headOf(100 * 1024), {431, 413}},
        {"a chunk size past 2^64",
         kPost + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n10000000000000001\r\nx", {400, 413}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchanged e = exchange(c.bytes);
        EXPECT_TRUE(c.statuses.contains(e.status())) << e.answer.left(60).toStdString();
        EXPECT_TRUE(e.closed);
        EXPECT_EQ(server.requestCount(), 0);
    }

    // The same requests framed one way only are taken.
    EXPECT_EQ(exchange(kPost + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\r\na=1\r\n0\r\n\r\n").status(), 200);
    EXPECT_EQ(exchange(headOf(HttpServer::maxHeaderBytes - 1024).replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n"))
                  .status(),
              200);
    for (const QByteArray host : {"127.0.0.1:8080", "[::1]:80", "shop.example", ""})
        EXPECT_EQ(exchange("GET /first HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n").status(), 200)
            << host.toStdString();
    EXPECT_EQ(server.requestCount(), 6);
}

TEST_F(HttpWireTest, AnswersPipelinedRequestsInOrderOneAtATime)
{
    server.script("/first", Reply::json(QJsonObject{{"key", "/first"}}).held());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET /first HTTP/1.1\r\nHost: x\r\n\r\n"
                 "HEAD /second HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /third HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount("/first") == 1; }));
    // Another client is served meanwhile; the held request holds back the
    // ones behind it on its own connection.
    EXPECT_EQ(exchange("GET /hidden HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status(), 200);
    EXPECT_EQ(server.requestCount("/second"), 0);

    ASSERT_TRUE(server.release("/first"));
    QByteArray answer;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    answer += socket.readAll();
    const qsizetype first = answer.indexOf("{\"key\":\"/first\"}");
    const qsizetype second = answer.indexOf("HTTP/1.1 200", first);
    const qsizetype third = answer.indexOf("{\"key\":\"/third\"}", second);
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    // No body after HEAD: the answer to it runs straight into the next one.
    EXPECT_EQ(answer.count("{\"key\":\"/second\"}"), 0);
    const QList<shopserver::Request>& log = server.requests();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2].method, "HEAD");
    EXPECT_EQ(log[3].target, "/third");
}

} // namespace
