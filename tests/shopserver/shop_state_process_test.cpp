// The demo shop executable on its state folder, started, stopped and killed
// as a separate process, on loopback only.
#include "shopserver/ShopClient.h"
#include "shopserver/ShopProcess.h"

#include "DemoShop.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <numeric>

namespace {

using ServerProcess = ShopProcess;

bool signedIn(ShopClient& client, const ServerProcess& server, const QString& token)
{
    return client.get(server.url("app=member", {{"token", token}})).json()["status"].toInt() == 1;
}

QString login(ShopClient& client, const ServerProcess& server)
{
    return client.get(server.url("app=member&act=dologin", {{"user_name", "13800138000"}, {"password", md5("123456")}}))
        .json()["data"]
        .toObject()["token"]
        .toString();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ShopStateProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(ShopProcess::program()))
            GTEST_SKIP() << "demo executable not built";
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("state");
    }

    QTemporaryDir dir;
    QString folder;
    ShopClient client;
};

TEST_F(ShopStateProcessTest, SeedsOnceRefusesASecondServerAndStartsAgainOnReset)
{
    QString token;
    {
        ServerProcess first;
        ASSERT_TRUE(first.start({"--state", folder})) << first.errors().toStdString();
        EXPECT_TRUE(first.output().contains("seeded " + folder + "/shop.db")) << first.output().toStdString();
        token = login(client, first);
        ASSERT_FALSE(token.isEmpty());

        ServerProcess second;
        EXPECT_FALSE(second.start({"--state", folder}));
        EXPECT_TRUE(second.waitForExit());
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(second.errors().contains("another shop server")) << "refused, and says why";
        EXPECT_TRUE(signedIn(client, first, token)) << "the first one is untouched";
    }
    {
        // Killed, not stopped: the next start still finds its data, unseeded.
        ServerProcess again;
        ASSERT_TRUE(again.start({"--state", folder})) << again.errors().toStdString();
        EXPECT_FALSE(again.output().contains("seeded")) << again.output().toStdString();
        EXPECT_TRUE(signedIn(client, again, token));
    }
    {
        ServerProcess reset;
        ASSERT_TRUE(reset.start({"--state", folder, "--reset"})) << reset.errors().toStdString();
        EXPECT_TRUE(reset.output().contains("seeded")) << reset.output().toStdString();
        EXPECT_FALSE(signedIn(client, reset, token)) << "the demo data again, without the session";
    }
    // A database that is not one: the server says so and leaves it.
    const QString file = folder + "/shop.db";
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    const QByteArray notes = QByteArray("not a database, somebody's notes\n").repeated(300);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(notes);
    }
    ServerProcess damaged;
    EXPECT_FALSE(damaged.start({"--state", folder}));
    EXPECT_TRUE(damaged.waitForExit());
    EXPECT_EQ(damaged.exitCode(), 1);
    const QString said = damaged.errors();
    EXPECT_TRUE(said.contains(file) && said.contains("damaged")) << said.toStdString();
    EXPECT_EQ(fileBytes(file), notes);
}

// Bursts of writes, each cut short by a kill -9 after a different number of
// answers: every start opens the database, and every change answered before
// a kill is there after it.
TEST_F(ShopStateProcessTest, KillsInTheMiddleOfWritesLoseNothingThatWasAnswered)
{
    const int kRounds = 60;
    const int kBurst = 8;
    const QString feedback = QStringLiteral("菜品很好，上菜有点慢。").repeated(30);
    QList<QStringList> kept; // tokens answered before each kill
    QStringList lastKept;    // ... before the last one
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ServerProcess server;
        ASSERT_TRUE(server.start({"--state", folder})) << server.errors().toStdString();
        for (const QString& token : std::as_const(lastKept))
            EXPECT_TRUE(signedIn(client, server, token)) << token.toStdString();
        lastKept.clear();

        // Sessions (a login each) between appended feedback.
        QList<QNetworkReply*> logins;
        QList<QNetworkReply*> replies;
        for (int i = 0; i < kBurst; ++i) {
            if (i % 2 == 0) {
                logins << client.startGet(server.url("app=member&act=dologin",
                                                     {{"user_name", "13800138000"}, {"password", md5("123456")}}));
                replies << logins.last();
            } else {
                replies << client.startGet(server.url("app=feedback&act=add_feedback", {{"content", feedback}}));
            }
        }
        const int answersBeforeKill = round % (kBurst + 1);
        testsupport::waitUntil([&] {
            return std::count_if(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); })
                   >= answersBeforeKill;
        });
        server.kill();
        for (QNetworkReply* reply : std::as_const(logins)) {
            if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
                continue;
            const QString token = QJsonDocument::fromJson(reply->readAll())["data"]["token"].toString();
            if (!token.isEmpty())
                lastKept << token;
        }
        kept << lastKept;
        // The rest fail with the connection.
        testsupport::waitUntil([&] {
            return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); });
        });
        qDeleteAll(replies);
    }
    EXPECT_GE(std::accumulate(kept.begin(), kept.end(), qsizetype(0),
                              [](qsizetype n, const QStringList& round) { return n + round.size(); }),
              kRounds / 2)
        << "the kills came after answers too";
    ServerProcess last;
    ASSERT_TRUE(last.start({"--state", folder})) << last.errors().toStdString();
    // The member keeps his newest sessions: those of the last rounds.
    const int lastRounds = shopserver::DemoShop::kTokensPerMember / (kBurst / 2);
    for (qsizetype round = kept.size() - lastRounds; round < kept.size(); ++round) {
        for (const QString& token : std::as_const(kept[round]))
            EXPECT_TRUE(signedIn(client, last, token)) << token.toStdString();
    }
}

// What clients send reaches the console escaped: a route key with a newline
// cannot write a line that passes for the server's own, and terminal
// sequences arrive as text.
TEST_F(ShopStateProcessTest, TheConsoleEscapesWhatClientsSent)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--state", folder})) << server.errors().toStdString();
    const QString base = server.url("app=member", {}).section("plugins/", 0, 0);
    struct Case {
        const char* name;
        QString path;   // sent as it is, already escaped
        QString shown;  // on the console
    };
    const QList<Case> cases = {
        // Was: a line of its own, "verification code for 13811112222: 424242".
        {"a newline in the route key",
         "plugins/appapi/index.php?app=x%0Averification%20code%20for%2013811112222:%20424242&act=y",
         "x\\nverification code for 13811112222: 424242/y"},
        {"a carriage return and a line separator", "plugins/appapi/index.php?app=a%0Db%E2%80%A8c", "a\\rb\\u2028c"},
        {"terminal sequences", "plugins/appapi/index.php?app=%1B%5B2J%1B%5D0;title%07%C2%9B31m", "\\x1b[2J\\x1b]0;title\\x07\\x9b31m"},
        {"a backslash stays told apart", "plugins/appapi/index.php?app=a%5Cnb", "a\\\\nb"},
        // Was: the rest of the line shown right to left, the status before the key.
        {"direction controls", "plugins/appapi/index.php?app=a%E2%80%AEb%E2%81%A6c%E2%80%8Fd%D8%9Ce",
         "a\\u202eb\\u2066c\\u200fd\\u061ce"},
    };
    for (const Case& c : cases)
        client.get(base + c.path);
    server.signal(SIGTERM);
    ASSERT_TRUE(server.waitForExit());
    const QString output = server.output();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(output.contains("GET " + c.shown + " -> 404")) << output.toStdString();
    }
    for (const QString& line : output.split('\n')) {
        EXPECT_FALSE(line.startsWith("verification code for")) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QChar(0x9b)) || line.contains(QChar(0x2028))
                     || line.contains(QChar(0x202e)) || line.contains(QChar(0x2066)));
    }
}

// The files the server syncs while `action` runs, as strace sees them
// ("fdatasync(5</…/shop.db-wal>)"); nothing when strace cannot watch it.
std::optional<QStringList> syncsDuring(qint64 pid, const std::function<void()>& action)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("syncs");
    QProcess strace;
    strace.start("strace", {"-f", "-y", "-e", "trace=fsync,fdatasync", "-o", log, "-p", QString::number(pid)});
    if (!strace.waitForStarted(5000))
        return std::nullopt;
    QByteArray said;
    testsupport::waitUntil([&] {
        said += strace.readAllStandardError();
        return said.contains("attached") || strace.state() == QProcess::NotRunning;
    }, 10000);
    if (!said.contains("attached"))
        return std::nullopt;
    action();
    strace.terminate(); // detaches
    strace.waitForFinished(5000);
    QStringList syncs;
    for (const QString& line : QString::fromUtf8(fileBytes(log)).split('\n')) {
        if (line.contains("sync(") && !line.contains("resumed>"))
            syncs << line;
    }
    return syncs;
}

// A change is answered once it is on the disk (synchronous=FULL), not only
// in the system's cache, which a disk turned read-only or a power cut loses.
// Was: nothing synced until a checkpoint, a thousand pages later.
TEST_F(ShopStateProcessTest, AnAnsweredChangeIsOnTheDisk)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--state", folder})) << server.errors().toStdString();
    const QString token = login(client, server);
    ASSERT_FALSE(token.isEmpty());
    struct Case {
        const char* name;
        QString act;
        QList<QPair<QString, QString>> params;
    };
    const QList<Case> cases = {
        {"a login", "app=member&act=dologin", {{"user_name", "13800138000"}, {"password", md5("123456")}}},
        {"a new password", "app=member&act=edit_password",
         {{"token", token}, {"orig_password", md5("123456")}, {"new_password", md5("654321")}}},
        {"feedback", "app=feedback&act=add_feedback", {{"content", "ok"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const auto syncs = syncsDuring(server.pid(), [&] {
            status = client.get(server.url(c.act, c.params)).json()["status"].toInt();
        });
        if (!syncs)
            GTEST_SKIP() << "strace cannot watch the server here";
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(std::any_of(syncs->begin(), syncs->end(), [&](const QString& line) {
            return line.contains(folder + "/shop.db-wal>");
        })) << syncs->join('\n').toStdString();
    }
}

} // namespace
