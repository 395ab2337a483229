// What one request, or many at once, may make the shop server hold.
#include "shopserver/ShopClient.h"

#include "HttpServer.h"
#include "ShopServer.h"

#include <QTcpSocket>
#include <memory>

using shopserver::HttpServer;
using shopserver::Reply;
using shopserver::Request;
using shopserver::ShopServer;

namespace {

class ShopServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        server.script("feedback/add", Reply::json(QJsonObject{{"status", 1}}));
    }

    QString url() const { return server.url("plugins/appapi/index.php?app=feedback&act=add"); }

    // A socket that has sent `bytes`.
    std::unique_ptr<QTcpSocket> send(const QByteArray& bytes)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(socket->waitForConnected(3000));
        socket->write(bytes);
        testsupport::waitUntil([&] { return socket->bytesToWrite() == 0; });
        return socket;
    }

    static QByteArray head(qsizetype contentLength)
    {
        return "POST /plugins/appapi/index.php?app=feedback&act=add HTTP/1.1\r\nHost: x\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               + QByteArray::number(contentLength) + "\r\n\r\n";
    }

    static QByteArray answerOf(QTcpSocket& socket)
    {
        QByteArray answer;
        testsupport::waitUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        });
        return answer;
    }

    ShopServer server;
    ShopClient client;
};

// Each part with about headerBytes of headers, at most that many.
QByteArray multipart(int parts, qsizetype headerBytes)
{
    QByteArray body;
    for (int i = 0; i < parts; ++i) {
        body += "--YY\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(i) + "\"\r\n";
        const QByteArray line = "X-Note: x\r\n";
        body += line.repeated(qMax<qsizetype>(0, headerBytes - 60) / line.size());
        body += "\r\nvalue\r\n";
    }
    return body + "--YY--\r\n";
}

QByteArray fields(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += (i ? "&f" : "f") + QByteArray::number(i) + '=';
    return body;
}

TEST_F(ShopServerLimitsTest, RefusesABodyPastItsLimitsWithAnAnswer)
{
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
        int status;
    };
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray multi = "multipart/form-data; boundary=YY";
    const QList<Case> cases = {
        {"a form at the field limit", fields(shopserver::kMaxFormFields), form, 200},
        {"a form of one field more", fields(shopserver::kMaxFormFields + 1), form, 413},
        {"a body at the size limit", "a=" + QByteArray(HttpServer::maxBodyBytes - 2, 'x'), form, 200},
        {"a body a byte over it", "a=" + QByteArray(HttpServer::maxBodyBytes - 1, 'x'), form, 413},
        {"parts at the limits", multipart(shopserver::kMaxParts, shopserver::kMaxPartHeaderBytes), multi, 200},
        {"a part more", multipart(shopserver::kMaxParts + 1, 100), multi, 413},
        // The headers of one part are held as a list of its lines.
        {"a part's headers over the limit", multipart(1, shopserver::kMaxPartHeaderBytes + 100), multi, 413},
        {"a part's headers of 10 MB", multipart(1, 10 * 1024 * 1024), multi, 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount();
        EXPECT_EQ(client.post(url(), c.body, c.contentType).status, c.status);
        // A refused request is not handled, nor kept.
        EXPECT_EQ(server.requestCount(), before + (c.status == 200 ? 1 : 0));
    }
}

// Everything kept of a request counts in the record's budget, not only its body.
TEST_F(ShopServerLimitsTest, TheRecordKeepsWithinItsBudgetWhateverTheRequestsHold)
{
    // What the record holds in characters, without what each entry costs.
    const auto held = [&] {
        qsizetype bytes = 0;
        for (const Request& r : server.requests()) {
            bytes += r.target.size() + r.rawQuery.size() + r.body.size();
            for (auto it = r.query.cbegin(); it != r.query.cend(); ++it)
                bytes += it.key().size() + it.value().size();
            for (const auto& [name, value] : r.headers)
                bytes += name.size() + value.size();
            for (const shopserver::Part& part : r.parts) {
                bytes += part.name.size() + part.data.size();
                for (const auto& [name, value] : part.headers)
                    bytes += name.size() + value.size();
            }
        }
        return bytes;
    };
    // Fields of 500 bytes: the library keeps a record of each field of a
    // head in the connection's memory, so thousands of them do not fit.
    QByteArray longQuery;
    for (int i = 0; longQuery.size() < 50 * 1024; ++i)
        longQuery += "&q" + QByteArray::number(i) + '=' + QByteArray(500, 'v');

    struct Case {
        const char* name;
        std::function<void()> send; // one request
        int requests;
    };
    const QList<Case> cases = {
        {"multipart bodies of part headers",
         [&] {
             client.post(url(), multipart(shopserver::kMaxParts - 1, shopserver::kMaxPartHeaderBytes - 100),
                         "multipart/form-data; boundary=YY");
         },
         20},
        {"long queries", [&] { client.get(url() + QString::fromLatin1(longQuery)); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        for (int i = 0; i < c.requests; ++i)
            c.send();
        EXPECT_LE(held(), ShopServer::kLogBodyBytes);
        // The newest request stays whole.
        EXPECT_EQ(server.lastRequest().index, server.requests().last().index);
        EXPECT_FALSE(server.lastRequest().target.isEmpty());
    }
}

// Large bodies share the budget by the bytes they hold, not by the length
// they declare: clients that declared much and send little keep no one out.
TEST_F(ShopServerLimitsTest, LargeBodiesShareTheInFlightBudgetByTheBytesTheyHold)
{
    const qsizetype large = HttpServer::maxBodyBytes;
    std::vector<std::unique_ptr<QTcpSocket>> arriving;
    for (qsizetype declared = large; declared <= HttpServer::maxBodiesInFlightBytes; declared += large)
        arriving.push_back(send(head(large) + "a="));
    EXPECT_EQ(client.post(url(), "a=" + QByteArray(200 * 1024, 'x')).status, 200);

    // Sent all but their last byte, they hold the budget: a large body is
    // refused, at once to a client that waits for a go-ahead...
    for (auto& socket : arriving)
        socket->write(QByteArray(large - 3, 'x'));
    QByteArray answer;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto asking = send(head(large).replace("\r\n\r\n", "\r\nExpect: 100-continue\r\n\r\n"));
        answer = answerOf(*asking);
        return answer.startsWith("HTTP/1.1 503");
    }));
    EXPECT_TRUE(answer.contains("Retry-After: 1\r\n"));
    // ... and once it has sent its body to one that does not.
    {
        auto refused = send(head(large) + "a=" + QByteArray(large - 2, 'x'));
        answer = answerOf(*refused);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 503")) << answer.left(40).toStdString();
    }
    // A small body is taken meanwhile.
    EXPECT_EQ(client.post(url(), "a=" + QByteArray(HttpServer::smallBodyBytes - 2, 'x')).status, 200);

    // A body that finishes, or a client that leaves, gives its share back:
    // two more large bodies are taken at once.
    arriving.front()->write("x");
    EXPECT_TRUE(answerOf(*arriving.front()).startsWith("HTTP/1.1 200"));
    arriving.back()->abort();
    EXPECT_EQ(client.get(url()).status, 200); // the server has seen the client leave
    auto first = send(head(large) + "a=");
    auto second = send(head(large) + "a=" + QByteArray(large - 2, 'x'));
    EXPECT_TRUE(answerOf(*second).startsWith("HTTP/1.1 200"));
    first->write(QByteArray(large - 2, 'x'));
    EXPECT_TRUE(answerOf(*first).startsWith("HTTP/1.1 200"));
}

} // namespace
