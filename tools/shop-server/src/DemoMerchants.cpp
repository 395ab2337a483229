// The merchants tab: the filtered store list, categories with their
// sub-categories, a city's districts with their streets, search by name,
// the hot keywords and a store's album.
//
// Tables of demo-merchants.json: "store_subcategories" (cate_id, parent_id,
// cate_name), "region_blocks" (block_id, region_id, block_name),
// "store_places" (store_id, sub_cate_id, block_id), "nearby_distances"
// (region_id = metres, region_name), "hot_keywords" (cate_name) and
// "album_scenes" (cate_id, img, title). A store's parent category is its
// own "cate_id".
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace shopserver {

namespace ds = demostores;

namespace {

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

// "" and "0" ask for no filter.
bool isUnset(const QString& value)
{
    return value.trimmed().isEmpty() || value.trimmed() == QLatin1String("0");
}

QSet<QString> idSet(const QString& list)
{
    QSet<QString> ids;
    for (const QString& id : list.split(u',', Qt::SkipEmptyParts))
        ids.insert(id.trimmed());
    return ids;
}

// store id -> its row of "store_places".
QHash<QString, QJsonObject> placesOf(const DemoShop& shop)
{
    QHash<QString, QJsonObject> places;
    for (const QJsonValue& value : shop.table(QStringLiteral("store_places")))
        places.insert(field(value.toObject(), "store_id"), value.toObject());
    return places;
}

bool isParentCategory(const DemoShop& shop, const QString& cateId)
{
    return shop.findRow(QStringLiteral("store_categories"), QStringLiteral("cate_id"), cateId).has_value();
}

std::optional<double> distanceTo(const QJsonObject& store, std::optional<ds::GeoPoint> from)
{
    if (!from || !store.value("lat_api").isDouble() || !store.value("lng_api").isDouble())
        return std::nullopt;
    return ds::distanceMeters(*from, {store.value("lat_api").toDouble(), store.value("lng_api").toDouble()});
}

// The stores of get_store_list, filtered and sorted as asked.
QList<QJsonObject> filteredStores(const DemoShop& shop, const Request& request)
{
    const QString cityId = request.param("city_id").trimmed();
    const QString topId = request.param("top_id").trimmed();
    const QString cateId = request.param("cate_id").trimmed();
    const QString areaId = request.param("area_id").trimmed();
    const QSet<QString> regionIds = idSet(request.param("region_ids"));
    const QString storeId = request.param("store_id").trimmed();
    const bool recommendedOnly = request.param("recommended").trimmed() == QLatin1String("1");
    const double within = request.param("distance").trimmed().toDouble();
    const auto from = ds::positionOf(request);
    const bool cateIsParent = !isUnset(cateId) && isParentCategory(shop, cateId);
    const QHash<QString, QJsonObject> places = placesOf(shop);

    QList<QJsonObject> stores;
    for (const QJsonValue& value : ds::storesIn(shop, cityId, QString())) {
        const QJsonObject store = value.toObject();
        const QString id = field(store, "store_id");
        const QJsonObject place = places.value(id);
        if (!storeId.isEmpty() && id != storeId)
            continue;
        if (recommendedOnly && field(store, "recommended") != QLatin1String("1"))
            continue;
        if (!isUnset(topId) && field(store, "cate_id") != topId)
            continue;
        if (!isUnset(cateId)) {
            const QString mine = cateIsParent ? field(store, "cate_id") : field(place, "sub_cate_id");
            if (mine != cateId)
                continue;
        }
        // The city's own id stands for the whole city.
        if (!isUnset(areaId) && areaId != cityId && field(store, "region_id") != areaId)
            continue;
        if (!regionIds.isEmpty() && !regionIds.contains(field(place, "block_id"))
            && !regionIds.contains(field(store, "region_id")) && !regionIds.contains(field(store, "city_id")))
            continue;
        // Near to an unknown position is nowhere.
        if (within > 0) {
            const auto meters = distanceTo(store, from);
            if (!meters || *meters > within)
                continue;
        }
        stores.append(store);
    }

    const QString sort = request.param("sort").trimmed();
    if (sort == QLatin1String("grade")) {
        std::stable_sort(stores.begin(), stores.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("mark_all").toDouble() > b.value("mark_all").toDouble();
        });
    } else if (sort == QLatin1String("distance") && from) {
        std::stable_sort(stores.begin(), stores.end(), [&from](const QJsonObject& a, const QJsonObject& b) {
            const auto da = distanceTo(a, from);
            const auto db = distanceTo(b, from);
            if (da && db)
                return *da < *db;
            return da.has_value() && !db.has_value(); // unplaced stores last
        });
    }
    return stores;
}

Reply pageReply(const DemoShop& shop, const QList<QJsonObject>& stores, const Request& request)
{
    const ds::Page page = ds::pageOf(request, 10);
    const auto from = ds::positionOf(request);
    QJsonArray rows;
    for (const QJsonObject& store : stores)
        rows.append(store);
    QJsonArray data;
    for (const QJsonValue& store : ds::pageRows(rows, page))
        data.append(ds::storeListEntry(shop, store.toObject(), from));
    return Reply::json(QJsonObject{{"status", 1},
                                   {"msg", QStringLiteral("获取成功")},
                                   {"page_total", ds::pageCount(rows.size(), page.size)},
                                   {"data", data}});
}

// The districts of a city: from the region tree ("regions" of
// demo-regions.json: region_type 2 cities, their children the districts)
// when it is loaded, else from the city's own "regions".
struct City {
    QString id;
    QList<QJsonObject> districts; // region_id, region_name
};

std::optional<City> cityNamed(const DemoShop& shop, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QJsonArray tree = shop.table(QStringLiteral("regions"));
    for (const QJsonValue& value : tree) {
        const QJsonObject row = value.toObject();
        if (row.value("region_type").toInt() != 2 || row.value("region_name").toString() != name)
            continue;
        City city{field(row, "region_id"), {}};
        for (const QJsonValue& child : tree) {
            if (field(child.toObject(), "parent_id") == city.id)
                city.districts.append(child.toObject());
        }
        return city;
    }
    const auto row = ds::findCityByName(shop, name);
    if (!row)
        return std::nullopt;
    City city{field(*row, "city_id"), {}};
    for (const QJsonValue& region : row->value("regions").toArray())
        city.districts.append(region.toObject());
    return city;
}

// The district list of a city: the whole city (its own id), the nearby group
// (id 0, distances in metres as ids), then each district with itself (the
// whole district) and its streets.
QJsonArray areasOf(const DemoShop& shop, const City& city)
{
    QJsonArray areas;
    areas.append(QJsonObject{{"region_id", city.id}, {"region_name", QStringLiteral("全城")}, {"block", QJsonArray()}});
    areas.append(QJsonObject{{"region_id", "0"},
                             {"region_name", QStringLiteral("附近")},
                             {"block", shop.table(QStringLiteral("nearby_distances"))}});
    const QJsonArray blocks = shop.table(QStringLiteral("region_blocks"));
    for (const QJsonObject& region : city.districts) {
        const QString regionId = field(region, "region_id");
        // The district's own id first: the whole district.
        QJsonArray streets{QJsonObject{{"region_id", regionId}, {"region_name", region.value("region_name")}}};
        for (const QJsonValue& block : blocks) {
            if (field(block.toObject(), "region_id") == regionId)
                streets.append(QJsonObject{{"region_id", field(block.toObject(), "block_id")},
                                           {"region_name", block.toObject().value("block_name")}});
        }
        areas.append(QJsonObject{{"region_id", regionId}, {"region_name", region.value("region_name")}, {"block", streets}});
    }
    return areas;
}

// A store's album: its front, then pictures of its category, 6 to 12 in all.
QJsonArray albumOf(const DemoShop& shop, const QJsonObject& store)
{
    const QString storeId = field(store, "store_id");
    QJsonArray album{QJsonObject{{"img", ds::pictureUrl(shop, QStringLiteral("front_%1.png").arg(storeId))},
                                 {"title", QStringLiteral("门店外观")}}};
    QList<QJsonObject> scenes;
    for (const QJsonValue& value : shop.table(QStringLiteral("album_scenes"))) {
        if (field(value.toObject(), "cate_id") == field(store, "cate_id"))
            scenes.append(value.toObject());
    }
    if (scenes.isEmpty())
        return album;
    const int number = storeId.toInt();
    const int wanted = std::min<int>(6 + number % 7, 1 + int(scenes.size()));
    for (int i = 0; album.size() < wanted; ++i) {
        const QJsonObject scene = scenes.at((number + i) % scenes.size());
        album.append(QJsonObject{{"img", ds::pictureUrl(shop, scene.value("img").toString())},
                                 {"title", scene.value("title")}});
    }
    return album;
}

} // namespace

void registerMerchantRoutes(DemoShop& shop)
{
    // The merchants list: "city_id", "top_id", "cate_id" (a parent or a
    // sub-category), "area_id" (a district; the city's id or "" for all),
    // "region_ids" (streets), "distance" (metres from "lat"/"lng", 0 for
    // any), "sort" ("grade", "distance" or "" for the list's own order),
    // "recommended", "store_id", "p", "psize" (10).
    shop.route("store", "get_store_list", [&shop](const Request& request) {
        return pageReply(shop, filteredStores(shop, request), request);
    });

    // "cate_id" "0": the parent categories; a parent's id: its sub-categories.
    shop.route("home", "get_cat", [&shop](const Request& request) {
        const QString cateId = request.param("cate_id").trimmed();
        QJsonArray categories;
        if (isUnset(cateId)) {
            for (const QJsonValue& value : shop.table(QStringLiteral("store_categories")))
                categories.append(QJsonObject{{"cate_id", field(value.toObject(), "cate_id")},
                                              {"cate_name", value.toObject().value("cate_name")}});
            return DemoShop::ok(QStringLiteral("获取成功"), categories);
        }
        if (!isParentCategory(shop, cateId))
            return DemoShop::refuse(QStringLiteral("分类不存在"));
        for (const QJsonValue& value : shop.table(QStringLiteral("store_subcategories"))) {
            if (field(value.toObject(), "parent_id") == cateId)
                categories.append(QJsonObject{{"cate_id", field(value.toObject(), "cate_id")},
                                              {"cate_name", value.toObject().value("cate_name")}});
        }
        return DemoShop::ok(QStringLiteral("获取成功"), categories);
    });

    // "city" (the city's name) -> its district list.
    shop.route("home", "get_area_near", [&shop](const Request& request) {
        const auto city = cityNamed(shop, request.param("city").trimmed());
        if (!city)
            return DemoShop::refuse(QStringLiteral("该城市暂未开通"));
        return DemoShop::ok(QStringLiteral("获取成功"), areasOf(shop, *city));
    });

    // Stores of "city_id" whose name holds "keyword"; "p"/"psize" (10).
    shop.route("home", "search", [&shop](const Request& request) {
        const QString keyword = request.param("keyword").trimmed();
        QList<QJsonObject> found;
        if (!keyword.isEmpty()) {
            for (const QJsonValue& value : ds::storesIn(shop, request.param("city_id").trimmed(), QString())) {
                if (value.toObject().value("store_name").toString().contains(keyword, Qt::CaseInsensitive))
                    found.append(value.toObject());
            }
        }
        return pageReply(shop, found, request);
    });

    // Search words people use; the app has a loader for them.
    shop.route("home", "get_hot_key", [&shop](const Request&) {
        return DemoShop::ok(QStringLiteral("获取成功"), shop.table(QStringLiteral("hot_keywords")));
    });

    // "store_id" -> the store's album: [{"img", "title"}].
    shop.route("store", "get_store_gallery", [&shop](const Request& request) {
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store)
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        return DemoShop::ok(QStringLiteral("获取成功"), albumOf(shop, *store));
    });
}

} // namespace shopserver
