/*
 * Tests for the shop server's request routing, decoding, reply scripting and request record. Each
 * fixture test starts a fresh loopback server, scripts replies per route key, sends requests
 * through ShopClient or a raw QTcpSocket, and then reads back what the server recorded. A script
 * must be in place before its request arrives: script() sets a standing reply, scriptOnce() queues
 * one-shot replies that are used first, and held() keeps a reply back until release(). The record,
 * read through requests() and lastRequest(), is shared across the calls of a test unless
 * clearRequests() empties it.
 */
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTemporaryDir>

using shopserver::Reply;
using shopserver::Request;
using shopserver::ShopServer;

namespace {

// Each test gets its own started server and client. The ASSERT in SetUp stops the test, printing
// the server's error string, when start() fails.
class ShopServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    ShopServer server;
    ShopClient client;
};

// Answers the key itself, so a reply shows where the request was routed.
void scriptEcho(ShopServer& server, const QString& key)
{
    server.script(key, Reply::json(QJsonObject{{"status", 1}, {"key", key}}));
}

TEST_F(ShopServerTest, ListensOnLoopbackAndNamesItsBaseUrl)
{
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));
    ShopServer second;
    ASSERT_TRUE(second.start());
    EXPECT_NE(second.port(), server.port());
}

// The route key is app/act from the query or the POST body, or just app when act is absent. For
// index.php/Api paths it is the last two path segments. The recorded path has exactly one leading
// slash, so "///plugins/appapi/index.php" is recorded as "/plugins/appapi/index.php".
TEST_F(ShopServerTest, RoutesByPathAndAppAct)
{
    struct Case {
        const char* name;
        QByteArray method;
        QString relative;
        QByteArray body;
        QString key;
        QString path;
    };
    const QList<Case> cases = {
        {"app and act", "GET", "plugins/appapi/index.php?app=member&act=dologin&user_name=a", {},
         "member/dologin", "/plugins/appapi/index.php"},
        {"leading slash of the hot-city path", "GET", "/plugins/appapi/index.php?app=home&act=hot_city", {},
         "home/hot_city", "/plugins/appapi/index.php"},
        {"many leading slashes", "GET", "///plugins/appapi/index.php?app=home&act=hot_city", {},
         "home/hot_city", "/plugins/appapi/index.php"},
        {"app without act", "GET", "plugins/appapi/index.php?app=member&token=t", {}, "member",
         "/plugins/appapi/index.php"},
        {"act in a POST body", "POST", "plugins/appapi/index.php", "app=order&act=add_order&token=t",
         "order/add_order", "/plugins/appapi/index.php"},
        {"users action", "POST", "index.php/Api/users/rePwd", "phone=1", "users/rePwd",
         "/index.php/Api/users/rePwd"},
        {"video upload", "POST", "index.php/Api/Public/uploadVedio", "a=1", "Public/uploadVedio",
         "/index.php/Api/Public/uploadVedio"},
        {"escaped path", "GET", "plugins/appapi/index.php?app=home&act=search&keyword=%E7%81%AB%20%E9%94%85", {},
         "home/search", "/plugins/appapi/index.php"},
    };
    // Every key is scripted before any request is sent, so the echoed key shows where a request
    // was routed, not which script happened to be added last.
    for (const Case& c : cases)
        scriptEcho(server, c.key);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is emptied per case, so requestCount() == 1 and lastRequest() describe only
        // this case's request.
        server.clearRequests();
        const Fetched f = c.method == "GET" ? client.get(server.url(c.relative)) : client.post(server.url(c.relative), c.body);
        ASSERT_TRUE(f.finished);
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.json().value("key").toString(), c.key);
        ASSERT_EQ(server.requestCount(), 1);
        const Request r = server.lastRequest();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.routeKey, c.key);
        EXPECT_EQ(r.path, c.path);
    }
    // The escaped-path case comes last, so its request survives the clears. Its keyword is
    // percent-decoded as UTF-8, with %20 becoming a space.
    EXPECT_EQ(server.lastRequest("home/search").query.value("keyword"), QStringLiteral("火 锅"));
}

TEST_F(ShopServerTest, DecodesQueryAndUrlEncodedForm)
{
    // The way HTML forms and the app's HTTP client write values: "+" and %20
    // are spaces, a literal "+" travels as %2B, Chinese as UTF-8 escapes.
    scriptEcho(server, "member/edit");
    // The body holds "empty=" with an empty value and "flag" with no "=" at all; both must still
    // appear as form keys.
    const QByteArray body = "nickname=%E5%B0%8F+%E6%9D%8E&note=1%2B1%3D2&token=body-token&empty=&flag";
    const Fetched f = client.post(server.url("plugins/appapi/index.php?app=member&act=edit&token=url-token&page=2"),
                                  body, "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_EQ(f.status, 200);

    const Request r = server.lastRequest();
    // body keeps the raw bytes as sent, while form and query hold the decoded values.
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.query.value("token"), "url-token");
    EXPECT_EQ(r.form.value("token"), "body-token");
    EXPECT_EQ(r.param("token"), "body-token"); // the body wins, as in the server's language
    // page is only in the URL, so param() finds it in the query when the form has no such key.
    EXPECT_EQ(r.param("page"), "2");
    EXPECT_EQ(r.form.value("nickname"), QStringLiteral("小 李"));
    EXPECT_EQ(r.form.value("note"), "1+1=2");
    EXPECT_TRUE(r.form.contains("empty"));
    EXPECT_TRUE(r.form.contains("flag"));
    EXPECT_FALSE(r.hasParam("missing"));
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(ShopServerTest, SplitsMultipartBodies)
{
    scriptEcho(server, "member/portrait");
    // Written byte by byte with the two-letter boundary, as the app's upload
    // helper does. The file holds CR LF, NUL and a look-alike of the boundary.
    const QByteArray file = QByteArray("\x89PNG\r\n\x1a\n\0\0--YYZ\r\n--YY-not-quite", 29) + QByteArray(3000, '\xff');
    QByteArray body;
    body += "--YY\r\n";
    body += "Content-Disposition: form-data; name=\"portrait\"; filename=\"tmp123.png\"\r\n";
    body += "Content-Type: image/png\r\n\r\n";
    // The file's bytes go in unescaped. The length 29 given when building it keeps the NULs, which
    // a plain C string would cut off at the first one.
    body += file;
    body += "\r\n";
    // A part without a filename is a plain field: it lands in form and has isFile false.
    body += "--YY\r\nContent-Disposition: form-data; name=\"store_id\"\r\n\r\n12\r\n";
    body += "--YY\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\n很好吃\r\n";
    body += "--YY--\r\n";
    const Fetched f = client.post(server.url("plugins/appapi/index.php?app=member&act=portrait&token=abc"), body,
                                  "multipart/form-data; boundary=YY");
    ASSERT_EQ(f.status, 200);

    const Request r = server.lastRequest();
    EXPECT_TRUE(r.isMultipart());
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.query.value("token"), "abc");
    // Parts are recorded in body order, so parts[1] is store_id.
    ASSERT_EQ(r.parts.size(), 3);
    // file() gives nullptr when no file part has that name, so each result is checked before it is
    // dereferenced.
    const shopserver::Part* portrait = r.file("portrait");
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->fileName, "tmp123.png");
    EXPECT_EQ(portrait->contentType, "image/png");
    EXPECT_EQ(portrait->data, file);
    EXPECT_FALSE(r.parts[1].isFile);
    EXPECT_EQ(r.form.value("store_id"), "12");
    EXPECT_EQ(r.form.value("content"), QStringLiteral("很好吃"));
    EXPECT_FALSE(r.form.contains("portrait")); // files stay out of the form values

    // Qt's own multipart writer: a long random boundary, quoted names.
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The second upload uses Qt's writer, so parsing must not depend on the two-letter boundary.
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"is_file\"");
    text.setBody("1");
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentDispositionHeader,
                    "form-data; name=\"comment_file\"; filename=\"tmp.png\"");
    image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    image.setBody(file);
    multi->append(text);
    multi->append(image);
    scriptEcho(server, "member/add_comment_image");
    // wait() blocks until the reply has finished and gathers its status, body and error into a
    // Fetched.
    const Fetched g = ShopClient::wait(
        client.startPost(server.url("plugins/appapi/index.php?app=member&act=add_comment_image"), multi));
    ASSERT_EQ(g.status, 200);
    const Request q = server.lastRequest();
    EXPECT_EQ(q.form.value("is_file"), "1");
    ASSERT_NE(q.file("comment_file"), nullptr);
    EXPECT_EQ(q.file("comment_file")->data, file);
    EXPECT_EQ(q.file("comment_file")->fileName, "tmp.png");
}

// parseMultipart returns false when the closing delimiter never comes, yet keeps the parts it
// already read to the end.
TEST(MultipartParsing, RejectsTruncatedBodiesAndKeepsWhatWasRead)
{
    QList<shopserver::Part> parts;
    const QByteArray complete = "--YY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--YY--\r\n";
    EXPECT_TRUE(shopserver::parseMultipart(complete, "YY", &parts));
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].data, "1");

    parts.clear();
    const QByteArray truncated = "--YY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--YY\r\n"
                                 "Content-Disposition: form-data; name=\"b\"\r\n\r\n2";
    // Part b has no delimiter after its data, so only part a is kept.
    EXPECT_FALSE(shopserver::parseMultipart(truncated, "YY", &parts));
    EXPECT_EQ(parts.size(), 1);
    // An empty boundary is refused even for a complete body.
    EXPECT_FALSE(shopserver::parseMultipart(complete, "", &parts));
}

TEST_F(ShopServerTest, AnswersScriptedBodiesAndStatuses)
{
    const QString key = "home/advertIndex12";
    const QString url = server.url("plugins/appapi/index.php?app=home&act=advertIndex12");

    // Nothing scripted and no demo: a 404 in the envelope's form.
    Fetched f = client.get(url);
    EXPECT_EQ(f.status, 404);
    EXPECT_EQ(f.json().value("status").toInt(-1), 0);

    // One-shot replies are used first, in the order they were queued; after that the standing
    // script answers. Here that gives "{not json", then the 500 page, then the JSON array on every
    // later request.
    server.script(key, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonArray{1, 2}}}));
    server.scriptOnce(key, Reply::jsonText("{not json", 200));
    server.scriptOnce(key, Reply::raw("<html>error</html>", "text/html", 500));

    f = client.get(url);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "{not json");
    // jsonText sends its text unchanged but still labels it as JSON.
    EXPECT_EQ(f.contentType, "application/json; charset=utf-8");

    f = client.get(url);
    EXPECT_EQ(f.status, 500);
    // Qt maps a 500 status to InternalServerError.
    EXPECT_EQ(f.error, QNetworkReply::InternalServerError);
    EXPECT_EQ(f.body, "<html>error</html>");
    EXPECT_EQ(f.contentType, "text/html");

    for (int i = 0; i < 2; ++i) { // the standing script stays
        f = client.get(url);
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.json().value("data").toArray(), (QJsonArray{1, 2}));
    }

    Reply withHeader = Reply::json(QJsonObject{{"code", 1}});
    // Extra reply headers are appended to the Reply's header list and sent as given.
    withHeader.headers.append(qMakePair(QByteArray("X-Extra"), QByteArray("yes")));
    server.script("users/rePwd", withHeader);
    // A raw QNetworkReply is used so the response header can be read directly.
    QNetworkReply* raw = client.startPost(server.url("index.php/Api/users/rePwd"), "a=1");
    testsupport::waitUntil([&] { return raw->isFinished(); });
    EXPECT_EQ(raw->rawHeader("X-Extra"), "yes");
    raw->deleteLater();

    // clearScripts() removes standing scripts too, so the route falls back to 404.
    server.clearScripts();
    EXPECT_EQ(client.get(url).status, 404);
}

TEST_F(ShopServerTest, HoldsRequestsUntilReleased)
{
    const QString key = "member/dologin";
    const QString url = server.url("plugins/appapi/index.php?app=member&act=dologin");
    // held() makes the server keep the request open instead of answering. The two one-shot replies
    // are used in turn.
    server.scriptOnce(key, Reply::json(QJsonObject{{"status", 1}, {"msg", "first"}}).held());
    server.scriptOnce(key, Reply::json(QJsonObject{{"status", 1}, {"msg", "second"}}).held());
    scriptEcho(server, "home/index");

    QNetworkReply* first = client.startGet(url + "&n=1");
    // The test waits until the first request is held before sending the second, so their arrival
    // order is fixed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount(key) == 1; }));
    QNetworkReply* second = client.startGet(url + "&n=2");
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount(key) == 2; }));
    // heldCount() with no key counts held requests across all routes.
    EXPECT_EQ(server.heldCount(), 2);
    EXPECT_EQ(server.heldCount("home/index"), 0);

    // Other requests still go through while two are held.
    EXPECT_EQ(client.get(server.url("plugins/appapi/index.php?app=home&act=index")).status, 200);
    EXPECT_FALSE(first->isFinished());
    EXPECT_FALSE(second->isFinished());

    // The oldest goes first; a release may swap the reply.
    ASSERT_TRUE(server.release(key));
    // The first release answered the oldest held request with its own scripted reply.
    Fetched f = ShopClient::wait(first);
    EXPECT_EQ(f.json().value("msg").toString(), "first");
    EXPECT_FALSE(second->isFinished());
    // The release passes a new Reply, which takes the place of the one that was scripted.
    ASSERT_TRUE(server.release(key, Reply::raw("busy", "text/plain", 503)));
    f = ShopClient::wait(second);
    EXPECT_EQ(f.status, 503);
    EXPECT_EQ(f.body, "busy");
    // release() returns false once nothing is held for the key.
    EXPECT_FALSE(server.release(key));

    // A held request may also end in a dropped connection. The client may
    // send a GET again on a new connection; that one is dropped at once.
    server.scriptOnce(key, Reply::closed().held());
    server.script(key, Reply::closed());
    QNetworkReply* third = client.startGet(url + "&n=3");
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // releaseAll() returns how many held requests it let go.
    EXPECT_EQ(server.releaseAll(), 1);
    f = ShopClient::wait(third);
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.status, 0);
    EXPECT_NE(f.error, QNetworkReply::NoError);

    const QList<Request> logins = server.requestsFor(key);
    // At least three entries, because resent attempts add more of them.
    ASSERT_GE(logins.size(), 3);
    EXPECT_EQ(logins[0].query.value("n"), "1");
    EXPECT_EQ(logins[1].query.value("n"), "2");
    EXPECT_EQ(logins[2].query.value("n"), "3");
}

TEST_F(ShopServerTest, ReleasingAfterTheClientGaveUpIsHarmless)
{
    const QString key = "member/logout";
    server.script(key, Reply::json(QJsonObject{{"status", 1}}).held());
    QNetworkReply* reply = client.startGet(server.url("plugins/appapi/index.php?app=member&act=logout"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount(key) == 1; }));
    // The client has gone before the release. release() still reports a held request, and
    // afterwards nothing remains held.
    reply->abort();
    reply->deleteLater();
    EXPECT_TRUE(server.release(key));
    EXPECT_EQ(server.heldCount(), 0);

    server.clearScripts();
    // The server still routes after this, since the cleared route answers 404.
    EXPECT_EQ(client.get(server.url("plugins/appapi/index.php?app=member&act=logout")).status, 404);
}

TEST_F(ShopServerTest, ClosesTheConnectionWhenScripted)
{
    server.script("order/pay", Reply::closed());
    const Fetched f = client.get(server.url("plugins/appapi/index.php?app=order&act=pay"));
    ASSERT_TRUE(f.finished);
    // A closed connection gives no HTTP status, so status is 0 and error is set.
    EXPECT_EQ(f.status, 0);
    EXPECT_TRUE(f.body.isEmpty());
    EXPECT_NE(f.error, QNetworkReply::NoError);
    // At least one, since the client may resend the GET after the close.
    EXPECT_GE(server.requestCount("order/pay"), 1);

    // The server itself keeps serving.
    scriptEcho(server, "order/list");
    EXPECT_EQ(client.get(server.url("plugins/appapi/index.php?app=order&act=list")).status, 200);
}

TEST_F(ShopServerTest, LogsEveryRequestInOrder)
{
    QList<QString> seen;
    // requestReceived fires once per request, in arrival order. An unrouted path uses the path
    // itself as its route key.
    QObject::connect(&server, &ShopServer::requestReceived, &server,
                     [&](const Request& r) { seen << r.routeKey; });
    scriptEcho(server, "home/index");
    client.get(server.url("plugins/appapi/index.php?app=home&act=index&token="), {{"x-auth-token", "abc"}});
    client.post(server.url("plugins/appapi/index.php?app=member&act=logout"), "user_name=13800138000&token=t1");
    // Nothing is scripted for this path, yet the request is still recorded.
    client.get(server.url("nowhere/at/all?x=1"));

    const QList<Request>& log = server.requests();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(seen, (QList<QString>{"home/index", "member/logout", "/nowhere/at/all"}));
    // Indexes count from 0 in arrival order.
    for (int i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].index, i);

    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/plugins/appapi/index.php?app=home&act=index&token=");
    EXPECT_EQ(log[0].rawQuery, "app=home&act=index&token=");
    EXPECT_TRUE(log[0].query.contains("token"));
    // The header was sent in lower case and is found by its mixed-case name, so lookup ignores
    // case.
    EXPECT_EQ(log[0].header("X-Auth-Token"), "abc");
    EXPECT_EQ(log[0].httpVersion, "HTTP/1.1");
    EXPECT_TRUE(log[0].body.isEmpty());

    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].body, "user_name=13800138000&token=t1");
    // params() merges the query values with the form values.
    EXPECT_EQ(log[1].params(), (shopserver::Params{{"app", "member"}, {"act", "logout"},
                                                   {"user_name", "13800138000"}, {"token", "t1"}}));

    EXPECT_EQ(server.lastRequest("member/logout").form.value("user_name"), "13800138000");
    // An index of -1 stands for no matching request.
    EXPECT_EQ(server.lastRequest("no/such").index, -1);
    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ShopServerTest, ServesImagesFromItsFolderOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("images/stores");
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("images/logo.png", "png-bytes");
    write("images/stores/shop 1.JPG", "jpeg-bytes");
    write("images/icon.svg", "<svg/>");
    // secret.json lies beside the images folder, not inside it, and must never be served.
    write("secret.json", "{\"password\":1}");
    server.setImagesFolder(dir.filePath("images"));

    struct Case {
        QString relative;
        int status;
        QByteArray type;
        QByteArray body;
    };
    // The content type follows the file extension regardless of its case, so .JPG gives
    // image/jpeg. %20 in the URL matches a space in the file name.
    const QList<Case> cases = {
        {"images/logo.png", 200, "image/png", "png-bytes"},
        {"images/stores/shop%201.JPG", 200, "image/jpeg", "jpeg-bytes"},
        {"images/icon.svg", 200, "image/svg+xml", "<svg/>"},
        {"images/missing.png", 404, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        const Fetched f = client.get(server.url(c.relative));
        EXPECT_EQ(f.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(f.contentType, c.type);
            EXPECT_EQ(f.body, c.body);
        }
    }

    // A raw client, so that no URL normalisation hides the dot segments; two
    // requests on one connection, answered in order.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // Three pipelined requests: a literal and an escaped climb out of the folder, then a doubled
    // slash that must still reach the logo. Connection: close makes the server close after the
    // third, which ends the wait.
    socket.write("GET /images/../secret.json HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /images/%2e%2e/secret.json HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET //images/logo.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    testsupport::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Bytes that arrived together with the close are read here.
    answer += socket.readAll();
    EXPECT_EQ(answer.count("HTTP/1.1 404"), 2);
    EXPECT_EQ(answer.count("HTTP/1.1 200"), 1);
    EXPECT_FALSE(answer.contains("password"));
    // The logo's bytes come last, so the answers are in request order.
    EXPECT_TRUE(answer.endsWith("png-bytes"));
}

// A long run or a large post must not grow the server: the record keeps the
// newest requests, and bodies only while they fit.
TEST_F(ShopServerTest, TheRecordKeepsTheNewestRequestsAndBodiesWithinABudget)
{
    scriptEcho(server, "feedback/add");
    // Each large body is a sixth of the body budget, with a "text=" prefix.
    const QByteArray large = "text=" + QByteArray(ShopServer::kLogBodyBytes / 6, 'a');
    const QString url = server.url("plugins/appapi/index.php?app=feedback&act=add");
    ASSERT_EQ(client.post(url, large).status, 200);
    ASSERT_EQ(client.post(url, "text=" + QByteArray(large.size(), 'b')).status, 200);
    ASSERT_EQ(client.post(url, "text=small").status, 200);
    const QList<Request>& log = server.requests();
    ASSERT_EQ(log.size(), 3);
    // The oldest body went (with its form), the newer ones stay.
    EXPECT_TRUE(log[0].body.isEmpty());
    EXPECT_TRUE(log[0].form.isEmpty());
    EXPECT_EQ(log[0].routeKey, "feedback/add");
    EXPECT_EQ(log[1].form.value("text").size(), large.size());
    EXPECT_EQ(server.lastRequest().form.value("text"), "small");

    // Beyond the limit the oldest requests go; the index still counts them all.
    const int more = ShopServer::kLogLimit;
    for (int i = 0; i < more; ++i)
        client.get(server.url(QStringLiteral("ping/%1").arg(i)));
    EXPECT_EQ(server.requests().size(), ShopServer::kLogLimit);
    EXPECT_EQ(server.requestCount("feedback/add"), 0);
    EXPECT_EQ(server.lastRequest().index, 3 + more - 1);
    EXPECT_EQ(server.lastRequest().path, QStringLiteral("/ping/%1").arg(more - 1));
}

TEST_F(ShopServerTest, ImagesCarryValidatorsAndAnswer304WhenUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("images");
    QFile f(dir.filePath("images/logo.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png-bytes");
    f.close();
    server.setImagesFolder(dir.filePath("images"));

    QNetworkReply* first = client.startGet(server.url("images/logo.png"));
    const QByteArray etag = [&] {
        // The guard ends the wait if the reply object is destroyed first.
        QPointer<QNetworkReply> guard(first);
        testsupport::waitUntil([&] { return !guard || guard->isFinished(); });
        EXPECT_TRUE(first->rawHeader("Cache-Control").startsWith("max-age="));
        EXPECT_EQ(first->rawHeader("X-Content-Type-Options"), "nosniff");
        EXPECT_FALSE(first->rawHeader("Last-Modified").isEmpty());
        return first->rawHeader("ETag");
    }();
    ASSERT_FALSE(etag.isEmpty());

    struct Case {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> headers;
        int status;
    };
    // A tag list that holds the current tag anywhere is enough for 304. A 304 carries no body,
    // which the loop checks.
    const std::vector<Case> cases = {
        {"same tag", {{"If-None-Match", etag}}, 304},
        {"one of several tags", {{"If-None-Match", "\"other\", " + etag}}, 304},
        {"other tag", {{"If-None-Match", "\"other\""}}, 200},
        {"no validator", {}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched answer = ShopClient::wait(client.startGet(server.url("images/logo.png"), c.headers));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.status == 304 ? QByteArray() : QByteArray("png-bytes"));
    }
}

TEST_F(ShopServerTest, RejectsMalformedRequestsAndReadsChunkedBodies)
{
    scriptEcho(server, "feedback/add");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // The chunk sizes are hex: 7 bytes of "content", then 6 of "=hello", then a 0 chunk that ends
    // the body, so the body reads content=hello.
    socket.write("POST /plugins/appapi/index.php?app=feedback&act=add HTTP/1.1\r\nHost: x\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "7\r\ncontent\r\n6\r\n=hello\r\n0\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        answer += socket.readAll();
        // The echoed route key in the answer shows the body was parsed and routed.
        return answer.contains("feedback/add");
    }));
    EXPECT_EQ(server.lastRequest().form.value("content"), "hello");

    // A line of one word the library closes on without an answer; one
    // that names no HTTP version it answers 400.
    socket.write("GET /plugins/appapi/index.php?app=feedback&act=add FTP/1.0\r\n\r\n");
    testsupport::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    answer += socket.readAll();
    EXPECT_TRUE(answer.contains("HTTP/1.1 400"));
    // The malformed request line is not recorded, so the count stays at the one chunked request.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ShopServerTest, FallsBackToTheDemoShopWhenAsked)
{
    const QString login = server.url(
        "plugins/appapi/index.php?app=member&act=dologin&user_name=13800138000"
        "&password=e14fcd72fc01736928c70c08a0328de5&isfrom=5&token=");
    // Without the demo and without a script, the login route answers 404.
    EXPECT_EQ(client.get(login).status, 404);

    // setDemoFallback returns whether the demo could be turned on.
    ASSERT_TRUE(server.setDemoFallback(true));
    Fetched f = client.get(login);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.json().value("status").toInt(), 1);

    // A script still wins over the demo, and unknown routes still answer 404.
    server.scriptOnce("member/dologin", Reply::json(QJsonObject{{"status", 0}, {"msg", "scripted"}}));
    EXPECT_EQ(client.get(login).json().value("msg").toString(), "scripted");
    // The one-shot script was used up, so the demo answers the next login.
    EXPECT_EQ(client.get(login).json().value("status").toInt(), 1);
    EXPECT_EQ(client.get(server.url("plugins/appapi/index.php?app=nope&act=none")).status, 404);
}

TEST_F(ShopServerTest, StopDropsHeldRequests)
{
    server.script("home/index", Reply::json(QJsonObject{{"status", 1}}).held());
    QNetworkReply* reply = client.startGet(server.url("plugins/appapi/index.php?app=home&act=index"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // stop() closes the listener and drops held requests without answering them, so the waiting
    // reply finishes with an error.
    server.stop();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(server.heldCount(), 0);
    const Fetched f = ShopClient::wait(reply);
    EXPECT_TRUE(f.finished);
    EXPECT_NE(f.error, QNetworkReply::NoError);
}

} // namespace
