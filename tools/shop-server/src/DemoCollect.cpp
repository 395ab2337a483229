// The user's favourite stores, page by page, and taking one out.
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <algorithm>

namespace shopserver {

namespace {

namespace ds = demostores;

const QString kCollects = QStringLiteral("collects");

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

// The district before the street, unless the address names it already.
QString wholeAddress(const QJsonObject& store)
{
    const QString region = field(store, "region_name");
    const QString address = field(store, "address");
    return address.contains(region) ? address : region + address;
}

} // namespace

void registerCollectRoutes(DemoShop& shop)
{
    // "p", "psize" -> the favourite stores of the user of "token", the
    // latest kept first: item_id, item_name, item_pic, mark_all,
    // whole_address, distance (empty: the request carries no position).
    shop.route("member", "get_collect_list", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        QList<QJsonObject> mine;
        for (const QJsonObject& row : shop.findRows(kCollects, QStringLiteral("user_id"), {userId})) {
            if (field(row, "item_type") == QLatin1String("store"))
                mine.append(row);
        }
        std::stable_sort(mine.begin(), mine.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("add_time").toString() > b.value("add_time").toString();
        });
        QJsonArray items;
        for (const QJsonObject& row : mine) {
            const auto store = ds::findStore(shop, field(row, "item_id"));
            if (!store)
                continue;
            items.append(QJsonObject{
                {"item_id", field(*store, "store_id")},
                {"item_type", "store"},
                {"item_name", store->value("store_name")},
                {"item_pic", ds::pictureUrl(shop, store->value("store_logo").toString())},
                {"mark_all", store->value("mark_all")},
                {"whole_address", wholeAddress(*store)},
                {"distance", ""},
                {"add_time", row.value("add_time")},
            });
        }
        const ds::Page page = ds::pageOf(request, 10);
        return Reply::json(QJsonObject{{"status", 1},
                                       {"msg", QStringLiteral("获取成功")},
                                       {"page_total", ds::pageCount(items.size(), page.size)},
                                       {"data", ds::pageRows(items, page)}});
    });

    // "item_id", "item_type" "store": takes the store out of the favourites
    // of the user of "token".
    shop.route("member", "del_collect", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        const QString itemType = request.param("item_type");
        const QString itemId = request.param("item_id");
        if (itemType != QLatin1String("store") || !ds::isFavourite(shop, userId, itemType, itemId))
            return DemoShop::refuse(QStringLiteral("收藏不存在"));
        ds::toggleFavourite(shop, userId, itemType, itemId);
        return DemoShop::ok(QStringLiteral("删除成功"));
    });
}

} // namespace shopserver
