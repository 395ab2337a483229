// The member's own orders: the list by state, one order's detail, cancelling
// an open order and deleting a finished one. Orders are those of DemoOrder;
// seeded ones carry their age ("age_seconds", "paid_age_seconds") instead of
// times and are dated when first read.
#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QDateTime>
#include <algorithm>

namespace shopserver {

namespace {

namespace dorders = demoorders;
namespace ds = demostores;

constexpr int kStatusAwaitingSignOff = 30;
constexpr int kStatusRefunded = 60;

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

QString dateText(const QString& seconds)
{
    if (seconds.isEmpty())
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds.toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The list's filter: "" all, "1" awaiting payment, "2" awaiting appraisal,
// "3" refunded.
bool matches(const QJsonObject& order, const QString& filter, const QString& review)
{
    const int status = order.value("status").toInt(-1);
    const bool appraised = field(order, "evaluation_status") == QLatin1String("1");
    if (review == QLatin1String("1") && !appraised)
        return false;
    if (filter == QLatin1String("1"))
        return status == dorders::kStatusAwaitingPayment;
    if (filter == QLatin1String("2"))
        return status == dorders::kStatusPaid && !appraised;
    if (filter == QLatin1String("3"))
        return status == kStatusRefunded;
    return true;
}

QJsonObject listItem(const DemoShop& shop, const QJsonObject& order)
{
    const QString logo = ds::pictureUrl(shop, field(order, "store_logo"));
    return QJsonObject{
        {"order_id", field(order, "order_id")},
        {"order_sn", field(order, "order_sn")},
        {"seller_id", field(order, "seller_id")},
        {"seller_name", field(order, "seller_name")},
        {"status", order.value("status").toInt(-1)},
        {"evaluation_status", field(order, "evaluation_status")},
        {"remaining_time", dorders::remainingTime(shop, order)},
        {"goods_amount", field(order, "goods_amount")},
        {"norebate", field(order, "norebate")},
        {"pay_amount", field(order, "pay_amount")},
        {"coupons", field(order, "coupons")},
        {"order_amount", field(order, "order_amount")},
        {"dod", field(order, "dod")},
        {"add_time", dateText(field(order, "add_time"))},
        {"store_logo", logo},
        {"store_logo_min", logo},
        // The store as the appraisal form's header shows it.
        {"mark_all", order.value("mark_all")},
        {"address", order.value("address")},
    };
}

// The detail's own states: 1 awaiting payment, 2 paid, 3 awaiting the
// customer's sign-off, 4 cancelled, closed or refunded (nothing left to do),
// 5 finished. A refunded order is not paid any more: no appraisal.
int detailState(const QJsonObject& order)
{
    switch (order.value("status").toInt(-1)) {
    case dorders::kStatusAwaitingPayment: return 1;
    case dorders::kStatusPaid: return 2;
    case kStatusAwaitingSignOff: return 3;
    default: return 4;
    }
}

QJsonObject detail(const DemoShop& shop, const QJsonObject& order)
{
    const QString storeId = field(order, "seller_id");
    const QJsonObject store = ds::findStore(shop, storeId).value_or(QJsonObject());
    QJsonObject storeInfo;
    if (!store.isEmpty())
        storeInfo = QJsonObject{{"store_name", store.value("store_name")},
                                {"store_logo", ds::pictureUrl(shop, field(store, "store_logo"))},
                                {"mark_all", store.value("mark_all")},
                                {"store_disvalue", store.value("store_disvalue")},
                                {"address", store.value("address")},
                                {"tel", store.value("tel")}};
    const bool paid = order.value("status").toInt(-1) != dorders::kStatusAwaitingPayment
                      && !field(order, "pay_time").isEmpty();
    return QJsonObject{
        {"status", detailState(order)},
        {"order_id", field(order, "order_id")},
        {"order_sn", field(order, "order_sn")},
        {"add_time", dateText(field(order, "add_time"))},
        {"remaining_time", dorders::remainingTime(shop, order)},
        {"goods_amount", field(order, "goods_amount")},
        {"norebate", field(order, "norebate")},
        {"store_discount", field(order, "discount")},
        {"order_amount", field(order, "order_amount")},
        {"coupons", field(order, "coupons")},
        {"chuprice", field(order, "coupons")},
        {"dod", field(order, "dod")},
        {"pay_amount", field(order, "pay_amount")},
        {"payment_code", paid ? field(order, "payment_code") : QString()},
        {"pay_time", paid ? dateText(field(order, "pay_time")) : QString()},
        {"seller_id", storeId},
        {"seller_name", field(order, "seller_name")},
        {"mark_all", order.value("mark_all")},
        {"store_logo", ds::pictureUrl(shop, field(order, "store_logo"))},
        {"store_disvalue", order.value("store_disvalue")},
        {"address", order.value("address")},
        {"store_info", storeInfo},
    };
}

// The caller's order by number or id, or nothing; one he deleted is gone for him.
std::optional<QJsonObject> ownOrder(const DemoShop& shop, const QString& userId, const QString& key)
{
    const auto order = dorders::findOrder(shop, key);
    if (!order || field(*order, "user_id") != userId || dorders::isDeleted(*order))
        return std::nullopt;
    return order;
}

} // namespace

void registerMemberOrderRoutes(DemoShop& shop)
{
    // "status" filter, "review", "p", "psize" -> a page of the caller's
    // orders, newest first, with "page_total".
    shop.route("member", "get_order_list", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        dorders::settleOrders(shop);
        QList<QJsonObject> orders;
        for (const QJsonValue& row : dorders::ordersOf(shop, userId))
            if (matches(row.toObject(), request.param("status"), request.param("review")))
                orders << row.toObject();
        std::stable_sort(orders.begin(), orders.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return field(a, "add_time").toLongLong() > field(b, "add_time").toLongLong();
        });
        // Only the page's rows are made into items.
        QJsonArray mine;
        for (const QJsonObject& order : orders)
            mine.append(order);
        const ds::Page page = ds::pageOf(request, 10);
        QJsonArray items;
        for (const QJsonValue& order : ds::pageRows(mine, page))
            items.append(listItem(shop, order.toObject()));
        return Reply::json(QJsonObject{{"status", 1},
                                       {"msg", QStringLiteral("获取成功")},
                                       {"data", items},
                                       {"page_total", ds::pageCount(mine.size(), page.size)}});
    });

    // "order_id" (the order's id) -> the order with its store.
    shop.route("member", "get_order_info", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        dorders::settleOrders(shop);
        const auto order = ownOrder(shop, userId, request.param("order_id"));
        if (!order)
            return DemoShop::refuse(QStringLiteral("订单不存在"));
        return DemoShop::ok(QStringLiteral("获取成功"), detail(shop, *order));
    });

    // "order_id" (the order number), "user_id". The server's own answer for
    // a cancelled order is "status" 0; a refusal is 2.
    shop.route("order", "cancel_order", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"), 2);
        const QString sentUser = request.param("user_id");
        if (!sentUser.isEmpty() && sentUser != userId)
            return DemoShop::refuse(QStringLiteral("用户信息有误"), 2);
        dorders::settleOrders(shop);
        auto order = ownOrder(shop, userId, request.param("order_id"));
        if (!order)
            return DemoShop::refuse(QStringLiteral("订单不存在"), 2);
        if (order->value("status").toInt(-1) != dorders::kStatusAwaitingPayment)
            return DemoShop::refuse(QStringLiteral("订单已不能取消"), 2);
        order->insert("status", dorders::kStatusCancelled);
        dorders::updateOrder(shop, *order);
        dorders::releaseCoupons(shop, *order);
        return DemoShop::refuse(QStringLiteral("订单已取消"), 0);
    });

    // "order_id" (the order number) -> the finished order is gone from the
    // member's list. The shop keeps it: what was paid and earned stays.
    shop.route("member", "del_order", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        dorders::settleOrders(shop);
        const auto order = ownOrder(shop, userId, request.param("order_id"));
        if (!order)
            return DemoShop::refuse(QStringLiteral("订单不存在"));
        if (order->value("status").toInt(-1) == dorders::kStatusAwaitingPayment)
            return DemoShop::refuse(QStringLiteral("待付款的订单不能删除"));
        QJsonObject hidden = *order;
        hidden.insert("member_deleted", "1");
        dorders::updateOrder(shop, hidden);
        return DemoShop::ok(QStringLiteral("删除成功"));
    });
}

} // namespace shopserver
