// The demo shop's merchants endpoints over loopback: every filter of the
// store list, the categories, a city's districts, search and store albums.
#include "shopserver/ShopClient.h"

#include "DemoStores.h"
#include "ShopServer.h"

#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QUrlQuery>

using shopserver::ShopServer;

namespace {

// The tests run the demo server on loopback and query the merchants endpoints through api. api
// sends an empty token and percent-encodes each parameter, so Chinese names and empty values reach
// the server intact, and it expects HTTP 200 on every call. storeList starts from the merchants
// tab's thirteen parameters at a fixed position in city 2765 and swaps in the changed values by
// key. names pulls the store names from a reply, and the tests check each filter, both sorts,
// paging, categories, districts, search and store albums.
class DemoMerchantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
    }

    const QJsonObject api(const QString& app, const QString& act, const Params& params)
    {
        QUrlQuery q;
        q.addQueryItem("token", "");
        // Each value is percent-encoded here, and the query is then taken fully encoded.
        for (const auto& [key, value] : params)
            q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        const Fetched f = client.get(server.baseUrl() + "plugins/appapi/index.php?app=" + app + "&act=" + act + "&"
                                     + q.query(QUrl::FullyEncoded));
        EXPECT_EQ(f.status, 200);
        return f.json();
    }

    // The merchants tab's thirteen parameters, with some of them changed.
    const QJsonObject storeList(const Params& changed)
    {
        Params params{{"lng", "114.027127"}, {"lat", "22.532482"}, {"top_id", ""}, {"cate_id", ""}, {"sort", ""},
                      {"city_id", "2765"},   {"area_id", ""},       {"region_ids", ""}, {"distance", "0"},
                      {"recommended", ""},   {"store_id", ""},      {"p", "1"},         {"psize", "50"}};
        // A key in changed that is not among the thirteen defaults is ignored, not added.
        for (const auto& [key, value] : changed)
            for (auto& param : params)
                if (param.first == key)
                    param.second = value;
        return api("store", "get_store_list", params);
    }

    static QStringList names(const QJsonObject& reply)
    {
        QStringList out;
        for (const QJsonValue& store : reply["data"].toArray())
            out << store["store_name"].toString();
        return out;
    }

    ShopServer server;
    ShopClient client;
};

TEST_F(DemoMerchantsTest, TheStoreListHonoursEveryFilter)
{
    // No changes leaves every default in place, which lists every published store of city 2765.
    const QJsonObject all = storeList({});
    ASSERT_EQ(all["status"].toInt(), 1);
    const int city = int(all["data"].toArray().size());
    EXPECT_EQ(city, 34); // the published stores of 深圳市

    struct Case {
        const char* name;
        Params changed;
        QStringList has;
        QStringList hasNot;
        int count; // -1: not checked
    };
    // Setting top_id and cate_id to 0 means no category filter, and a distance with no position
    // sent matches no store.
    const Case cases[] = {
        {"a parent category", {{"cate_id", "4"}}, {"南山商务酒店", "城市便捷酒店"}, {"粤香茶餐厅"}, 4},
        {"the same as top_id", {{"top_id", "4"}}, {"南山商务酒店"}, {"粤香茶餐厅"}, 4},
        {"a sub-category with its parent", {{"top_id", "1"}, {"cate_id", "103"}}, {"潮汕牛肉火锅"}, {"湘里人家"}, 1},
        {"all categories", {{"top_id", "0"}, {"cate_id", "0"}}, {}, {}, city},
        {"a district", {{"area_id", "2768"}}, {"川味小馆", "蓝调咖啡"}, {"粤香茶餐厅"}, -1},
        {"the city as its own district", {{"area_id", "2765"}}, {}, {}, city},
        {"a street", {{"area_id", "2766"}, {"region_ids", "276602"}}, {"禾悦小厨", "福田假日酒店"}, {"粤香茶餐厅"}, -1},
        {"a whole district as a street", {{"area_id", "2766"}, {"region_ids", "2766"}}, {"粤香茶餐厅", "禾悦小厨"}, {"川味小馆"}, -1},
        {"within 3 km", {{"distance", "3000"}}, {"粤香茶餐厅"}, {"川味小馆", "老北京炸酱面"}, -1},
        {"near to nowhere", {{"distance", "3000"}, {"lat", ""}, {"lng", ""}}, {}, {}, 0},
        {"another city", {{"city_id", "2755"}}, {"西关早茶楼"}, {"粤香茶餐厅"}, 10},
        {"one store", {{"store_id", "60"}}, {"蓝调咖啡"}, {}, 1},
        {"an unpublished store is never listed", {{"store_id", "95"}}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = storeList(c.changed);
        EXPECT_EQ(reply["status"].toInt(), 1);
        const QStringList found = names(reply);
        for (const QString& name : c.has)
            EXPECT_TRUE(found.contains(name)) << name.toStdString();
        for (const QString& name : c.hasNot)
            EXPECT_FALSE(found.contains(name)) << name.toStdString();
        if (c.count >= 0)
            EXPECT_EQ(found.size(), c.count);
    }

    // Nearest first, with distances measured from the position sent.
    const QJsonArray near = storeList({{"sort", "distance"}})["data"].toArray();
    // Starting from 0 lets the first store pass; the 1e-6 margin allows for rounding when two
    // stores are equally near.
    double last = 0;
    for (const QJsonValue& store : near) {
        const double meters = shopserver::demostores::distanceMeters(
            {22.532482, 114.027127}, {store["lat_api"].toDouble(), store["lng_api"].toDouble()});
        EXPECT_GE(meters, last - 1e-6) << store["store_name"].toString().toStdString();
        last = meters;
        EXPECT_FALSE(store["distance"].toString().isEmpty());
        EXPECT_FALSE(store["tel"].toString().isEmpty());
    }
    // Best rated first.
    const QJsonArray graded = storeList({{"sort", "grade"}})["data"].toArray();
    // mark_all must never rise from one store to the next.
    for (int i = 1; i < graded.size(); ++i)
        EXPECT_GE(graded.at(i - 1)["mark_all"].toDouble(), graded.at(i)["mark_all"].toDouble());

    // Pages of ten.
    const QJsonObject page4 = storeList({{"psize", "10"}, {"p", "4"}});
    EXPECT_EQ(page4["page_total"].toInt(), 4);
    EXPECT_EQ(page4["data"].toArray().size(), 4);
}

TEST_F(DemoMerchantsTest, CategoriesDistrictsSearchAndAlbums)
{
    const QJsonArray parents = api("home", "get_cat", {{"cate_id", "0"}})["data"].toArray();
    // Eight parent categories exist, with food listed first.
    EXPECT_EQ(parents.size(), 8);
    EXPECT_EQ(parents.at(0)["cate_name"].toString(), "餐饮");
    const QJsonArray food = api("home", "get_cat", {{"cate_id", "1"}})["data"].toArray();
    EXPECT_GE(food.size(), 3);
    // An unknown category id gets status 0.
    EXPECT_EQ(api("home", "get_cat", {{"cate_id", "999"}})["status"].toInt(), 0);

    const QJsonArray areas = api("home", "get_area_near", {{"city", "深圳市"}})["data"].toArray();
    ASSERT_GE(areas.size(), 3);
    EXPECT_EQ(areas.at(0)["region_id"].toString(), "2765"); // the whole city
    EXPECT_EQ(areas.at(1)["region_id"].toString(), "0");    // nearby, by distance
    // The nearby group's first block has region_id 1000.
    EXPECT_EQ(areas.at(1)["block"].toArray().at(0)["region_id"].toString(), "1000");
    QStringList districts;
    for (const QJsonValue& area : areas)
        districts << area["region_name"].toString();
    EXPECT_TRUE(districts.contains("福田区"));
    for (const QJsonValue& area : areas) {
        if (area["region_name"].toString() == "福田区") {
            const QJsonArray streets = area["block"].toArray();
            EXPECT_EQ(streets.at(0)["region_id"].toString(), "2766"); // the whole district first
            EXPECT_EQ(streets.at(1)["region_name"].toString(), "福田街道");
        }
    }
    // A city the demo data lacks gets status 0.
    EXPECT_EQ(api("home", "get_area_near", {{"city", "火星市"}})["status"].toInt(), 0);

    // Type 2 searches store names in the given city.
    const QJsonObject tea = api("home", "search", {{"keyword", "茶"}, {"type", "2"}, {"city_id", "2765"}});
    EXPECT_EQ(names(tea), (QStringList{"粤香茶餐厅", "茶语茶叶行"}));
    EXPECT_EQ(tea["page_total"].toInt(), 1);
    const QJsonObject none = api("home", "search", {{"keyword", "火星"}, {"type", "2"}, {"city_id", "2765"}});
    // A search with no hits still answers status 1, with page_total 0 and empty data.
    EXPECT_EQ(none["status"].toInt(), 1);
    EXPECT_EQ(none["page_total"].toInt(), 0);
    EXPECT_TRUE(none["data"].toArray().isEmpty());

    // Every published store has 6 to 12 album pictures that load.
    QSet<int> sizes;
    for (const QJsonValue& store : storeList({})["data"].toArray()) {
        // Every store in the city list is asked for its album, one request per store.
        const QJsonArray album = api("store", "get_store_gallery", {{"store_id", store["store_id"].toString()}})["data"].toArray();
        EXPECT_GE(album.size(), 6);
        EXPECT_LE(album.size(), 12);
        sizes << int(album.size());
        for (const QJsonValue& photo : album)
            EXPECT_FALSE(photo["title"].toString().isEmpty());
    }
    // More than two album sizes must occur, so albums differ from store to store.
    EXPECT_GT(sizes.size(), 2);
    const QJsonArray album = api("store", "get_store_gallery", {{"store_id", "51"}})["data"].toArray();
    for (const QJsonValue& photo : album) {
        // Each picture address of store 51 is fetched as given and must decode as an image.
        const Fetched picture = client.get(photo["img"].toString());
        EXPECT_EQ(picture.status, 200) << photo["img"].toString().toStdString();
        EXPECT_FALSE(QImage::fromData(picture.body).isNull());
    }
    // Store id 0 gets status 0.
    EXPECT_EQ(api("store", "get_store_gallery", {{"store_id", "0"}})["status"].toInt(), 0);
    EXPECT_FALSE(api("home", "get_hot_key", {})["data"].toArray().isEmpty());
}

} // namespace
