// The home page: headlines and recommendations, the store page of a city,
// hot cities, and the pages the home page's pictures open.
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

namespace shopserver {

namespace ds = demostores;

namespace {

QJsonArray entries(const DemoShop& shop, const QString& table, const QStringList& pictureKeys, const QStringList& keep,
                   const std::function<bool(const QJsonObject&)>& wanted = {})
{
    QJsonArray out;
    for (const QJsonValue& value : shop.table(table)) {
        const QJsonObject row = value.toObject();
        if (wanted && !wanted(row))
            continue;
        QJsonObject entry;
        for (const QString& key : keep) {
            if (pictureKeys.contains(key))
                entry.insert(key, ds::pictureUrl(shop, row.value(key).toString()));
            else if (key == QLatin1String("url"))
                entry.insert(key, ds::pageUrl(shop, row.value(key).toString()));
            else
                entry.insert(key, row.value(key).isDouble() ? QJsonValue(DemoShop::text(row.value(key))) : row.value(key));
        }
        out.append(entry);
    }
    return out;
}

} // namespace

void registerHomeRoutes(DemoShop& shop)
{
    // Headlines ("index1") and the three recommendation pictures ("index2").
    shop.route("home", "advertIndex12", [&shop](const Request&) {
        return DemoShop::ok(QStringLiteral("获取成功"),
                            QJsonObject{{"index1", entries(shop, "headlines", {}, {"title", "url"})},
                                        {"index2", entries(shop, "recommends", {"img"}, {"img", "url"})}});
    });

    // The store page of a city: banners of "ad_id", the categories and a page
    // of the city's recommended stores. "store_num" counts every store of the
    // city and region filter; 0 tells the app that the city is not opened.
    shop.route("home", "", [&shop](const Request& request) {
        const QString adId = request.param("ad_id");
        const QJsonArray adverts = entries(shop, "adverts", {"thumb"}, {"thumb", "url"}, [&](const QJsonObject& row) {
            return adId.isEmpty() || DemoShop::text(row.value("ad_id")) == adId;
        });
        const QJsonArray stores = ds::storesIn(shop, request.param("city_id"), request.param("region_ids"));
        QJsonArray listed;
        const bool recommendedOnly = request.param("recommended") == QLatin1String("1");
        for (const QJsonValue& store : stores) {
            if (!recommendedOnly || DemoShop::text(store.toObject().value("recommended")) == QLatin1String("1"))
                listed.append(store);
        }
        const ds::Page page = ds::pageOf(request, 7);
        const auto from = ds::positionOf(request);
        QJsonArray storeList;
        for (const QJsonValue& store : ds::pageRows(listed, page))
            storeList.append(ds::storeListEntry(shop, store.toObject(), from));
        const int pageTotal = ds::pageCount(listed.size(), page.size);

        QJsonObject reply{{"status", 1},
                          {"msg", QStringLiteral("获取成功")},
                          {"page_total", pageTotal},
                          {"data", QJsonObject{{"advert_list", adverts},
                                               {"cate_list", entries(shop, "store_categories", {"pic"}, {"cate_id", "cate_name", "pic"})},
                                               {"store_num", int(stores.size())},
                                               {"store_list", storeList},
                                               {"page_total", pageTotal}}}};
        return Reply::json(reply);
    });

    // Names of the hot cities; this path answers in the "code" form, 0 = success.
    shop.route("hatch", "get_hatch_city", [&shop](const Request&) {
        return Reply::json(QJsonObject{{"code", 0}, {"data", shop.value("hot_cities").toArray()}});
    });
}

} // namespace shopserver
