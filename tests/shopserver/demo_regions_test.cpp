// The generated region data: the app's city list, the older picker's tree and
// the demo shop's region tree agree, and the shop answers ids and districts.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

using shopserver::ShopServer;

namespace {

QJsonDocument resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

class DemoRegionsTest : public ::testing::Test {
protected:
    // The demo fallback is switched on before start. Every region row is indexed by its id and
    // grouped under its parent id, and the rows of each group keep the table's order, which the
    // picker test compares position by position.
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        for (const QJsonValue& value : server.demo().table("regions")) {
            const QJsonObject row = value.toObject();
            byId.insert(row["region_id"].toString(), row);
            children[row["parent_id"].toString()].append(row);
        }
    }

    // The city is percent-encoded before it is added, so the fully encoded query carries the
    // escapes as they are, and spaces and Chinese characters reach the shop unchanged. The token
    // is sent empty, as a guest's.
    const QJsonObject api(const QString& act, const QString& city)
    {
        QUrlQuery q;
        q.addQueryItem("token", "");
        q.addQueryItem("city", QString::fromLatin1(QUrl::toPercentEncoding(city)));
        return client.get(server.baseUrl() + "plugins/appapi/index.php?app=home&act=" + act + "&" + q.query(QUrl::FullyEncoded)).json();
    }

    ShopServer server;
    ShopClient client;
    QHash<QString, QJsonObject> byId;
    QHash<QString, QList<QJsonObject>> children;
};

TEST_F(DemoRegionsTest, CityListAgreesWithTheShopsTree)
{
    // A resource that cannot be opened gives an empty array here, which stops the test at the next
    // line.
    const QJsonArray groups = resource(":/CityData.json").array();
    ASSERT_FALSE(groups.isEmpty());
    const QRegularExpression lower("^[a-z]+$");
    QString lastInitial;
    int count = 0;
    for (const QJsonValue& g : groups) {
        const QString initial = g["initial"].toString();
        // Strictly less, so two groups with the same initial also fail.
        EXPECT_LT(lastInitial, initial) << "groups in letter order";
        lastInitial = initial;
        for (const QJsonValue& c : g["citys"].toArray()) {
            ++count;
            const QString name = c["city_name"].toString();
            SCOPED_TRACE(name.toStdString());
            // An unknown city_key yields an empty object, so the name and type checks below fail
            // for it.
            const QJsonObject region = byId.value(c["city_key"].toString());
            EXPECT_EQ(region["region_name"].toString(), name);
            EXPECT_EQ(region["region_type"].toInt(), 2);
            EXPECT_TRUE(lower.match(c["pinyin"].toString()).hasMatch());
            EXPECT_TRUE(lower.match(c["initials"].toString()).hasMatch());
            // For example, a group with initial "B" needs every pinyin there to start with "b".
            EXPECT_TRUE(c["pinyin"].toString().startsWith(initial.toLower()));
            // Every centre lies inside the bounding box of China and its seas.
            EXPECT_GT(c["lat"].toDouble(), 3.0);
            EXPECT_LT(c["lat"].toDouble(), 54.0);
            EXPECT_GT(c["lng"].toDouble(), 73.0);
            EXPECT_LT(c["lng"].toDouble(), 135.0);
        }
    }
    // Counts cities across all groups, not per group.
    EXPECT_EQ(count, 337); // 333 prefecture-level divisions and 4 municipalities
}

TEST_F(DemoRegionsTest, OlderPickerTreeIsTheShopsTreeByName)
{
    const QJsonObject tree = resource(":/city.json").object();
    // The root provinces are the rows whose parent id is "0", in table order.
    const QList<QJsonObject> provinces = children.value("0");
    ASSERT_EQ(tree.size(), provinces.size());
    for (int p = 0; p < provinces.size(); ++p) {
        // Provinces are keyed "0", "1" and so on by position, and each holds exactly one key: its
        // name.
        const QJsonObject province = tree[QString::number(p)].toObject();
        const QString name = provinces[p]["region_name"].toString();
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(province.keys(), QStringList{name});
        const QJsonObject cities = province[name].toObject();
        const QList<QJsonObject> cityRows = children.value(provinces[p]["region_id"].toString());
        ASSERT_EQ(cities.size(), cityRows.size());
        for (int c = 0; c < cityRows.size(); ++c) {
            const QString cityName = cityRows[c]["region_name"].toString();
            // Cities use the same layout, with an index key holding the city name, which holds the
            // array of district names.
            const QJsonArray districts = cities[QString::number(c)][cityName].toArray();
            const QList<QJsonObject> districtRows = children.value(cityRows[c]["region_id"].toString());
            ASSERT_EQ(districts.size(), districtRows.size()) << cityName.toStdString();
            // Every city in the tree must have at least one district.
            EXPECT_FALSE(districts.isEmpty()) << cityName.toStdString();
            for (int d = 0; d < districts.size(); ++d)
                EXPECT_EQ(districts[d].toString(), districtRows[d]["region_name"].toString());
        }
    }
}

TEST_F(DemoRegionsTest, CityIdsAndDistrictsByName)
{
    // A status of 1 means the shop knows the city, and 0 means it refuses. An empty id skips the
    // id check, and someDistricts only needs to be contained in the listed areas, not equal to
    // them.
    struct Case {
        const char* name;
        QString city;
        int status;
        QString id;                 // get_area_id's "data"
        QStringList someDistricts;  // "region_id:region_name" that get_area lists
    };
    const QList<Case> cases = {
        {"shenzhen keeps the demo ids", "深圳市", 1, "2765", {"2766:福田区", "2767:罗湖区", "2768:南山区", "2769:宝安区", "2770:龙岗区"}},
        {"guangzhou keeps the demo ids", "广州市", 1, "2755", {"2756:天河区", "2759:荔湾区"}},
        {"dongguan lists its streets", "东莞市", 1, "2786", {"2787:东城街道", "2788:南城街道"}},
        {"a municipality is a city", "北京市", 1, "", {}},
        {"spaces around the name", " 广州市 ", 1, "2755", {}},
        {"unknown city", "火星市", 0, "", {}},
        {"a province is no city", "广东省", 0, "", {}},
        {"empty name", "", 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions are asked about the same name, and each case checks that they agree on the
        // status.
        const QJsonObject id = api("get_area_id", c.city);
        const QJsonObject areas = api("get_area", c.city);
        // toInt(-1) makes a missing status read -1, so an absent field cannot pass for the
        // expected 0.
        EXPECT_EQ(id["status"].toInt(-1), c.status);
        EXPECT_EQ(areas["status"].toInt(-1), c.status);
        if (c.status != 1)
            continue;
        if (!c.id.isEmpty())
            EXPECT_EQ(id["data"].toString(), c.id);
        QStringList listed;
        for (const QJsonValue& a : areas["data"].toArray())
            listed << a["region_id"].toString() + ":" + a["region_name"].toString();
        // Any city that is found must list at least one area, even when the case names none.
        EXPECT_FALSE(listed.isEmpty());
        for (const QString& district : c.someDistricts)
            EXPECT_TRUE(listed.contains(district)) << district.toStdString();
    }
}

} // namespace
