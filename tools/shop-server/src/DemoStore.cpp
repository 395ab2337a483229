// A store: its detail, whether it takes bills, its appraisals, and the
// favourite toggle of the store detail.
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

namespace shopserver {

namespace ds = demostores;

namespace {

// Appraisals the detail carries; the appraisals list pages through them all.
constexpr int detailAppraisals = 3;

} // namespace

void registerStoreRoutes(DemoShop& shop)
{
    // "store_id" -> the store record; "is_collect" for the user of "token".
    shop.route("store", "get_store_detail", [&shop](const Request& request) {
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store)
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        const QString storeId = DemoShop::text(store->value("store_id"));
        const QString userId = shop.tokenOwner(request.param("token"));
        QJsonObject record = *store;
        record.insert("store_id", storeId);
        record.insert("store_logo", ds::pictureUrl(shop, store->value("store_logo").toString()));
        record.insert("is_collect", ds::isFavourite(shop, userId, "store", storeId) ? 1 : 0);
        const QJsonArray appraisals = ds::appraisalsOf(shop, storeId);
        record.insert("comment", ds::pageRows(appraisals, {1, detailAppraisals}));
        record.remove("recommended");
        return DemoShop::ok(QStringLiteral("获取成功"), record);
    });

    // A store takes bills while it is published; "data" is an array when not.
    shop.route("store", "check_store_status", [&shop](const Request& request) {
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store || !ds::isPublished(*store))
            return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("商家已失效")}, {"data", QJsonArray()}});
        return DemoShop::ok(QStringLiteral("商家正常"),
                            QJsonObject{{"store_id", DemoShop::text(store->value("store_id"))},
                                        {"status", store->value("status")}});
    });

    // "p", "psize" (10), "store_id" -> "data"."comment", newest first; a page
    // past the end is empty.
    shop.route("store", "get_store_comment", [&shop](const Request& request) {
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store)
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        const QJsonArray appraisals = ds::appraisalsOf(shop, DemoShop::text(store->value("store_id")));
        const ds::Page page = ds::pageOf(request, 10);
        return Reply::json(QJsonObject{{"status", 1},
                                       {"msg", QStringLiteral("获取成功")},
                                       {"page_total", ds::pageCount(appraisals.size(), page.size)},
                                       {"data", QJsonObject{{"comment", ds::pageRows(appraisals, page)},
                                                            {"count", int(appraisals.size())}}}});
    });

    // "item_type" "store", "item_id": adds the store to the favourites of the
    // user of "token", or takes it out when it is there. The app tells the
    // two apart by "msg" alone.
    shop.route("home", "collect_items", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        const QString itemType = request.param("item_type");
        const auto store = ds::findStore(shop, request.param("item_id"));
        if (itemType != QLatin1String("store") || !store)
            return DemoShop::refuse(QStringLiteral("收藏失败,商家不存在"));
        const bool added = ds::toggleFavourite(shop, userId, itemType, DemoShop::text(store->value("store_id")));
        return DemoShop::ok(added ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    });
}

} // namespace shopserver
