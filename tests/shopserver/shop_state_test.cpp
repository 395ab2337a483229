// The demo shop keeps what it is told in its state folder: across a
// restart, through a failed write, and against files it must not touch.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>

using shopserver::DemoShop;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

// The phone number the restart test registers as a new member; its password only ever goes out as
// md5(kPassword), since every request here sends the digest and never the plain text.
const QString kNewcomer = QStringLiteral("13512345678");
const QString kPassword = QStringLiteral("abc123");

// Each value is percent-encoded on its own before it joins the query, so an '&', '=' or '+' inside
// a value, or Chinese text, reaches the server as data instead of splitting the query. Pairs keep
// the order given, and an empty list gives an empty string.
QString encoded(const Params& params)
{
    QUrlQuery q;
    for (const auto& [key, value] : params)
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return q.query(QUrl::FullyEncoded);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a small solid-colour PNG in memory. The restart test computes it once and later compares
// it byte for byte with what the server serves back.
QByteArray pngPicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A demo server on the state folder, as the executable starts it: the
// folder's data, seeded from the bundled file the first time.
class StateServer {
public:
    // The console hook goes in before anything else, so every line the shop writes afterwards,
    // verification codes included, ends up in console. The && chain stops at the first step that
    // returns false: a folder that will not open leaves the server unstarted and opened false. The
    // error text is then recorded as a failure, while the caller's ASSERT on opened ends the test.
    explicit StateServer(const QString& folder)
    {
        server.demo().setConsole([this](const QString& line) { console << line; });
        QString error;
        opened = server.demo().openState(folder, ShopState::Start::Keep, &error) && server.setDemoFallback(true)
                 && server.start();
        if (!opened)
            ADD_FAILURE() << error.toStdString();
    }

    // app and act go into the path as they are; only params are encoded. An empty act still
    // produces "act=&", and the login check after the failed write relies on that.
    QJsonObject api(const QString& app, const QString& act, const Params& params)
    {
        return client.get(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act + "&" + encoded(params)))
            .json();
    }

    // The console is searched from its newest line back, so after several send_verify calls for
    // one phone the latest code wins. The pattern is anchored at both ends, so only a whole line
    // of exactly that shape counts. With no match the result is an empty string, which register
    // then receives as valid_code.
    QString codeFor(const QString& phone) const
    {
        const QRegularExpression pattern("^verification code for " + phone + ": (\\d{6})$");
        for (qsizetype i = console.size() - 1; i >= 0; --i)
            if (const auto m = pattern.match(console.at(i)); m.hasMatch())
                return m.captured(1);
        return {};
    }

    // Sends a multipart form with store_id 51 and the PNG as comment_file. The whole reply is kept
    // in lastUpload so a test can check the HTTP status and raw body, not only the parsed JSON.
    QJsonObject uploadPhoto(const QString& token, const QByteArray& png)
    {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart store;
        store.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"store_id\"");
        store.setBody("51");
        QHttpPart image;
        image.setHeader(QNetworkRequest::ContentDispositionHeader,
                        "form-data; name=\"comment_file\"; filename=\"photo.png\"");
        image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        image.setBody(png);
        multi->append(store);
        multi->append(image);
        lastUpload = ShopClient::wait(client.startPost(
            server.url("plugins/appapi/index.php?app=member&act=add_comment_image&token=" + token), multi));
        return lastUpload.json();
    }

    ShopServer server;
    ShopClient client;
    // Every line the shop printed, oldest first.
    QStringList console;
    Fetched lastUpload;
    // False until the folder is open, the fallback is set and the server has started.
    bool opened = false;
};

TEST(ShopState, WhatAMemberDidIsStillThereAfterARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QByteArray photo = pngPicture();

    // Held by unique_ptr so that reset() ends the first server before the second opens the same
    // folder; a second opener on a folder in use is refused.
    auto shop = std::make_unique<StateServer>(folder);
    ASSERT_TRUE(shop->opened);
    // 1. register, 2. log in.
    ASSERT_EQ(shop->api("home", "send_verify", {{"user_name", kNewcomer}, {"secret", "x"}})["status"].toInt(), 1);
    const QJsonObject registered = shop->api("member", "register", {{"user_name", kNewcomer},
                                                                    {"password", md5(kPassword)},
                                                                    {"valid_code", shop->codeFor(kNewcomer)},
                                                                    {"isfrom", "5"}});
    ASSERT_EQ(registered["status"].toInt(), 1) << registered["msg"].toString().toStdString();
    const QJsonObject login =
        shop->api("member", "dologin", {{"user_name", kNewcomer}, {"password", md5(kPassword)}, {"isfrom", "5"}});
    const QString token = login["data"].toObject()["token"].toString();
    ASSERT_FALSE(token.isEmpty());
    // 3. place and pay an order: 100.00 at 8.5 tenths, by bank card.
    const QJsonObject placed = shop->api("order", "sub_order", {{"token", token}, {"store_id", "51"},
                                                                {"goods_amount", "100.00"}, {"norebate", "0.00"},
                                                                {"discount", "15.00"}, {"order_amount", "85.00"},
                                                                {"dod", "8.67"}, {"coupons", ""},
                                                                {"pay_amount", "85.00"}, {"order_from", "5"}});
    ASSERT_EQ(placed["status"].toInt(), 1) << placed["msg"].toString().toStdString();
    const QString orderId = placed["data"].toObject()["order_id"].toString();
    const QString orderSn = placed["data"].toObject()["order_sn"].toString();
    // The payment goes to the bank card provider's endpoint as a form, and respCode "0000" is what
    // this test accepts as paid.
    const QJsonObject paid = shop->client.post(shop->server.url("payprovider/bankcard/pay"),
                                               formBody(cardPayment(orderSn, "85.00"))).json();
    ASSERT_EQ(paid["respCode"].toString(), "0000") << paid["respMsg"].toString().toStdString();
    // 4. appraise it with a photo.
    const QJsonObject uploaded = shop->uploadPhoto(token, photo);
    ASSERT_EQ(uploaded["status"].toInt(), 1) << shop->lastUpload.body.toStdString();
    // file_ids carries the file_id the upload returned, which ties the photo to this appraisal.
    const QJsonObject appraised = shop->api("member", "add_comment", {{"token", token}, {"order_id", orderId},
                                                                      {"store_id", "51"}, {"mark_all", "4"},
                                                                      {"comment", QStringLiteral("菜品新鲜")},
                                                                      {"file_ids", uploaded["data"].toObject()["file_id"].toString()}});
    ASSERT_EQ(appraised["msg"].toString(), QStringLiteral("评论成功"));
    // 5. a favourite, 6. the profile.
    ASSERT_EQ(shop->api("home", "collect_items", {{"token", token}, {"item_type", "store"}, {"item_id", "52"}})["msg"]
                  .toString(),
              QStringLiteral("收藏成功"));
    const QJsonObject edited = shop->api("member", "profile", {{"token", token}, {"gender", "2"},
                                                               {"birthday", "1990-05-01"},
                                                               {"address", QStringLiteral("科技园南区 8 栋")}});
    ASSERT_EQ(edited["msg"].toString(), QStringLiteral("修改成功"));

    struct Read {
        const char* name;
        QString app;
        QString act;
        Params params;
    };
    const QList<Read> reads = {
        {"the member behind the old token", "member", "", {{"token", token}}},
        {"the paid, appraised order", "member", "get_order_info", {{"token", token}, {"order_id", orderId}}},
        {"the appraisal with its photo", "member", "get_comment_list", {{"token", token}, {"p", "1"}, {"psize", "10"}}},
        {"the favourite", "member", "get_collect_list", {{"token", token}, {"p", "1"}, {"psize", "10"}}},
    };
    // Answers captured before the stop; after the restart each read must give the same JSON.
    QList<QJsonObject> before;
    for (const Read& r : reads)
        before << shop->api(r.app, r.act, r.params);
    // Kept because the restarted server listens on another port and upload URLs contain the base
    // address.
    const QString oldBase = shop->server.baseUrl();

    // 7. stop, and start again on the same folder (on another port).
    shop.reset();
    shop = std::make_unique<StateServer>(folder);
    ASSERT_TRUE(shop->opened);
    const QString newBase = shop->server.baseUrl();
    for (qsizetype i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(reads[i].name);
        const QJsonObject after = shop->api(reads[i].app, reads[i].act, reads[i].params);
        EXPECT_EQ(after["status"].toInt(), 1);
        // Addresses of the uploads follow the server to its new port.
        const QByteArray expected = QJsonDocument(before[i]).toJson().replace(oldBase.toUtf8(), newBase.toUtf8());
        // Compared as serialized text, so any changed field shows up in full in the failure
        // message.
        EXPECT_EQ(QJsonDocument(after).toJson().toStdString(), expected.toStdString());
    }
    const QJsonObject order = shop->api("member", "get_order_info", {{"token", token}, {"order_id", orderId}})["data"].toObject();
    EXPECT_FALSE(order["pay_time"].toString().isEmpty()) << "paid";

    const QJsonArray comments = shop->api("member", "get_comment_list", {{"token", token}})["data"].toArray();
    ASSERT_EQ(comments.size(), 1);
    // The first attachment of the only comment, which is the photo uploaded before the restart.
    const QString photoUrl = comments.at(0)["attach"].toArray().at(0)["url"].toString();
    ASSERT_TRUE(photoUrl.startsWith(newBase)) << photoUrl.toStdString();
    // The photo must come back byte for byte as it was uploaded.
    EXPECT_EQ(shop->client.get(photoUrl).body, photo) << "the photo loads";
    // The password set at registration still works after the restart.
    EXPECT_EQ(shop->api("member", "dologin", {{"user_name", kNewcomer}, {"password", md5(kPassword)}})["status"].toInt(), 1);
}

TEST(ShopState, AWriteThatFailsIsAnsweredAsSuchAndKeepsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    auto shop = std::make_unique<StateServer>(folder);
    ASSERT_TRUE(shop->opened);
    const QString token =
        shop->api("member", "dologin", {{"user_name", "13800138000"}, {"password", md5("123456")}})["data"]
            .toObject()["token"]
            .toString();
    // Snapshot of the comment_files rows before the upload that cannot be stored.
    const QJsonArray filesBefore = shop->server.demo().table("comment_files");

    // The pictures' folder is gone and a file stands in its place.
    ASSERT_TRUE(QDir(folder + "/uploads").removeRecursively());
    // An empty file now sits where the uploads folder was, so nothing can be written beneath it.
    QFile blocker(folder + "/uploads");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shop->uploadPhoto(token, pngPicture());
    EXPECT_EQ(shop->lastUpload.status, 500);
    // toInt(-1) makes a missing status read as -1, so only an explicit status 0 passes.
    EXPECT_EQ(shop->lastUpload.json()["status"].toInt(-1), 0);
    // No row was added for a picture that never reached the disk.
    EXPECT_EQ(shop->server.demo().table("comment_files"), filesBefore);

    shop.reset();
    ASSERT_TRUE(QFile::remove(folder + "/uploads"));
    // After the blocker is removed, a fresh start must still show no trace of the failed upload.
    shop = std::make_unique<StateServer>(folder);
    ASSERT_TRUE(shop->opened);
    EXPECT_EQ(shop->server.demo().table("comment_files"), filesBefore);
    // The session from before the failed write is still valid.
    EXPECT_EQ(shop->api("member", "", {{"token", token}})["status"].toInt(), 1) << "the login before it is kept";
}

TEST(ShopState, ADamagedOrLockedDatabaseStopsTheStartAndIsLeftAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QString file = folder + "/shop.db";
    {
        // Seeded in its own scope so the DemoShop is gone before the file's bytes are read.
        DemoShop seeded;
        QString error;
        ASSERT_TRUE(seeded.openState(folder, ShopState::Start::Keep, &error)) << error.toStdString();
        ASSERT_TRUE(seeded.load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
    }
    const QByteArray good = fileBytes(file);
    // More than three 4096-byte pages, so that there are pages after the first one to overwrite.
    ASSERT_GT(good.size(), 3 * 4096);

    QByteArray notADatabase = QByteArray("these are somebody's notes, not a database\n").repeated(200);
    // A copy of the good file; from offset 4096 on, the loop replaces every byte with a varying
    // pattern, so the file still begins like a database.
    QByteArray brokenPages = good;
    // The header stays; the pages after the first are overwritten.
    for (qsizetype i = 4096; i < brokenPages.size(); ++i)
        brokenPages[i] = char(0xA5 ^ (i & 0x3F));

    struct Case {
        const char* name;
        QByteArray contents;
        bool lockedByAnother;
        QString says;
    };
    const QList<Case> cases = {
        {"not a database", notADatabase, false, "damaged"},
        {"damaged pages", brokenPages, false, "damaged"},
        {"held by another program", good, true, "locked by another program"},
    };
    // Each case rewrites the database file first, then tries to open the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contents);
        }
        const QString holder = QStringLiteral("holder");
        {
            // The QSqlDatabase lives only in this inner scope, so no handle to the connection is
            // left when removeDatabase runs for it below. In the cases that are not locked it is
            // added but never opened.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", holder);
            other.setDatabaseName(file);
            if (c.lockedByAnother) {
                ASSERT_TRUE(other.open());
                QSqlQuery hold(other);
                // Exclusive locking mode together with BEGIN EXCLUSIVE keeps the lock on the file
                // while the shop tries to open it.
                ASSERT_TRUE(hold.exec("PRAGMA locking_mode=EXCLUSIVE"));
                ASSERT_TRUE(hold.exec("BEGIN EXCLUSIVE"));
            }
            DemoShop shop;
            QString error;
            EXPECT_FALSE(shop.openState(folder, ShopState::Start::Keep, &error));
            EXPECT_TRUE(error.contains(file)) << error.toStdString();
            EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
            // A refused start loads nothing and leaves no empty data in place of the file.
            EXPECT_FALSE(shop.isLoaded());
            EXPECT_TRUE(shop.table("stores").isEmpty()) << "never starts over the data empty";
            EXPECT_EQ(fileBytes(file), c.contents) << "the file is as it was";
            // Closing releases the lock before the next case rewrites the file.
            other.close();
        }
        QSqlDatabase::removeDatabase(holder);
    }
}

TEST(ShopState, ASecondServerOnTheFolderIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    auto first = std::make_unique<DemoShop>();
    ASSERT_TRUE(first->openState(dir.path(), ShopState::Start::Keep, &error)) << error.toStdString();
    DemoShop second;
    EXPECT_FALSE(second.openState(dir.path(), ShopState::Start::Keep, &error));
    EXPECT_TRUE(error.contains("another shop server")) << error.toStdString();
    // The error names the folder by its absolute path.
    EXPECT_TRUE(error.contains(QDir(dir.path()).absolutePath())) << error.toStdString();
    // ... and once the first has stopped, it starts.
    first.reset();
    // The same DemoShop that was refused opens the folder once the first one is gone.
    EXPECT_TRUE(second.openState(dir.path(), ShopState::Start::Keep, &error)) << error.toStdString();
}

} // namespace
