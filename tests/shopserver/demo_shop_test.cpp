/*
 * Drives the demo shop that ShopServer falls back to, over loopback HTTP with ShopClient, and
 * checks its bundled data and its answers. Before each test, the fixture switches the demo
 * fallback on, then starts the server. It sends GET requests to the appapi script, building each
 * query from app, act and percent-encoded parameters; login, checkToken and logout wrap the three
 * session calls. The tests cover password digests in the bundled data, digest-only login, token
 * rotation, logout, in-memory edits, routes added at run time, picture uploads, route bookkeeping,
 * and the standalone executable started as its own process.
 */
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

using shopserver::DemoShop;
using shopserver::ShopServer;

namespace {

// Builds a fully encoded query string from key/value pairs. Each value is passed through
// QUrl::toPercentEncoding before it is added, so "a+b" goes out as "a%2Bb", and '+', '&' or '='
// inside a value is not read as a space or a separator. Keys are added as they are.
QString query(const QList<QPair<QString, QString>>& items)
{
    QUrlQuery q;
    for (const auto& [key, value] : items)
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return q.query(QUrl::FullyEncoded);
}

// Gives each test its own server and client. SetUp aborts the test if the fallback cannot be
// enabled or the server cannot start.
class DemoShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fallback is switched on before start(); every test in this fixture expects the demo
        // shop to answer the appapi routes.
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
    }

    // Sends one GET with app and act first and the encoded params after. A non-200 status is
    // recorded as a failure, but the parsed body is still returned, so the caller's own checks
    // also run and report.
    QJsonObject call(const QString& app, const QString& act, const QList<QPair<QString, QString>>& params)
    {
        const Fetched f = client.get(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act + "&"
                                                 + query(params)));
        EXPECT_EQ(f.status, 200);
        return f.json();
    }

    QJsonObject login(const QString& userName, const QString& password)
    {
        // Sends the md5 digest of the password, with isfrom 5 and an empty token, the same fields
        // LogsInOnlyWithTheRightDigest sends.
        return call("member", "dologin", {{"user_name", userName}, {"password", md5(password)}, {"isfrom", "5"}, {"token", ""}});
    }

    QJsonObject checkToken(const QString& userName, const QString& token)
    {
        // Returns the whole reply; callers read its top-level token, which comes back empty when
        // the check is refused.
        return call("home", "check_token", {{"user_id", userName}, {"token", token}});
    }

    QJsonObject logout(const QString& userName, const QString& token)
    {
        return call("member", "logout", {{"user_name", userName}, {"token", token}});
    }

    ShopServer server;
    ShopClient client;
};

// Reads the bundled data twice. As raw text it must hold no quoted clear password. Through
// DemoShop::load, every user must have a lowercase 32-hex password_md5 and no password field. The
// last check ties one seeded telephone to the digest of its known password.
TEST(DemoData, KeepsPasswordsOnlyAsDigests)
{
    QFile f(DemoShop::bundledDataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The closing quote makes the six digits count only where they end a JSON string, such as a
    // stored clear password.
    EXPECT_FALSE(text.contains("123456\""));
    DemoShop shop;
    ASSERT_TRUE(shop.load(DemoShop::bundledDataFile()));
    const QJsonArray users = shop.table("users");
    // At least three users are needed; the login cases below use three different telephones.
    ASSERT_GE(users.size(), 3);
    for (const QJsonValue& user : users) {
        EXPECT_FALSE(user.toObject().contains("password"));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(user["password_md5"].toString()).hasMatch());
    }
    EXPECT_EQ(shop.findUser("13800138000").value()["password_md5"].toString(), md5("123456"));
}

// Each case logs in once. An accepted login must name the expected user_id and return a 32-hex
// token unlike every earlier one. A refusal carries the shared message and no data field.
TEST_F(DemoShopTest, LogsInOnlyWithTheRightDigest)
{
    struct Case {
        const char* name;
        QString userName;
        QString password; // sent as sent by the app: MD5 of the typed text
        bool digest;
        bool accepted;
        QString userId;
    };
    const QList<Case> cases = {
        {"telephone as user name", "13800138000", "123456", true, true, "1"},
        {"user name", "heyue_li", "abc123", true, true, "2"},
        {"telephone of a user with another name", "13900139000", "abc123", true, true, "2"},
        {"wrong password", "13800138000", "654321", true, false, {}},
        {"another user's password", "13700137000", "123456", true, false, {}},
        {"unknown user", "13000000000", "123456", true, false, {}},
        {"empty user name", "", "123456", true, false, {}},
        {"password in clear", "13800138000", "123456", false, false, {}},
        {"upper-case digest", "13800138000", md5("123456").toUpper(), false, false, {}},
        {"empty password", "13800138000", "", false, false, {}},
    };
    QSet<QString> tokens;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With digest false the password goes out as given. So clear text, an uppercase digest and
        // an empty string all reach the server unchanged, and each must be refused: only the
        // lowercase md5 form is accepted.
        const QString sent = c.digest ? md5(c.password) : c.password;
        const QJsonObject reply = call("member", "dologin", {{"user_name", c.userName}, {"password", sent}, {"isfrom", "5"}, {"token", ""}});
        if (c.accepted) {
            EXPECT_EQ(reply["status"].toInt(), 1);
            const QJsonObject data = reply["data"].toObject();
            EXPECT_EQ(data["user_id"].toString(), c.userId);
            const QString token = data["token"].toString();
            EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(token).hasMatch()) << token.toStdString();
            // Two accepted cases log in the same user_id 2, by name and by telephone; their tokens
            // must still differ.
            EXPECT_FALSE(tokens.contains(token));
            tokens << token;
        } else {
            // toInt(-1) makes a missing status fail the check instead of reading as 0.
            EXPECT_EQ(reply["status"].toInt(-1), 0);
            EXPECT_EQ(reply["msg"].toString(), QStringLiteral("用户名或密码错误"));
            EXPECT_FALSE(reply.contains("data"));
        }
    }
}

TEST_F(DemoShopTest, TokenCheckSwapsAValidTokenForAFreshOne)
{
    const QString first = login("13800138000", "123456").value("data").toObject().value("token").toString();
    const QString other = login("heyue_li", "abc123").value("data").toObject().value("token").toString();
    ASSERT_FALSE(first.isEmpty());

    // The login name travels under "user_id"; the server's user id does not name the user.
    EXPECT_EQ(checkToken("1", first)["token"].toString(), "");
    // A token belongs to the login that got it. Another user's token, an empty token, an empty
    // name and a well-formed token that was never issued are all answered with an empty token.
    EXPECT_EQ(checkToken("13800138000", other)["token"].toString(), "");
    EXPECT_EQ(checkToken("13800138000", "")["token"].toString(), "");
    EXPECT_EQ(checkToken("", first)["token"].toString(), "");
    // For an unknown token the reply must hold token as an empty string and status 0, not merely
    // leave them out.
    const QJsonObject unknown = checkToken("13800138000", "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(unknown.contains("token"));
    EXPECT_EQ(unknown["token"].toString(), "");
    EXPECT_EQ(unknown["status"].toInt(-1), 0);

    // A valid check answers status 1 and a new token, but does not yet retire the one it was
    // given.
    const QJsonObject fresh = checkToken("13800138000", first);
    EXPECT_EQ(fresh["status"].toInt(), 1);
    const QString second = fresh["token"].toString();
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    // The first stays good until the second is used (its answer may have been lost)...
    EXPECT_EQ(checkToken("13800138000", first)["token"].toString(), second);
    // Checking with the second token succeeds, and that use is what retires the first.
    EXPECT_FALSE(checkToken("13800138000", second)["token"].toString().isEmpty());
    EXPECT_EQ(checkToken("13800138000", first)["token"].toString(), ""); // ...and is used up then

    // Another user's session is untouched.
    EXPECT_FALSE(checkToken("13900139000", other)["token"].toString().isEmpty());
}

// Two logins of the same user give two sessions; logging out with one token ends only that one.
TEST_F(DemoShopTest, LogoutEndsTheSession)
{
    const QString token = login("13800138000", "123456").value("data").toObject().value("token").toString();
    const QString elsewhere = login("13800138000", "123456").value("data").toObject().value("token").toString();

    // A name that does not own the token is refused with status 0 and some message.
    const QJsonObject refused = logout("13000000000", token);
    EXPECT_EQ(refused["status"].toInt(-1), 0);
    EXPECT_FALSE(refused["msg"].toString().isEmpty());

    const QJsonObject done = logout("13800138000", token);
    EXPECT_EQ(done["status"].toInt(), 1);
    EXPECT_EQ(done["msg"].toString(), QStringLiteral("退出成功"));
    EXPECT_EQ(checkToken("13800138000", token)["token"].toString(), "");
    // A login on another device keeps its own session.
    EXPECT_FALSE(checkToken("13800138000", elsewhere)["token"].toString().isEmpty());

    // A stale token does not keep a user from logging out.
    EXPECT_EQ(logout("13800138000", "stale")["status"].toInt(), 1);
}

// Edits go to the live DemoShop the server owns and take effect at once for login. A fresh load of
// the bundled file still shows the seeded digest.
TEST_F(DemoShopTest, KeepsChangesInMemoryAndAcceptsNewEndpoints)
{
    DemoShop& shop = server.demo();
    QJsonObject user = shop.findUser("13700137000").value();
    user["password_md5"] = md5("new-pass");
    ASSERT_TRUE(shop.updateUser(user));
    // After updateUser replaced the digest, the old password is refused.
    EXPECT_EQ(login("13700137000", "888888")["status"].toInt(-1), 0);
    EXPECT_EQ(login("13700137000", "new-pass")["status"].toInt(), 1);

    // The file stays as it was.
    DemoShop fresh;
    ASSERT_TRUE(fresh.load(DemoShop::bundledDataFile()));
    EXPECT_EQ(fresh.findUser("13700137000").value()["password_md5"].toString(), md5("888888"));

    // An endpoint added later, answering with the user behind the token.
    QStringList console;
    // setConsole collects each console line into the list. The send_code handler is registered
    // with route() while the server is already running.
    shop.setConsole([&](const QString& line) { console << line; });
    shop.route("member", "send_code", [&shop](const shopserver::Request& r) {
        shop.issueCode(r.param("phone"));
        return DemoShop::ok("sent");
    });
    EXPECT_EQ(call("member", "send_code", {{"phone", "13800138000"}})["msg"].toString(), "sent");
    ASSERT_EQ(console.size(), 1);
    // The issued code is read from the console line: the phone, then non-digits, then six digits
    // at the end of the line.
    const QRegularExpressionMatch m = QRegularExpression("13800138000\\D+(\\d{6})$").match(console[0]);
    ASSERT_TRUE(m.hasMatch()) << console[0].toStdString();
    EXPECT_EQ(shop.checkCode("13800138000", m.captured(1), std::nullopt), DemoShop::CodeCheck::Good);
    // The same code checked for another number is Wrong, because codes are held per number.
    EXPECT_EQ(shop.checkCode("13900139000", m.captured(1), std::nullopt), DemoShop::CodeCheck::Wrong);
}

// An upload is served again under a picture's type, so it must be one
// through and through, and browsers are told not to guess otherwise.
TEST_F(DemoShopTest, UploadsAreKeptOnlyWhenTheyDecodeAsPictures)
{
    // Encodes a 16x12 solid-colour image into the given format in memory, giving a small, whole
    // file of that type.
    auto encoded = [](const char* format) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    const QByteArray jpeg = encoded("JPEG");
    const QByteArray html = "<html><script>alert(document.cookie)</script></html>";
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray type; // empty: refused
    };
    // Only the two whole images are accepted. Each refused case begins like a picture, or is cut
    // short, so a check of the leading signature alone would let it through.
    const QList<Case> cases = {
        {"a PNG", png, "image/png"},
        {"a JPEG", jpeg, "image/jpeg"},
        {"a PNG signature, then a page", QByteArray("\x89PNG\r\n\x1a\n") + html, {}},
        {"a PNG with a page after its end", png + html, {}},
        {"half a PNG", png.left(png.size() / 2), {}},
        {"a JPEG start, then a page", QByteArray("\xff\xd8\xff\xe0") + html + "\xff\xd9", {}},
    };
    // Both routes take the token in the query string, appended to the end of each path.
    const QString token = login("13800138000", "123456")["data"].toObject()["token"].toString();
    ASSERT_FALSE(token.isEmpty());
    struct Route {
        const char* path;
        const char* part;
        std::function<QString(const QJsonObject& reply)> storedAt;
    };
    // Comment images expose their stored path through the last comment_files row. Portraits return
    // it in the reply's data.
    const QList<Route> routes = {
        {"plugins/appapi/index.php?app=member&act=add_comment_image&is_file=1&store_id=51&token=", "comment_file",
         [&](const QJsonObject&) { return server.demo().table("comment_files").last()["file"].toString(); }},
        {"plugins/appapi/index.php?app=member&act=portrait&token=", "portrait",
         [](const QJsonObject& reply) { return reply["data"].toObject()["portrait"].toString(); }},
    };
    for (const Route& route : routes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route.part) + ": " + c.name);
            auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart file;
            // Every case is sent as tmp.png with type image/png, even the JPEG, so the stored type
            // has to come from the decoded content rather than the name or the declared type.
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"tmp.png\"").arg(route.part));
            file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
            file.setBody(c.data);
            multi->append(file);
            const QJsonObject reply =
                ShopClient::wait(client.startPost(server.url(route.path + token), multi)).json();
            // Refused uploads answer status 0 and stop here. Accepted ones are fetched back and
            // must come with the detected type, identical bytes and nosniff.
            EXPECT_EQ(reply["status"].toInt(-1), c.type.isEmpty() ? 0 : 1) << reply["msg"].toString().toStdString();
            if (c.type.isEmpty())
                continue;
            const Fetched stored = client.get(route.storedAt(reply));
            EXPECT_EQ(stored.status, 200);
            EXPECT_EQ(stored.contentType, c.type);
            EXPECT_EQ(stored.body, c.data);
            EXPECT_EQ(stored.headers.value("x-content-type-options"), "nosniff");
        }
    }
}

TEST(DemoRoutes, EveryKeyHasOneHandler)
{
    // A key routed by two groups answers with whichever came last.
    DemoShop shop;
    // An empty list means no key has more than one handler.
    EXPECT_EQ(shop.routesRegisteredTwice(), QStringList());
}

// Every write the app sends with a key is one whose answer the shop keeps;
// order/pay, keyed too, only signs what the shop already holds.
TEST(DemoRoutes, TheWritesTheAppKeysAreRoutesMarkedAsWrites)
{
    DemoShop shop;
    // Keys are "app/act", or an app alone such as "wxpay" or "home".
    EXPECT_EQ(shop.writesNotRouted(), QStringList());
    const QStringList keyedByTheApp = {
        "order/sub_order",     "order/cancel_order",      "member/del_order",       "wxpay",
        "member/profile",      "member/portrait",         "home/bind_mobile_email", "home/collect_items",
        "member/del_collect",  "member/add_comment_image", "member/add_comment",    "feedback/add_feedback",
        "member/register",     "member/update_password",  "member/edit_password",   "users/regist",
        "users/rePwd",
    };
    for (const QString& key : keyedByTheApp)
        EXPECT_TRUE(shop.isWrite(key)) << key.toStdString();
    for (const char* read : {"home", "store/get_store_detail", "member/get_order_list", "order/pay"})
        EXPECT_FALSE(shop.isWrite(QString::fromLatin1(read))) << read;
}

// The demo executable, started as a person would start it.
TEST(DemoExecutable, AnswersFromItsDataFileOnLoopback)
{
    // The executable is looked up relative to the test binary. When it is absent the test is
    // skipped rather than failed.
    const QString program = QCoreApplication::applicationDirPath() + "/../tools/shop-server/heyuefang-shop-server";
    if (!QFile::exists(program))
        GTEST_SKIP() << "demo executable not built";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile data(dir.filePath("shop.json"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // The data file holds a single user, so a seeded telephone from the bundled data cannot log in
    // against it.
    data.write(QJsonDocument(QJsonObject{{"users", QJsonArray{QJsonObject{
        {"user_id", "9"}, {"user_name", "demo"}, {"phone", "13500000000"}, {"password_md5", md5("pw")}}}}}).toJson());
    data.close();

    QProcess process;
    // Port 0 lets the system pick a free port; the chosen address is read back from the process's
    // standard output.
    process.start(program, {"--port", "0", "--data", data.fileName(), "--state", dir.filePath("state")});
    ASSERT_TRUE(process.waitForStarted(5000));
    QByteArray out;
    QRegularExpressionMatch m;
    // Polls for up to 10 s, collecting stdout, until a loopback URL appears or the process exits.
    // On exit, the assert below prints what both streams held.
    testsupport::waitUntil([&] {
        out += process.readAllStandardOutput();
        m = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)/").match(QString::fromUtf8(out));
        return m.hasMatch() || process.state() == QProcess::NotRunning;
    }, 10000);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString() << process.readAllStandardError().toStdString();

    ShopClient client;
    const Fetched f = client.get(m.captured(0) + "/plugins/appapi/index.php?app=member&act=dologin&user_name=demo&password="
                                 + md5("pw") + "&isfrom=5&token=");
    EXPECT_EQ(f.json().value("data").toObject().value("user_id").toString(), "9");
    // The bundled member's login is refused, which shows that the --data file replaced the bundled
    // data.
    EXPECT_EQ(client.get(m.captured(0) + "plugins/appapi/index.php?app=member&act=dologin&user_name=13800138000&password="
                         + md5("123456")).json()["status"].toInt(-1), 0);

    // Waits for the console line logging the login, so the digest check below runs after that line
    // was written.
    testsupport::waitUntil([&] {
        out += process.readAllStandardOutput();
        return out.contains("member/dologin -> 200");
    });
    EXPECT_FALSE(out.contains(md5("pw").toLatin1())); // the console shows no credentials
    // The server keeps running until it is killed.
    process.kill();
    process.waitForFinished(5000);
}

} // namespace
