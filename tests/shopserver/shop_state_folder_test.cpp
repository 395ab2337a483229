// The demo shop's state folder: a signal stops the server cleanly, damage
// found at the start stops it with the file named, a folder or database that
// takes no writes is named for what it is, and the console says what was
// kept only once it was.
#include "shopserver/ShopProcess.h"

#include "DemoDod.h"
#include "DemoOrder.h"
#include "ShopServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QImage>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using shopserver::DemoShop;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString login(ShopClient& client, const ShopProcess& server)
{
    return client.get(server.url("app=member&act=dologin", {{"user_name", "13800138000"}, {"password", md5("123456")}}))
        .json()["data"]
        .toObject()["token"]
        .toString();
}

bool signedIn(ShopClient& client, const ShopProcess& server, const QString& token)
{
    return client.get(server.url("app=member", {{"token", token}})).json()["status"].toInt() == 1;
}

// Runs `statements` on the database file through a connection of its own,
// closed after: the write-ahead log is folded in.
void change(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("damage");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString& statement : statements)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A folder seeded from the bundled data, its database closed.
void seed(const QString& folder)
{
    DemoShop shop;
    QString error;
    ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
    ASSERT_TRUE(shop.load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
}

class ShopStateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(ShopProcess::program()))
            GTEST_SKIP() << "demo executable not built";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    ShopClient client;
};

TEST_F(ShopStateFolderTest, ASignalStopsTheServerAfterTheRequestInHandAndFreesTheFolder)
{
    struct Case {
        const char* name;
        int signal;
    };
    const QList<Case> cases = {
        {"SIGTERM, as scripts/run.sh stops it", SIGTERM},
        {"SIGINT, Ctrl+C on its console", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::number(c.signal));
        const QString file = folder + "/shop.db";
        QStringList answered;
        {
            ShopProcess server;
            ASSERT_TRUE(server.start({"--state", folder})) << server.errors().toStdString();
            // Logins in flight when the signal comes: each one answered is kept.
            QList<QNetworkReply*> replies;
            for (int i = 0; i < 6; ++i)
                replies << client.startGet(server.url("app=member&act=dologin",
                                                      {{"user_name", "13800138000"}, {"password", md5("123456")}}));
            ASSERT_TRUE(testsupport::waitUntil([&] { return replies.first()->isFinished(); }));
            server.signal(c.signal);
            ASSERT_TRUE(server.waitForExit());
            EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(server.exitCode(), 0) << server.errors().toStdString();
            EXPECT_TRUE(server.output().contains("shop server stopped")) << server.output().toStdString();
            testsupport::waitUntil([&] {
                return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); });
            });
            for (QNetworkReply* reply : std::as_const(replies)) {
                const QString token = QJsonDocument::fromJson(reply->readAll())["data"]["token"].toString();
                if (!token.isEmpty())
                    answered << token;
            }
            qDeleteAll(replies);
        }
        EXPECT_FALSE(answered.isEmpty());
        EXPECT_FALSE(QFile::exists(file + "-wal")) << "the log is folded into shop.db";
        EXPECT_FALSE(QFile::exists(folder + "/shop.lock")) << "the folder is free";

        ShopProcess again;
        ASSERT_TRUE(again.start({"--state", folder})) << again.errors().toStdString();
        for (const QString& token : std::as_const(answered))
            EXPECT_TRUE(signedIn(client, again, token)) << token.toStdString();
    }
}

TEST(ShopStateFolder, DamageFoundAtTheStartStopsItWithTheFileNamedAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QStringList damage;
        QString says;
    };
    const QList<Case> cases = {
        // Read past, the member was gone and the number could register again.
        {"a users record that no longer parses",
         {"UPDATE records SET record = substr(record, 1, 20) WHERE name = 'users' AND pos = 1"}, "\"users\""},
        {"a record that is no longer one value",
         {"UPDATE records SET record = '[1, 2]' WHERE name = 'orders' AND pos = 0"}, "\"orders\""},
        {"a value that no longer parses", {"UPDATE top_values SET value = '[\"half' WHERE name = 'dod_desc'"},
         "\"dod_desc\""},
        // Made anew, every session was gone.
        {"the tokens table dropped", {"DROP TABLE tokens"}, "\"tokens\""},
        {"the records table dropped", {"DROP TABLE records"}, "\"records\""},
        {"the version row gone", {"DELETE FROM meta WHERE key = 'schema'"}, "version"},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::number(i));
        const QString file = folder + "/shop.db";
        seed(folder);
        change(file, c.damage);
        const QByteArray before = fileBytes(file);
        ASSERT_FALSE(before.isEmpty());

        DemoShop shop;
        QString error;
        EXPECT_FALSE(shop.openState(folder, ShopState::Start::Keep, &error));
        EXPECT_TRUE(error.contains(file) && error.contains("damaged")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_FALSE(shop.isLoaded());
        EXPECT_TRUE(shop.table("users").isEmpty());
        EXPECT_EQ(fileBytes(file), before) << "the file is as it was";
        EXPECT_FALSE(QFile::exists(folder + "/shop.lock")) << "the folder is given back";
    }
}

// The folder or the database takes no writes: after a kill -9, the lock its
// dead server left cannot go, and that is not "another server". Each case
// runs the server in a mount namespace of its own, where a read-only or
// full place can be made without privileges.
TEST_F(ShopStateFolderTest, AFolderOrDatabaseThatTakesNoWritesIsRefusedForWhatItIs)
{
    const QString folder = dir.filePath("state");
    const QString file = folder + "/shop.db";
    const QString full = dir.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    if (!ShopProcess::namespacesWork(full))
        GTEST_SKIP() << "no mount namespace with mounts of its own here (unshare -Urm)";
    {
        ShopProcess killed;
        ASSERT_TRUE(killed.start({"--state", folder})) << killed.errors().toStdString();
        ASSERT_FALSE(login(client, killed).isEmpty());
        killed.kill();
    }
    ASSERT_TRUE(QFile::exists(folder + "/shop.lock")) << "left by the killed server";

    struct Case {
        const char* name;
        std::function<void()> before;
        QString prelude;
        QString stateFolder;
        QString says;
    };
    const QList<Case> cases = {
        {"a read-only folder after kill -9", [] {}, "mount --bind '" + folder + "' '" + folder
                                                        + "' && mount -o remount,bind,ro '" + folder + "'",
         folder, "is read-only"},
        {"a full folder after kill -9", [] {},
         "mount -t tmpfs -o size=4m tmpfs '" + full + "' && cp -a '" + folder + "/.' '" + full + "/' && "
                 "(dd if=/dev/zero of='" + full + "/filler' bs=4k 2>/dev/null; true)",
         full, "is full"},
        // Was: started, since the lock and a first write fit in what was
        // left, then answered 500 to every change, a login included.
        {"a folder with room for the lock and a page or two", [] {},
         "mount -t tmpfs -o size=8m tmpfs '" + full + "' && cp -a '" + folder + "/.' '" + full + "/' && "
                 "dd if=/dev/zero of='" + full + "/spare' bs=64k count=4 2>/dev/null && "
                 "(dd if=/dev/zero of='" + full + "/filler' bs=4k 2>/dev/null; true) && rm '" + full + "/spare'",
         full, "is full ("},
        // The lock is gone (a clean stop); only the file is read-only.
        {"a read-only shop.db in a writable folder", [&] { QFile::remove(folder + "/shop.lock"); },
         "mount --bind '" + file + "' '" + file + "' && mount -o remount,bind,ro '" + file + "'", folder,
         file + " is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const QByteArray before = fileBytes(file);
        ShopProcess server;
        EXPECT_FALSE(server.start({"--state", c.stateFolder}, c.prelude)) << server.output().toStdString();
        ASSERT_TRUE(server.waitForExit());
        const QString said = server.errors();
        ASSERT_NE(server.exitCode(), ShopProcess::kPreludeFailed) << said.toStdString();
        EXPECT_EQ(server.exitCode(), 1);
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_FALSE(said.contains("another shop server")) << said.toStdString();
        EXPECT_EQ(fileBytes(file), before);
    }
}

// What the console says of feedback is true: the feedback is in the
// database when it is said, and a rolled-back one is never said.
TEST(ShopStateFolder, FeedbackIsSaidToBeKeptOnlyOnceItIsCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QString file = folder + "/shop.db";
    seed(folder);

    // Another reader of the file sees only what is committed.
    const QString reader = QStringLiteral("reader");
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", reader);
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    auto committedFeedback = [&] {
        QSqlQuery query(db);
        query.exec("SELECT count(*) FROM records WHERE name = 'feedbacks'");
        return query.next() ? query.value(0).toInt() : -1;
    };

    ShopServer server;
    QStringList said; // "<line> / <feedback committed then>"
    server.demo().setConsole([&](const QString& line) {
        if (line.startsWith("feedback"))
            said << QStringLiteral("%1 / %2 committed").arg(line).arg(committedFeedback());
    });
    QString error;
    ASSERT_TRUE(server.demo().openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
    ASSERT_TRUE(server.setDemoFallback(true) && server.start());
    ShopClient client;
    auto send = [&] {
        return client.get(server.url("plugins/appapi/index.php?app=feedback&act=add_feedback&content=ok"));
    };

    struct Case {
        const char* name;
        QString statement; // run on the file first
        int status;
        QStringList says;
    };
    const QList<Case> cases = {
        {"its write refused, it is rolled back",
         "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.name = 'feedbacks'"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END",
         500, {}},
        {"kept", "DROP TRIGGER refuse", 200, {"feedback 1 kept / 1 committed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(c.statement)) << query.lastError().text().toStdString();
        query.finish();
        EXPECT_EQ(send().status, c.status);
        EXPECT_EQ(said, c.says);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(reader);
}

// A disk that stops taking writes while the server runs: a stop says what
// was kept, and where, and exits with an error. Was: exit code 0 and
// nothing said, the log left behind. (A disk that turns read-only under
// open files cannot be made without privileges, so the folder fills up:
// the log then cannot be folded in either.)
TEST_F(ShopStateFolderTest, AStopOnAFolderThatTookNoMoreWritesSaysWhatWasKept)
{
    const QString folder = dir.filePath("state");
    const QString full = dir.filePath("full");
    const QString copy = dir.filePath("copy");
    const QString fill = dir.filePath("fill");
    const QString filled = dir.filePath("filled");
    const QString give = dir.filePath("give");
    const QString given = dir.filePath("given");
    seed(folder);
    ASSERT_TRUE(QDir().mkpath(full) && QDir().mkpath(copy));
    if (!ShopProcess::namespacesWork(full))
        GTEST_SKIP() << "no mount namespace with mounts of its own here (unshare -Urm)";
    // In the server's namespace, a watcher fills the folder when told to,
    // and later gives a copy of what it holds.
    auto waitFor = [](const QString& name) { return "while [ ! -e '" + name + "' ]; do sleep 0.05; done; "; };
    const QString prelude = "mount -t tmpfs -o size=16m tmpfs '" + full + "' && cp -a '" + folder + "/.' '" + full
                            + "/' && { ( " + waitFor(fill) + "dd if=/dev/zero of='" + full
                            + "/filler' bs=4k 2>/dev/null; touch '" + filled + "'; " + waitFor(give) + "rm '" + full
                            + "/filler'; cp -a '" + full + "/.' '" + copy + "/' && touch '" + given
                            + "' ) >/dev/null 2>&1 & }";
    const QString feedback = QStringLiteral("菜品很好，上菜有点慢。").repeated(150);
    QString token;
    {
        ShopProcess server;
        ASSERT_TRUE(server.start({"--state", full}, prelude)) << server.errors().toStdString();
        token = login(client, server);
        ASSERT_FALSE(token.isEmpty());
        // Pages the database does not have yet: folding them in needs room.
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(client.get(server.url("app=feedback&act=add_feedback", {{"content", feedback}})).status, 200);
        QFile(fill).open(QIODevice::WriteOnly);
        ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(filled); }, 10000));
        // A change now fails, and is answered as failed.
        EXPECT_EQ(client.get(server.url("app=feedback&act=add_feedback", {{"content", feedback}})).status, 500);
        server.signal(SIGTERM);
        ASSERT_TRUE(server.waitForExit());
        const QString said = server.errors();
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("took no more writes at the stop (it is full")) << said.toStdString();
        EXPECT_TRUE(said.contains(full + "/shop.db-wal")) << said.toStdString();
        EXPECT_TRUE(server.output().contains("not cleanly")) << server.output().toStdString();
    }
    // What it said was kept is there: the next start folds the log in.
    QFile(give).open(QIODevice::WriteOnly);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(given); }, 10000));
    ShopProcess again;
    ASSERT_TRUE(again.start({"--state", copy})) << again.errors().toStdString();
    EXPECT_TRUE(signedIn(client, again, token));
}

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString uploadPortrait(ShopClient& client, const ShopServer& server, const QString& token)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"portrait\"; filename=\"p.png\"");
    image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    image.setBody(pngBytes());
    multi->append(image);
    return ShopClient::wait(client.startPost(server.url("plugins/appapi/index.php?app=member&act=portrait&token=" + token),
                                             multi))
        .json()["data"].toObject()["portrait"]
        .toString();
}

// The pictures' folder: removed while the server runs, it is made again
// with the next upload; files that a killed server wrote for a change it
// never committed are removed at the next start, recorded ones kept.
TEST(ShopStateFolder, TheUploadsFolderIsMadeAgainAndItsStrayFilesRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QString uploads = folder + "/uploads";
    seed(folder);
    QString kept;
    {
        ShopServer server;
        QString error;
        ASSERT_TRUE(server.demo().openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        ASSERT_TRUE(server.setDemoFallback(true) && server.start());
        ShopClient client;
        const QString token = client.get(server.url("plugins/appapi/index.php?app=member&act=dologin&user_name="
                                                    "13800138000&password=" + md5("123456")))
                                  .json()["data"].toObject()["token"]
                                  .toString();
        ASSERT_FALSE(token.isEmpty());
        ASSERT_TRUE(QDir(uploads).removeRecursively());
        // Was: every upload failed until a restart.
        kept = uploadPortrait(client, server, token);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(client.get(kept).status, 200);
    }
    const QString keptName = kept.section('/', -1);
    ASSERT_TRUE(QFile::exists(uploads + "/" + keptName));
    // What kill -9 leaves: a file written, never recorded, and one that
    // QSaveFile had not finished.
    const QStringList strays = {"portrait_1_00112233445566aa.png", "comment_8899aabbccddeeff.jpg.Xk3Pq9"};
    for (const QString& name : strays) {
        QFile file(uploads + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    DemoShop shop;
    QString error;
    ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
    EXPECT_EQ(shop.state().strayUploadsRemoved(), strays.size());
    EXPECT_EQ(QDir(uploads).entryList(QDir::Files | QDir::Hidden), QStringList{keptName});
}

// A folder written before a table was added opens, and gets the table:
// here the codes' table, whose absence once meant a server of the first
// schema.
TEST(ShopStateFolder, AFolderWithoutTheTablesAddedSinceOpensAndGetsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    seed(folder);
    change(folder + "/shop.db", {"DROP TABLE code_state"});
    QString code;
    {
        DemoShop shop;
        QString error;
        ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        EXPECT_TRUE(shop.isLoaded());
        EXPECT_TRUE(shop.findUser("13800138000").has_value());
        code = shop.issueCode("13512345678", "register");
        ASSERT_FALSE(code.isEmpty());
    }
    DemoShop shop;
    QString error;
    ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
    EXPECT_EQ(shop.checkCode("13512345678", code, QString("register")), DemoShop::CodeCheck::Good);
}

// A folder of a server of the first schema, which kept no keys of its
// records and no DOD ledger (its balance was the sum over the paid orders),
// opens with its orders found through the keys made for them, each member's
// DOD as it was, and ids going on past those it gave.
TEST(ShopStateFolder, AFolderOfTheFirstSchemaOpensIndexedWithItsBalancesKept)
{
    namespace dorders = shopserver::demoorders;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    seed(folder);
    QString seededBalance;
    {
        DemoShop shop;
        QString error;
        ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        seededBalance = shopserver::demodod::balanceOf(shop, "1");
    }
    // As the older server left it, with an order of its own placed and paid.
    const QString paidByTheOlderServer = QStringLiteral(
        R"({"order_id":"1042","order_sn":"202601011200001042","user_id":"1","store_id":"51","status":20,)"
        R"("dod":"8.67","pay_amount":"85.00","add_time":"1767240000","pay_time":"1767240060"})");
    change(folder + "/shop.db",
           {"DROP TABLE record_keys", "DELETE FROM meta WHERE key NOT IN ('schema', 'seeded')",
            "UPDATE meta SET value = '1' WHERE key = 'schema'", "DELETE FROM records WHERE name = 'dod_ledger'",
            "DELETE FROM top_values WHERE name = 'dod_ledger'",
            "INSERT INTO records (name, pos, record) SELECT 'orders', max(pos) + 1, '" + paidByTheOlderServer
                + "' FROM records WHERE name = 'orders'"});
    const QString expected = QString::number(seededBalance.toDouble() + 8.67, 'f', 3).remove(QRegularExpression("\\.?0+$"));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        DemoShop shop;
        QString error;
        ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        const auto order = dorders::findOrder(shop, "202601011200001042");
        ASSERT_TRUE(order);
        EXPECT_EQ(order->value("order_id").toString(), "1042");
        EXPECT_TRUE(dorders::ordersOf(shop, "1").contains(*order));
        EXPECT_EQ(shopserver::demodod::balanceOf(shop, "1"), expected) << "credited once, at the first start";
        EXPECT_EQ(shop.nextId("orders", "order_id", 1000).toLongLong(), 1042 + start);
    }
}

// The folder holds the session tokens and the password digests: it and
// everything in it are the owner's only, whatever the umask, and a folder
// an earlier server left readable by others is mended at the start.
TEST(ShopStateFolder, TheFolderAndItsFilesAreTheOwnersOnlyWhateverTheUmask)
{
    struct Umask {
        mode_t saved = ::umask(022);
        ~Umask() { ::umask(saved); }
    } umask022;
    auto modeOf = [](const QString& path) {
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
    };
    struct Case {
        const char* name;
        bool openedBefore; // by a server that left the modes open to others
    };
    const QList<Case> cases = {{"a new folder", false}, {"a folder left open to others", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("state");
        if (c.openedBefore) {
            {
                DemoShop shop;
                QString error;
                ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
                ASSERT_TRUE(shop.load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
                // The member's portrait, so that the start keeps it.
                QJsonArray profiles = shop.table("member_profiles");
                QJsonObject first = profiles.at(0).toObject();
                first.insert("portrait", shop.storeUpload("portrait_1", "png", pngBytes(), "image/png"));
                profiles.replace(0, first);
                shop.setTable("member_profiles", profiles);
            }
            for (const QString& path : {folder, folder + "/uploads"})
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext())
                ASSERT_EQ(::chmod(QFile::encodeName(files.next()).constData(), 0644), 0);
        }
        DemoShop shop;
        QString error;
        ASSERT_TRUE(shop.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        if (!shop.isLoaded())
            ASSERT_TRUE(shop.load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
        shop.storeUpload("portrait_2", "png", pngBytes(), "image/png");
        EXPECT_EQ(shop.state().modesMended() > 0, c.openedBefore);

        const QStringList names = {"", "/uploads", "/shop.db", "/shop.db-wal", "/shop.db-shm", "/shop.lock"};
        for (const QString& name : names)
            EXPECT_EQ(modeOf(folder + name) & 077, 0) << (folder + name).toStdString();
        const QStringList uploads = QDir(folder + "/uploads").entryList(QDir::Files);
        EXPECT_EQ(uploads.size(), c.openedBefore ? 2 : 1);
        for (const QString& name : uploads)
            EXPECT_EQ(modeOf(folder + "/uploads/" + name), 0600) << name.toStdString();
        EXPECT_EQ(modeOf(folder), 0700);
    }
}

// Uploads nothing refers to any more go: a portrait replaced at once, any
// other left over (by a server from before) at the next start. What is
// referred to stays and loads.
TEST(ShopStateFolder, UploadsNothingRefersToAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QString uploads = folder + "/uploads";
    seed(folder);
    QString portrait;
    {
        ShopServer server;
        QString error;
        ASSERT_TRUE(server.demo().openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        ASSERT_TRUE(server.setDemoFallback(true) && server.start());
        ShopClient client;
        const QString token = client.get(server.url("plugins/appapi/index.php?app=member&act=dologin&user_name="
                                                    "13800138000&password=" + md5("123456")))
                                  .json()["data"].toObject()["token"]
                                  .toString();
        ASSERT_FALSE(token.isEmpty());
        QStringList earlier;
        for (int i = 0; i < 5; ++i) {
            if (!portrait.isEmpty())
                earlier << portrait;
            portrait = uploadPortrait(client, server, token);
            ASSERT_FALSE(portrait.isEmpty());
        }
        EXPECT_EQ(QDir(uploads).entryList(QDir::Files), QStringList{portrait.section('/', -1)});
        EXPECT_EQ(client.get(portrait).status, 200);
        for (const QString& old : earlier)
            EXPECT_NE(client.get(old).status, 200) << old.toStdString();
        // As an earlier server left a replaced portrait: recorded, nobody's.
        server.demo().storeUpload("portrait_1", "png", pngBytes(), "image/png");
        EXPECT_EQ(QDir(uploads).entryList(QDir::Files).size(), 2);
    }
    ShopServer server;
    QString error;
    ASSERT_TRUE(server.demo().openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
    EXPECT_EQ(server.demo().uploadsRemovedAtStart(), 1);
    EXPECT_EQ(QDir(uploads).entryList(QDir::Files), QStringList{portrait.section('/', -1)});
    ASSERT_TRUE(server.setDemoFallback(true) && server.start());
    ShopClient client;
    EXPECT_EQ(client.get(server.baseUrl() + "uploads/" + portrait.section('/', -1)).status, 200);
}

} // namespace
