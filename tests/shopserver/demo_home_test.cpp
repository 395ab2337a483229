// The demo shop's home page and store endpoints, over loopback as the app calls them.
#include "shopserver/ShopClient.h"

#include "DemoStores.h"
#include "ShopServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

using shopserver::DemoShop;
using shopserver::ShopServer;

namespace {

// City ids as sent in region_ids and city_id; get_area_id returns them for the matching city
// names.
const QString shenzhen = "2765";
const QString guangzhou = "2755";
// get_area_id resolves this city, but storePage returns zero stores for it, which the empty-city
// checks rely on.
const QString dongguan = "2786"; // known to the server, no stores yet

// Collects row[key] as text from each row; a missing key gives an empty string.
QStringList ids(const QJsonArray& rows, const char* key)
{
    QStringList out;
    for (const QJsonValue& row : rows)
        out << row[key].toString();
    return out;
}

class DemoHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No state folder is opened here, unlike the guest-store fixture; the fallback is switched
        // on before start.
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
    }

    // GET as the gateway sends it: the path on the base, "token" first, the caller's keys over it.
    // Replies are const so that reply["data"]["key"] reads through.
    const QJsonObject get(const QString& path, const Params& params, const QString& token = {})
    {
        QUrlQuery q;
        // "token" is always added, even when empty, so every request carries "token=".
        q.addQueryItem("token", token);
        for (const auto& [key, value] : params)
            q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // The path must already hold "?", because the query is joined with "&".
        const Fetched f = client.get(server.baseUrl() + path + "&" + q.query(QUrl::FullyEncoded));
        EXPECT_EQ(f.status, 200) << path.toStdString();
        return f.json();
    }

    const QJsonObject api(const QString& app, const QString& act, const Params& params, const QString& token = {})
    {
        return get("plugins/appapi/index.php?app=" + app + (act.isEmpty() ? QString() : "&act=" + act), params, token);
    }

    // The home page's twelve store-page parameters.
    const QJsonObject storePage(const QString& cityId, int page, const QString& lng = "114.027127", const QString& lat = "22.532482")
    {
        // region_ids and city_id both take cityId; psize 7 is what the paging checks count
        // against.
        return api("home", {}, {{"ad_id", "14"}, {"p", QString::number(page)}, {"psize", "7"}, {"top_id", "1"},
                                {"sort", "1"}, {"lng", lng}, {"lat", lat}, {"distance", ""}, {"region_ids", cityId},
                                {"recommended", "1"}, {"city_id", cityId}, {"get_storelist", "10"}});
    }

    const QJsonObject detail(const QString& storeId, const QString& token = {})
    {
        return api("store", "get_store_detail", {{"store_id", storeId}}, token);
    }

    const QJsonObject toggle(const QString& storeId, const QString& token)
    {
        return api("home", "collect_items", {{"item_type", "store"}, {"item_id", storeId}, {"top_id", "1"}, {"type", "1"}}, token);
    }

    QString login(const QString& user, const QString& password)
    {
        return api("member", "dologin", {{"user_name", user}, {"password", md5(password)}, {"isfrom", "5"}})["data"]["token"].toString();
    }

    // A picture address of a reply: on this server, and a picture that loads.
    void expectPicture(const QString& url)
    {
        SCOPED_TRACE(url.toStdString());
        // An ASSERT, so an address outside the server's images folder is never fetched;
        // QImage::fromData gives a null image when the bytes do not decode.
        ASSERT_TRUE(url.startsWith(server.baseUrl() + "images/"));
        const Fetched f = client.get(url);
        EXPECT_EQ(f.status, 200);
        EXPECT_FALSE(QImage::fromData(f.body).isNull());
    }

    ShopServer server;
    ShopClient client;
};

TEST(DemoStoreData, ExtraFilesJoinTheMainOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QJsonObject& object) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(object).toJson());
    };
    // The extras are written out of name order (b before a) to show that the merge follows file
    // names, not write order.
    write("shop.json", {{"users", QJsonArray{QJsonObject{{"user_id", "1"}}}}, {"note", "main"}});
    write("shop-b.json", {{"users", QJsonArray{QJsonObject{{"user_id", "3"}}}}});
    write("shop-a.json", {{"users", QJsonArray{QJsonObject{{"user_id", "2"}}}}, {"note", "extra"}});
    write("other-c.json", {{"users", QJsonArray{QJsonObject{{"user_id", "9"}}}}});

    DemoShop shop;
    ASSERT_TRUE(shop.load(dir.filePath("shop.json")));
    // Rows join in the order main, shop-a, shop-b; other-c.json does not share the main file's
    // name prefix, so its user 9 is left out.
    EXPECT_EQ(ids(shop.table("users"), "user_id"), QStringList({"1", "2", "3"}));
    // A top-level value from an extra file replaces the main file's "note".
    EXPECT_EQ(shop.value("note").toString(), "extra");

    write("shop-z.json", {{"users", QJsonArray{}}});
    // Three bytes leave invalid JSON, so one broken extra fails the whole load, and the error
    // names that file.
    QFile(dir.filePath("shop-z.json")).resize(3); // cut short: the whole load fails
    QString error;
    EXPECT_FALSE(DemoShop().load(dir.filePath("shop.json"), &error));
    EXPECT_TRUE(error.contains("shop-z.json")) << error.toStdString();
}

// Every picture the data names is there, and the cities and stores the screens are tested against.
TEST(DemoStoreData, NamesOnlyPicturesThatExist)
{
    DemoShop shop;
    ASSERT_TRUE(shop.load(DemoShop::bundledDataFile()));
    const QDir images(ShopServer::bundledImagesFolder());
    QStringList named;
    for (const QJsonValue& store : shop.table("stores"))
        named << store["store_logo"].toString();
    for (const auto& [table, key] : QList<QPair<QString, QString>>{
             {"store_categories", "pic"}, {"adverts", "thumb"}, {"recommends", "img"}})
        for (const QJsonValue& row : shop.table(table))
            named << row[key].toString();
    for (const QJsonValue& comment : shop.table("store_comments"))
        for (const QJsonValue& photo : comment["attach"].toArray())
            named << photo["url"].toString();
    // An empty picture name fails too, not only a missing file.
    for (const QString& file : named)
        EXPECT_TRUE(!file.isEmpty() && images.exists(file)) << file.toStdString();

    const auto city = shopserver::demostores::findCity(shop, shenzhen);
    ASSERT_TRUE(city);
    EXPECT_EQ((*city)["city_name"].toString(), QStringLiteral("深圳市"));
    // An empty filter argument; Shenzhen must have at least 30 stores, which the paging test
    // builds on.
    EXPECT_GE(shopserver::demostores::storesIn(shop, shenzhen, {}).size(), 30);
}

TEST_F(DemoHomeTest, HomeChainAnswersWhatTheHomePageReads)
{
    const QJsonObject headlines = api("home", "advertIndex12", {});
    EXPECT_EQ(headlines["status"].toInt(), 1);
    const QJsonArray index1 = headlines["data"]["index1"].toArray();
    ASSERT_FALSE(index1.isEmpty());
    for (const QJsonValue& h : index1) {
        EXPECT_FALSE(h["title"].toString().isEmpty());
        const Fetched page = client.get(h["url"].toString());
        EXPECT_EQ(page.status, 200);
        // The page must contain the title HTML-escaped, as it would appear in markup.
        EXPECT_TRUE(QString::fromUtf8(page.body).contains(h["title"].toString().toHtmlEscaped()));
    }
    const QJsonArray index2 = headlines["data"]["index2"].toArray();
    ASSERT_EQ(index2.size(), 3);
    for (const QJsonValue& r : index2) {
        expectPicture(r["img"].toString());
        EXPECT_TRUE(r["url"].toString().startsWith(server.baseUrl()));
    }

    const QJsonObject first = storePage(shenzhen, 1);
    EXPECT_EQ(first["status"].toInt(), 1);
    const QJsonObject data = first["data"].toObject();
    const QJsonArray banners = data["advert_list"].toArray();
    ASSERT_FALSE(banners.isEmpty());
    expectPicture(banners[0]["thumb"].toString());
    const QJsonArray categories = data["cate_list"].toArray();
    ASSERT_EQ(categories.size(), 8);
    EXPECT_EQ(categories[0]["cate_name"].toString(), QStringLiteral("餐饮"));
    // The app reads cate_id as a string, so its JSON type is checked, not only its value.
    EXPECT_TRUE(categories[0]["cate_id"].isString());
    expectPicture(categories[7]["pic"].toString());
    // At least 30 stores at 7 per page means at least 5 pages, since 30 / 7 rounds up to 5.
    EXPECT_GE(data["store_num"].toInt(), 30);

    // Paging: psize 7 up to "page_total"; each store once; a page past the end is empty.
    const int pages = data["page_total"].toInt();
    ASSERT_GE(pages, 2);
    QStringList seen;
    // Runs one page past page_total to check that the extra page is empty yet still reports the
    // same total.
    for (int p = 1; p <= pages + 1; ++p) {
        SCOPED_TRACE(p);
        // Page 1 reuses the reply already fetched.
        const QJsonObject reply = p == 1 ? first : storePage(shenzhen, p);
        EXPECT_EQ(reply["data"]["page_total"].toInt(), pages);
        const QJsonArray stores = reply["data"]["store_list"].toArray();
        EXPECT_EQ(stores.isEmpty(), p > pages);
        EXPECT_LE(stores.size(), 7);
        // Every page before the last is full; only the last may be short.
        if (p < pages)
            EXPECT_EQ(stores.size(), 7);
        for (const QJsonValue& s : stores) {
            EXPECT_TRUE(s["store_id"].isString());
            EXPECT_FALSE(s["store_name"].toString().isEmpty());
            EXPECT_FALSE(s["address"].toString().isEmpty());
            // One digit with an optional single decimal, such as "4" or "4.5".
            EXPECT_TRUE(QRegularExpression("^\\d(\\.\\d)?$").match(s["store_disvalue"].toString()).hasMatch());
            EXPECT_TRUE(s["mark_all"].isDouble());
            EXPECT_GE(s["mark_all"].toDouble(), 0);
            EXPECT_LE(s["mark_all"].toDouble(), 5);
            // Whole metres such as "350m", or kilometres with one decimal such as "1.2km".
            EXPECT_TRUE(QRegularExpression("^\\d+(m|\\.\\dkm)$").match(s["distance"].toString()).hasMatch());
            EXPECT_TRUE(s["lat_api"].isDouble() && s["lng_api"].isDouble());
            EXPECT_FALSE(s["tel"].toString().isEmpty());
            EXPECT_TRUE(s["store_logo"].toString().startsWith(server.baseUrl() + "images/"));
        }
        seen += ids(stores, "store_id");
    }
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), seen.size());
    // More than (pages - 1) * 7 stores means the last page is not empty; with 33 stores there are
    // 5 pages, and 33 > 28.
    EXPECT_GT(seen.size(), (pages - 1) * 7);
    EXPECT_FALSE(seen.contains("95")); // not published

    // Distances are measured from the position sent.
    const QJsonObject near = first["data"]["store_list"][0].toObject();
    // Sending the first store's own position, to six decimals, expects the top store of the new
    // list at "0m", so the listing must put the nearest store first.
    const QJsonObject atStore = storePage(shenzhen, 1, QString::number(near["lng_api"].toDouble(), 'f', 6),
                                          QString::number(near["lat_api"].toDouble(), 'f', 6));
    EXPECT_EQ(atStore["data"]["store_list"][0]["distance"].toString(), "0m");
    // With no position sent there is nothing to measure from, so distance is an empty string.
    EXPECT_EQ(storePage(shenzhen, 1, "", "")["data"]["store_list"][0]["distance"].toString(), "");

    // Another city has its own stores; a city not opened has none.
    const QJsonObject canton = storePage(guangzhou, 1, "113.264434", "23.129162")["data"].toObject();
    EXPECT_GT(canton["store_num"].toInt(), 0);
    for (const QString& id : ids(canton["store_list"].toArray(), "store_id"))
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
    const QJsonObject empty = storePage(dongguan, 1);
    EXPECT_EQ(empty["status"].toInt(), 1);
    // toInt(-1) makes a missing key fail instead of reading as 0.
    EXPECT_EQ(empty["data"]["store_num"].toInt(-1), 0);
    EXPECT_EQ(empty["data"]["page_total"].toInt(-1), 0);
    EXPECT_TRUE(empty["data"]["store_list"].isArray());
    EXPECT_TRUE(empty["data"]["store_list"].toArray().isEmpty());

    // Hot cities on the path with the leading "/", then a picked city's id.
    const Fetched hot = client.get(server.baseUrl() + "/plugins/appapi/index.php?app=hatch&act=get_hatch_city&token=");
    EXPECT_EQ(hot.json()["code"].toInt(-1), 0);
    EXPECT_TRUE(hot.json()["data"].toArray().contains(QStringLiteral("广州市")));
    EXPECT_EQ(api("home", "get_area_id", {{"city", QStringLiteral("广州市")}})["data"].toString(), guangzhou);
    EXPECT_EQ(api("home", "get_area_id", {{"city", QStringLiteral("东莞市")}})["data"].toString(), dongguan);
    // An unknown city gets status 0.
    EXPECT_EQ(api("home", "get_area_id", {{"city", QStringLiteral("火星市")}})["status"].toInt(-1), 0);
}

TEST_F(DemoHomeTest, StoreDetailAndStatusByStore)
{
    struct Case {
        QString storeId;
        bool found;
        int isClosing;
        // takesBills means check_store_status answers 1 and the detail's status is 7; otherwise
        // the status call answers 0 with an array in "data".
        bool takesBills;
        bool appraised;
    };
    const QList<Case> cases = {
        {"51", true, 0, true, true},   // open, many appraisals
        {"54", true, 1, true, true},   // closed now
        {"61", true, 0, true, false},  // no appraisals
        {"66", true, 0, true, true},   // the detail's fallback store
        {"95", true, 0, false, false}, // no longer published
        {"9999", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeId.toStdString());
        const QJsonObject reply = detail(c.storeId);
        // check_store_status is checked for every case, including the unknown 9999, before the
        // found and not-found branches split.
        const QJsonObject status = api("store", "check_store_status", {{"store_id", c.storeId}});
        EXPECT_EQ(status["status"].toInt(-1), c.takesBills ? 1 : 0);
        EXPECT_EQ(status["data"].isArray(), !c.takesBills);
        if (!c.found) {
            EXPECT_EQ(reply["status"].toInt(-1), 0);
            EXPECT_FALSE(reply["msg"].toString().isEmpty());
            continue;
        }
        ASSERT_EQ(reply["status"].toInt(), 1);
        const QJsonObject store = reply["data"].toObject();
        EXPECT_EQ(store["store_id"].toString(), c.storeId);
        for (const char* key : {"store_name", "region_name", "address", "business_time", "tel", "discount_notice",
                                "description", "store_disvalue"})
            EXPECT_FALSE(store[key].toString().isEmpty()) << key;
        EXPECT_EQ(store["is_closing"].toInt(-1), c.isClosing);
        // Without a token no store is a favourite.
        EXPECT_EQ(store["is_collect"].toInt(-1), 0);
        EXPECT_EQ(store["status"].toInt() == 7, c.takesBills);
        EXPECT_TRUE(store["lat_api"].isDouble() && store["lng_api"].isDouble());
        expectPicture(store["store_logo"].toString());
        const QJsonArray comments = store["comment"].toArray();
        EXPECT_EQ(!comments.isEmpty(), c.appraised);
        // The detail carries at most three appraisals.
        EXPECT_LE(comments.size(), 3);
    }

    // The detail's appraisals are the newest of the full list, with photos and replies as listed.
    const QJsonArray latest = detail("51")["data"]["comment"].toArray();
    const QJsonArray firstPage = api("store", "get_store_comment", {{"p", "1"}, {"psize", "10"}, {"store_id", "51"}})["data"]["comment"].toArray();
    ASSERT_EQ(latest.size(), 3);
    // The three in the detail must equal, field for field, the first three of the full list's page
    // 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(latest[i], firstPage[i]);
}

TEST_F(DemoHomeTest, FavouriteToggleFollowsTheUserOfTheToken)
{
    const QString first = login("13800138000", "123456");
    const QString second = login("heyue_li", "abc123");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const auto collected = [&](const QString& storeId, const QString& token) {
        return detail(storeId, token)["data"]["is_collect"].toInt(-1);
    };

    // Store 52 is already a favourite of the first user in the bundled data, and not of the
    // second.
    EXPECT_EQ(collected("52", first), 1); // seeded favourite
    EXPECT_EQ(collected("52", second), 0);

    const QJsonObject guest = toggle("51", "");
    EXPECT_EQ(guest["status"].toInt(-1), 0);
    // The guest is refused: the success message must not appear, whatever the exact wording.
    EXPECT_NE(guest["msg"].toString(), QStringLiteral("收藏成功"));
    EXPECT_EQ(toggle("9999", first)["status"].toInt(-1), 0);

    const QJsonObject added = toggle("51", first);
    EXPECT_EQ(added["status"].toInt(), 1);
    EXPECT_EQ(added["msg"].toString(), QStringLiteral("收藏成功"));
    EXPECT_EQ(collected("51", first), 1);
    EXPECT_EQ(collected("51", second), 0);
    EXPECT_EQ(collected("51", ""), 0);

    // The same request again takes it out; the app reads any other message as "not a favourite".
    const QJsonObject removed = toggle("51", first);
    EXPECT_EQ(removed["status"].toInt(), 1);
    EXPECT_NE(removed["msg"].toString(), QStringLiteral("收藏成功"));
    EXPECT_FALSE(removed["msg"].toString().isEmpty());
    EXPECT_EQ(collected("51", first), 0);

    // Another session of the same user sees the same favourites; a logged-out token counts as a guest.
    const QString again = login("13800138000", "123456");
    EXPECT_EQ(toggle("51", again)["msg"].toString(), QStringLiteral("收藏成功"));
    EXPECT_EQ(collected("51", first), 1);
    api("member", "logout", {{"user_name", "13800138000"}}, first);
    // After logout, the first token is refused like a guest's, while the other session keeps
    // working.
    EXPECT_EQ(toggle("51", first)["status"].toInt(-1), 0);
    EXPECT_EQ(collected("51", again), 1);
}

TEST_F(DemoHomeTest, AppraisalsPageByTen)
{
    const auto page = [&](const QString& storeId, int p) {
        return api("store", "get_store_comment", {{"p", QString::number(p)}, {"psize", "10"}, {"store_id", storeId}});
    };
    QJsonArray all;
    QList<int> sizes;
    for (int p = 1; p <= 4; ++p) {
        const QJsonObject reply = page("51", p);
        EXPECT_EQ(reply["status"].toInt(), 1);
        const QJsonArray comments = reply["data"]["comment"].toArray();
        sizes << int(comments.size());
        for (const QJsonValue& c : comments)
            all.append(c);
    }
    // Store 51 has 23 appraisals: 10, 10 and 3, and page 4 is empty.
    EXPECT_EQ(sizes, QList<int>({10, 10, 3, 0}));

    bool photos = false, replies = false, plain = false;
    // A starting bound that compares as text above any add_time beginning with a lower digit;
    // times are compared as strings.
    QString previous = "9999";
    QSet<QString> seen;
    for (const QJsonValue& c : all) {
        EXPECT_FALSE(c["user_name"].toString().isEmpty());
        EXPECT_FALSE(c["content"].toString().isEmpty());
        EXPECT_TRUE(c["mark_all"].isDouble());
        EXPECT_LE(c["add_time"].toString(), previous); // newest first
        previous = c["add_time"].toString();
        seen.insert(c["comment_id"].toString());
        const QJsonArray attach = c["attach"].toArray();
        const QJsonArray reply = c["reply"].toArray();
        // Both fields must be arrays even when empty, which the app relies on.
        ASSERT_TRUE(c["attach"].isArray() && c["reply"].isArray());
        if (!attach.isEmpty()) {
            photos = true;
            expectPicture(attach.last()["url"].toString());
        }
        if (!reply.isEmpty()) {
            replies = true;
            EXPECT_FALSE(reply[0]["content"].toString().isEmpty());
            EXPECT_FALSE(reply[0]["add_time"].toString().isEmpty());
        }
        // An appraisal counts as plain when it has neither photos nor replies; the data must hold
        // all three kinds.
        plain = plain || (attach.isEmpty() && reply.isEmpty());
    }
    // 23 distinct ids show that no appraisal repeats across pages.
    EXPECT_EQ(seen.size(), 23);
    EXPECT_TRUE(photos && replies && plain);

    // A known store without appraisals answers status 1 and an empty array; an unknown store
    // answers status 0.
    const QJsonObject none = page("61", 1);
    EXPECT_EQ(none["status"].toInt(), 1);
    EXPECT_TRUE(none["data"]["comment"].isArray());
    EXPECT_TRUE(none["data"]["comment"].toArray().isEmpty());
    EXPECT_EQ(page("9999", 1)["status"].toInt(-1), 0);
}

} // namespace
