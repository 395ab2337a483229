// Writes sent again with their key: the first answer comes back and the
// write is done once, whoever asks and however the session went meanwhile;
// the answers live a day, survive a restart, and a folder from before they
// were kept still opens.
#include "shopserver/ShopClient.h"

#include "DemoRepeats.h"
#include "ShopServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

using shopserver::DemoShop;
using shopserver::Request;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

const QString kApi = QStringLiteral("plugins/appapi/index.php?");

class DemoRepeatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.demo().setClock([this] { return nowMs; });
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        token = logIn();
        ASSERT_FALSE(token.isEmpty());
    }

    QString logIn()
    {
        return get("app=member&act=dologin", {{"user_name", "13800138000"}, {"password", md5("123456")}})["data"]
            .toObject()["token"]
            .toString();
    }

    QJsonObject get(const QString& route, const Params& params)
    {
        QUrlQuery query;
        for (const auto& [key, value] : params)
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return client.get(server.url(kApi + route + u'&' + query.query(QUrl::FullyEncoded))).json();
    }

    // A form whose names and values are escaped whole, whatever they hold.
    QJsonObject post(const QString& route, const Params& params)
    {
        QStringList fields;
        for (const auto& [key, value] : params)
            fields << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        return client.post(server.url(kApi + route), fields.join(u'&').toLatin1()).json();
    }

    int favourites()
    {
        return int(get("app=member&act=get_collect_list", {{"token", token}, {"p", "1"}, {"psize", "50"}})["data"]
                       .toArray()
                       .size());
    }

    int rows(const QString& table) { return int(server.demo().table(table).size()); }

    ShopServer server;
    ShopClient client;
    QString token;
    qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
};

} // namespace

// Each write once, however often its key is sent; a new key is a new write.
TEST_F(DemoRepeatsTest, ARepeatedKeyGetsTheFirstAnswerAndTheWriteIsDoneOnce)
{
    struct Case {
        const char* name;
        QString route;
        std::function<Params()> params;
        std::function<int()> count; // what one write changes by one
    };
    const QList<Case> cases = {
        {"feedback", "app=feedback&act=add_feedback",
         [&] { return Params{{"token", token}, {"content", "门口的台阶太滑"}}; }, [&] { return rows("feedbacks"); }},
        // A toggle sent twice would take the favourite out again.
        {"favourite", "app=home&act=collect_items",
         [&] { return Params{{"token", token}, {"item_type", "store"}, {"item_id", "51"}}; },
         [&] { return favourites(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.count();
        Params keyed = c.params();
        keyed.append({"request_key", QStringLiteral("k-%1").arg(c.name)});
        const QJsonObject first = get(c.route, keyed);
        ASSERT_EQ(first["status"].toInt(), 1) << first["msg"].toString().toStdString();
        EXPECT_EQ(get(c.route, keyed), first);
        EXPECT_EQ(get(c.route, keyed), first);
        EXPECT_EQ(c.count(), before + 1);

        // The same key with other values, or another key, is another write.
        Params other = c.params();
        other.append({"request_key", QStringLiteral("k2-%1").arg(c.name)});
        get(c.route, other);
        EXPECT_NE(c.count(), before + 1);
    }
}

// The key is the member's, not the token's: a renewed session repeats it; a
// guest's keys (a registration) stand apart from the member's.
TEST_F(DemoRepeatsTest, TheMemberNotTheTokenOwnsAKey)
{
    const Params favourite{{"item_type", "store"}, {"item_id", "51"}, {"request_key", "heart-1"}};
    auto withToken = [&](const QString& t) {
        Params p = favourite;
        p.append({"token", t});
        return p;
    };
    const int before = favourites();
    const QJsonObject first = get("app=home&act=collect_items", withToken(token));
    ASSERT_EQ(first["msg"].toString(), QStringLiteral("收藏成功"));
    const QString second = logIn();
    ASSERT_NE(second, token);
    EXPECT_EQ(get("app=home&act=collect_items", withToken(second)), first);
    EXPECT_EQ(favourites(), before + 1) << "added once";

    // A guest with the member's key is not the member: refused as a guest.
    EXPECT_EQ(get("app=home&act=collect_items", withToken(""))["msg"].toString(), QStringLiteral("请先登录"));
}

// A write that ends its own session (a password change) is asked again with
// the token it ended, and answered as the first time.
TEST_F(DemoRepeatsTest, AWriteThatEndsItsSessionIsAnsweredAgainToItsToken)
{
    const QString path = "app=member&act=edit_password&token=" + token;
    const Params change{{"token", token}, {"orig_password", md5("123456")}, {"new_password", md5("654321")},
                        {"request_key", "pw-1"}};
    const QJsonObject first = get(path, change);
    ASSERT_EQ(first["status"].toInt(), 1) << first["msg"].toString().toStdString();
    EXPECT_EQ(get(path, change), first);
}

// Kept a day: a key sent again after that is a new write.
TEST_F(DemoRepeatsTest, AnAnswerIsKeptForADay)
{
    const Params feedback{{"token", token}, {"content", "好"}, {"request_key", "day-1"}};
    const int before = rows("feedbacks");
    get("app=feedback&act=add_feedback", feedback);
    nowMs += shopserver::DemoRepeats::kKeepMs - 60'000;
    get("app=feedback&act=add_feedback", feedback);
    EXPECT_EQ(rows("feedbacks"), before + 1);
    nowMs += 120'000;
    get("app=feedback&act=add_feedback", feedback);
    EXPECT_EQ(rows("feedbacks"), before + 2);
}

// A try that comes while the first of its key is still being carried out
// is told to ask again, and nothing is done twice.
TEST_F(DemoRepeatsTest, ARepeatDuringTheFirstIsToldToAskAgain)
{
    std::optional<shopserver::Reply> inner;
    server.demo().route("test", "slow_write", [&](const Request& request) {
        if (!inner)
            inner = server.demo().handle(request);
        return DemoShop::ok(QStringLiteral("done"));
    });
    server.demo().markWrites({"test/slow_write"});
    const QJsonObject first = get("app=test&act=slow_write", {{"token", token}, {"request_key", "busy-1"}});
    EXPECT_EQ(first["msg"].toString(), QStringLiteral("done"));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->status, shopserver::DemoRepeats::kBusyStatus);
    // Once done, the repeat is answered as the first.
    EXPECT_EQ(get("app=test&act=slow_write", {{"token", token}, {"request_key", "busy-1"}}), first);
}

// Only writes keep their answers, and a write's values are told apart
// whatever characters they hold: no crafted request passes for another.
TEST_F(DemoRepeatsTest, OnlyWritesKeepAnswersAndValuesAreToldApart)
{
    const ShopState& state = server.demo().state();
    auto keptBy = [&](const QString& owner) { return state.answersOf(owner, 0).count; };
    const QString member = server.demo().tokenOwner(token);

    // Reads with a key, as many as one likes, keep nothing.
    for (int i = 0; i < 50; ++i)
        get("app=home&act=", {{"city_id", "2765"}, {"request_key", QStringLiteral("read-%1").arg(i)}});
    EXPECT_EQ(keptBy("-"), 0) << "a guest's reads";
    const QJsonObject before = get("app=member&act=get_collect_list",
                                   {{"token", token}, {"p", "1"}, {"psize", "50"}, {"request_key", "list-1"}});
    EXPECT_EQ(keptBy(member), 0) << "a member's read";
    // So a read sent again with its key reads what is there now.
    get("app=home&act=collect_items",
        {{"token", token}, {"item_type", "store"}, {"item_id", "61"}, {"request_key", "w-1"}});
    const QJsonObject after = get("app=member&act=get_collect_list",
                                  {{"token", token}, {"p", "1"}, {"psize", "50"}, {"request_key", "list-1"}});
    EXPECT_EQ(after["data"].toArray().size(), before["data"].toArray().size() + 1);
    EXPECT_EQ(keptBy(member), 1) << "the write's answer";

    // One key, values that joined as "name=value&" would read the same.
    struct Case {
        const char* name;
        Params first;
        Params second;
    };
    const QList<Case> cases = {
        {"a value holding the next field", {{"content", "D1&zz=1"}}, {{"content", "D1"}, {"zz", "1"}}},
        {"a name holding a value", {{"content", "D1"}, {"zz=1&y", "2"}}, {{"content", "D1"}, {"zz", "1&y=2"}}},
        {"a value holding a separator", {{"content", "甲"}, {"zz", "="}}, {{"content", "甲"}, {"zz=", ""}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("same-%1").arg(++n);
        const int rowsBefore = rows("feedbacks");
        for (const Params& values : {c.first, c.second}) {
            Params keyed = values;
            keyed.append({"token", token});
            keyed.append({"request_key", key});
            EXPECT_EQ(post("app=feedback&act=add_feedback", keyed)["status"].toInt(), 1);
        }
        EXPECT_EQ(rows("feedbacks"), rowsBefore + 2) << "two writes";
    }
}

// A member's or the guests' flood of keys keeps a bounded number of
// answers; a member's own repeats are answered from what is kept, and past
// his bound he is told to wait instead of losing what he just did.
TEST_F(DemoRepeatsTest, WhatOneCallerMakesTheShopKeepIsBounded)
{
    using shopserver::DemoRepeats;
    DemoShop& shop = server.demo();
    int runs = 0;
    shop.route("test", "note", [&](const Request&) {
        ++runs;
        return DemoShop::ok(QStringLiteral("记下了"));
    });
    shop.markWrites({"test/note"});
    const QString member = shop.tokenOwner(token);
    auto note = [&](const QString& who, const QString& key) {
        Request request;
        request.routeKey = QStringLiteral("test/note");
        request.query = {{"request_key", key}, {"token", who}};
        return shop.handle(request).value();
    };
    auto keptBy = [&](const QString& owner) { return shop.state().answersOf(owner, 0).count; };

    note(token, "mine-0");
    // Guests (and tokens that are nobody's) count together, and their
    // oldest answers make room.
    for (int i = 0; i < DemoRepeats::kAnswersOfGuests + 20; ++i)
        note(i % 2 ? QString() : QStringLiteral("forged-%1").arg(i), QStringLiteral("guest-%1").arg(i));
    EXPECT_EQ(keptBy("-"), DemoRepeats::kAnswersOfGuests);
    EXPECT_EQ(keptBy(member), 1);
    runs = 0;
    note(token, "mine-0");
    EXPECT_EQ(runs, 0) << "the member's answer outlived the guests' flood";

    // The member up to his bound within the hour; then refused, unrun.
    for (int i = 1; i < DemoRepeats::kAnswersPerMember; ++i)
        note(token, QStringLiteral("mine-%1").arg(i));
    EXPECT_EQ(keptBy(member), DemoRepeats::kAnswersPerMember);
    runs = 0;
    const shopserver::Reply refused = note(token, "mine-new");
    EXPECT_EQ(QJsonDocument::fromJson(refused.body)["status"].toInt(-1), 0);
    EXPECT_TRUE(QString::fromUtf8(refused.body).contains(QStringLiteral("操作过于频繁")))
        << refused.body.toStdString();
    EXPECT_EQ(runs, 0);
    note(token, "mine-5");
    EXPECT_EQ(runs, 0) << "his repeats are still answered";
    // An hour on, his oldest answer makes room.
    nowMs += DemoRepeats::kMinKeepMs;
    EXPECT_EQ(note(token, "mine-new").status, 200);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(keptBy(member), DemoRepeats::kAnswersPerMember);
}

// The answers are kept with the state: a restarted server still knows them,
// and a state folder written before they were kept opens and starts keeping.
TEST(DemoRepeatsState, AnswersOutliveARestartAndOldFoldersOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    auto run = [&](const std::function<void(ShopServer&, ShopClient&, const QString&)>& body) {
        ShopServer server;
        QString error;
        server.demo().setConsole([](const QString&) {});
        ASSERT_TRUE(server.demo().openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        if (!server.demo().isLoaded())
            ASSERT_TRUE(server.demo().load(DemoShop::bundledDataFile()));
        ASSERT_TRUE(server.setDemoFallback(true) && server.start());
        ShopClient client;
        const QString token = client
                                  .get(server.url(kApi + "app=member&act=dologin&user_name=13800138000&password="
                                                  + md5("123456")))
                                  .json()["data"]
                                  .toObject()["token"]
                                  .toString();
        body(server, client, token);
        server.stop();
        server.demo().closeState();
    };
    auto toggle = [](ShopServer& server, ShopClient& client, const QString& token, const QString& key) {
        return client
            .get(server.url(kApi + "app=home&act=collect_items&item_type=store&item_id=51&token=" + token
                            + "&request_key=" + key))
            .json();
    };
    QJsonObject first;
    run([&](ShopServer& server, ShopClient& client, const QString& token) {
        first = toggle(server, client, token, "restart-1");
    });
    ASSERT_EQ(first["msg"].toString(), QStringLiteral("收藏成功"));
    run([&](ShopServer& server, ShopClient& client, const QString& token) {
        EXPECT_EQ(toggle(server, client, token, "restart-1"), first);
    });

    // As a server from before left it: no table of answers.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(folder + "/shop.db");
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("DROP TABLE answers"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    run([&](ShopServer& server, ShopClient& client, const QString& token) {
        // Forgotten with its table: a new toggle, which takes it out.
        EXPECT_EQ(toggle(server, client, token, "restart-1")["msg"].toString(), QStringLiteral("取消收藏成功"));
        const QJsonObject again = toggle(server, client, token, "restart-2");
        EXPECT_EQ(toggle(server, client, token, "restart-2"), again);
    });

    // As a server from before the answers had owners left it: its answers,
    // found by another digest, are forgotten; new ones are kept.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(folder + "/shop.db");
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("DROP TABLE answers"));
        ASSERT_TRUE(query.exec("CREATE TABLE answers (slot TEXT PRIMARY KEY, kept_ms INTEGER NOT NULL,"
                               " status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB NOT NULL)"));
        ASSERT_TRUE(query.exec("INSERT INTO answers VALUES ('1|home/collect_items|old|x', 0, 200, 'text/plain', 'x')"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    run([&](ShopServer& server, ShopClient& client, const QString& token) {
        EXPECT_EQ(server.demo().state().answersOf(server.demo().tokenOwner(token), 0).count, 0);
        const QJsonObject again = toggle(server, client, token, "restart-3");
        EXPECT_EQ(toggle(server, client, token, "restart-3"), again);
        EXPECT_EQ(server.demo().state().answersOf(server.demo().tokenOwner(token), 0).count, 1);
    });
}
