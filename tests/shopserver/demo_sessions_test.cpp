// The demo shop's session tokens: a token login whose answer is lost costs
// the member nothing, and tokens lapse by their rule, not by a request's whim.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

using shopserver::DemoShop;
using shopserver::Reply;
using shopserver::Request;
using shopserver::ShopServer;

namespace {

const qint64 kDayMs = 24 * 3600 * 1000;
const QString kMember = QStringLiteral("13800138000");

class DemoSessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        server.demo().setClock([this] { return nowMs; });
        // A connection dropped after the shop handled the request.
        server.setDemoReplyFilter([this](const Request& request, Reply& reply) {
            if (request.routeKey == "home/check_token" && answersToLose > 0) {
                --answersToLose;
                reply = Reply::closed();
            }
        });
    }

    QJsonObject call(const QString& app, const QString& act, const QList<QPair<QString, QString>>& params)
    {
        QUrlQuery q;
        for (const auto& [key, value] : params)
            q.addQueryItem(key, value);
        const Fetched f = client.get(server.url("plugins/appapi/index.php?app=" + app
                                                + (act.isEmpty() ? QString() : "&act=" + act) + "&"
                                                + q.query(QUrl::FullyEncoded)));
        return f.json();
    }

    QString login()
    {
        const QString md5 = QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex();
        return call("member", "dologin", {{"user_name", kMember}, {"password", md5}, {"isfrom", "5"}, {"token", ""}})
            .value("data")
            .toObject()
            .value("token")
            .toString();
    }

    // The token login of a start of the app: the token it would store, empty
    // when refused or when the answer was lost.
    QString check(const QString& token)
    {
        return call("home", "check_token", {{"user_id", kMember}, {"token", token}}).value("token").toString();
    }

    // A token login whose answer never reaches the app: the shop handles it
    // and the connection drops. (A raw client: Qt's would send it again.)
    void loseCheck(const QString& token)
    {
        answersToLose = 1;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write("GET /plugins/appapi/index.php?app=home&act=check_token&user_id=" + kMember.toLatin1()
                     + "&token=" + token.toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(testsupport::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(answersToLose, 0);
        EXPECT_TRUE(socket.readAll().isEmpty());
    }

    // Any other request of a logged-in member.
    bool profile(const QString& token)
    {
        return call("member", "", {{"token", token}}).value("status").toInt() == 1;
    }

    bool valid(const QString& token) { return !server.demo().tokenOwner(token).isEmpty(); }

    ShopServer server;
    ShopClient client;
    qint64 nowMs = 1'750'000'000'000;
    int answersToLose = 0;
};

TEST_F(DemoSessionsTest, ATokenLoginWhoseAnswerIsLostCostsNothing)
{
    struct Case {
        const char* name;
        int dropped;          // connections dropped in a row before the answer
        int late;             // answers that came after the app had given up
        bool firstUseByCheck; // the new token's first use: a token login, else any request
    };
    const QList<Case> cases = {
        {"connection dropped, then a token login", 1, 0, true},
        {"connection dropped, then a request of a screen", 1, 0, false},
        {"three connections dropped", 3, 0, true},
        {"an answer too late", 0, 1, true},
        {"none lost", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = login();
        ASSERT_FALSE(stored.isEmpty());
        for (int i = 0; i < c.dropped; ++i)
            loseCheck(stored);
        for (int i = 0; i < c.late; ++i)
            check(stored);
        nowMs += 5 * 60 * 1000;

        // The next start still logs in with the token the app kept.
        const QString fresh = check(stored);
        ASSERT_FALSE(fresh.isEmpty());
        EXPECT_NE(fresh, stored);
        // Until the new token is used, the old one answers it again.
        EXPECT_EQ(check(stored), fresh);
        EXPECT_TRUE(valid(stored));

        // Its first use ends the old one, and only then.
        if (c.firstUseByCheck)
            EXPECT_FALSE(check(fresh).isEmpty());
        else
            EXPECT_TRUE(profile(fresh));
        EXPECT_FALSE(valid(stored));
        EXPECT_EQ(check(stored), "");
        EXPECT_TRUE(profile(fresh));
    }
}

TEST_F(DemoSessionsTest, ALogoutEndsBothTokensOfASession)
{
    const QString stored = login();
    loseCheck(stored);
    const QString fresh = check(stored);
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_EQ(call("member", "logout", {{"user_name", kMember}, {"token", stored}}).value("status").toInt(), 1);
    EXPECT_FALSE(valid(stored));
    EXPECT_FALSE(valid(fresh));
    EXPECT_EQ(check(fresh), "");
}

// The rule: a token lapses after 30 days without use, and a member keeps the
// 20 sessions he used last.
TEST_F(DemoSessionsTest, TokensLapseByTheirRule)
{
    struct Case {
        const char* name;
        std::function<void(QStringList& tokens)> run; // tokens: in order of login
        QList<bool> valid;                            // of each token at the end
    };
    const auto later = [this](int days) { nowMs += days * kDayMs; };
    const auto logins = [this](QStringList& tokens, int count) {
        for (int i = 0; i < count; ++i) {
            tokens << login();
            nowMs += 60 * 1000;
        }
    };
    const QList<Case> cases = {
        {"29 days unused", [&](QStringList& t) { logins(t, 1); later(29); }, {true}},
        {"30 days unused", [&](QStringList& t) { logins(t, 1); later(30); }, {false}},
        {"used on day 20, then 20 days more",
         [&](QStringList& t) {
             logins(t, 1);
             later(20);
             EXPECT_TRUE(profile(t[0]));
             later(20);
         },
         {true}},
        {"a 21st login ends the first", [&](QStringList& t) { logins(t, 21); },
         QList<bool>{false} + QList<bool>(20, true)},
        {"a 21st login ends the one unused longest",
         [&](QStringList& t) {
             logins(t, 2);
             later(2);
             EXPECT_TRUE(profile(t[0]));
             logins(t, 19);
         },
         QList<bool>{true, false} + QList<bool>(19, true)},
        {"a token and its successor are one session",
         [&](QStringList& t) {
             logins(t, 1);
             loseCheck(t[0]);
             logins(t, 19);
         },
         QList<bool>(20, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.demo().revokeTokensOf("1");
        QStringList tokens;
        c.run(tokens);
        ASSERT_EQ(tokens.size(), c.valid.size());
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(valid(tokens[i]), c.valid[i]);
            EXPECT_EQ(check(tokens[i]).isEmpty(), !c.valid[i]);
        }
    }
}

TEST_F(DemoSessionsTest, TheRuleHoldsAcrossARestart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString stored;
    QString fresh;
    {
        ShopServer first;
        first.demo().setClock([this] { return nowMs; });
        QString error;
        ASSERT_TRUE(first.demo().openState(folder.path(), shopserver::ShopState::Start::Keep, &error))
            << error.toStdString();
        ASSERT_TRUE(first.setDemoFallback(true));
        stored = first.demo().issueToken("1");
        fresh = first.demo().renewToken(stored);
        ASSERT_FALSE(fresh.isEmpty());
    }
    ShopServer second;
    second.demo().setClock([this] { return nowMs; });
    QString error;
    ASSERT_TRUE(second.demo().openState(folder.path(), shopserver::ShopState::Start::Keep, &error))
        << error.toStdString();
    // The lost answer is answered again after the restart, and the session's
    // last use was kept.
    EXPECT_EQ(second.demo().renewToken(stored), fresh);
    nowMs += 30 * kDayMs;
    EXPECT_EQ(second.demo().tokenOwner(stored), "");
    EXPECT_EQ(second.demo().tokenOwner(fresh), "");
}

} // namespace
