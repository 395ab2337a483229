// The DOD terms of a store and the submission of an order.
#include "DemoOrder.h"

#include "DemoDod.h"
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QDateTime>
#include <algorithm>

namespace shopserver {

namespace demoorders {

namespace {
const QString kOrders = QStringLiteral("orders");
const QString kBalances = QStringLiteral("coupon_balances");

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}
} // namespace

std::optional<Decimal> decimal(const QString& input, int maxScale)
{
    const QString text = input.trimmed();
    Decimal d;
    bool point = false;
    bool digit = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (point && ++d.scale > maxScale)
                return std::nullopt;
            if (d.units > 99999999999999LL)
                return std::nullopt;
            d.units = d.units * 10 + (c.unicode() - '0');
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return d;
}

std::optional<Decimal> percent(const QString& text)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    return decimal(number, 6);
}

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

std::optional<qint64> cents(const QString& text)
{
    const auto d = decimal(text, 2);
    if (!d)
        return std::nullopt;
    return d->units * pow10(2 - d->scale);
}

QString yuan(qint64 amount)
{
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    amount = std::abs(amount);
    return QStringLiteral("%1%2.%3").arg(sign).arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0'));
}

Terms termsFor(const DemoShop& shop, const QString& storeId)
{
    const QJsonObject defaults = shop.value(QStringLiteral("order_terms")).toObject();
    const auto own = shop.findRow(QStringLiteral("store_terms"), QStringLiteral("store_id"), storeId);
    auto pick = [&](const char* key, const char* fallback) {
        const QString mine = own ? field(*own, key) : QString();
        if (!mine.isEmpty())
            return mine;
        const QString common = field(defaults, key);
        return common.isEmpty() ? QString::fromLatin1(fallback) : common;
    };
    return {pick("brokerage_value", "0.1"), pick("percentage", "50%"), pick("dod", "1")};
}

QString couponBalance(const DemoShop& shop, const QString& userId)
{
    const auto row = shop.findRow(kBalances, QStringLiteral("user_id"), userId);
    const auto amount = row ? cents(field(*row, "consume_coupon")) : std::nullopt;
    return yuan(amount.value_or(0));
}

void setCouponBalance(DemoShop& shop, const QString& userId, const QString& balance)
{
    const QJsonObject row{{"user_id", userId}, {"consume_coupon", balance}};
    if (!shop.updateRow(kBalances, QStringLiteral("user_id"), row)) {
        QJsonArray rows = shop.table(kBalances);
        rows.append(row);
        shop.setTable(kBalances, rows);
    }
}

std::optional<QJsonObject> findOrder(const DemoShop& shop, const QString& orderSnOrId)
{
    if (orderSnOrId.isEmpty())
        return std::nullopt;
    if (auto order = shop.findRow(kOrders, QStringLiteral("order_sn"), orderSnOrId))
        return order;
    return shop.findRow(kOrders, QStringLiteral("order_id"), orderSnOrId);
}

bool isDeleted(const QJsonObject& order)
{
    return field(order, "member_deleted") == QLatin1String("1");
}

QJsonArray ordersOf(const DemoShop& shop, const QString& userId)
{
    QJsonArray mine;
    const QList<QJsonObject> all = shop.findRows(kOrders, QStringLiteral("user_id"), {userId});
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!isDeleted(*it))
            mine.append(*it);
    }
    return mine;
}

void settleOrders(DemoShop& shop)
{
    const qint64 now = shop.nowMs() / 1000;
    for (QJsonObject order : shop.findRows(kOrders, QStringLiteral("age_seconds"))) {
        for (const auto& [age, time] : {std::pair{"age_seconds", "add_time"}, std::pair{"paid_age_seconds", "pay_time"}}) {
            if (order.contains(QLatin1String(age))) {
                order.insert(QLatin1String(time), QString::number(now - order.value(QLatin1String(age)).toInteger()));
                order.remove(QLatin1String(age));
            }
        }
        updateOrder(shop, order);
    }
    // Closing here only gives the coupons back: whether an order may still
    // be paid is its own time's to say (see remainingTime()), listed or not.
    for (QJsonObject order : shop.findRows(kOrders, QStringLiteral("status"), {QString::number(kStatusAwaitingPayment)})) {
        if (remainingTime(shop, order) > 0)
            continue;
        order.insert("status", kStatusCancelled);
        updateOrder(shop, order);
        releaseCoupons(shop, order);
    }
}

bool updateOrder(DemoShop& shop, const QJsonObject& order)
{
    return shop.updateRow(kOrders, QStringLiteral("order_id"), order);
}

int remainingTime(const DemoShop& shop, const QJsonObject& order)
{
    if (order.value("status").toInt(-1) != kStatusAwaitingPayment)
        return 0;
    // An add_time in the future (the clock was set back since) counts as now.
    const qint64 added = field(order, "add_time").toLongLong();
    const qint64 waited = shop.msSince(QStringLiteral("order %1 placed").arg(field(order, "order_id")), added * 1000);
    return int(std::clamp<qint64>(kPaymentWindow - waited / 1000, 0, kPaymentWindow));
}

bool markPaid(DemoShop& shop, const QString& orderSnOrId, const QString& paymentCode)
{
    auto order = findOrder(shop, orderSnOrId);
    if (!order || remainingTime(shop, *order) == 0)
        return false;
    order->insert("status", kStatusPaid);
    order->insert("payment_code", paymentCode);
    order->insert("pay_time", QString::number(shop.nowMs() / 1000));
    if (!updateOrder(shop, *order))
        return false;
    demodod::creditOrder(shop, *order);
    return true;
}

void releaseCoupons(DemoShop& shop, const QJsonObject& order)
{
    const qint64 held = cents(field(order, "coupons")).value_or(0);
    if (held <= 0)
        return;
    const QString userId = field(order, "user_id");
    setCouponBalance(shop, userId, yuan(cents(couponBalance(shop, userId)).value_or(0) + held));
}

} // namespace demoorders

namespace {

namespace dorders = demoorders;
namespace ds = demostores;

// The amount to pay that the store's discount gives: the excluded part in
// full and the rest at the discount (in tenths), rounded to the cent, half
// up. A discount that does not read, or is not in (0, 10], gives none.
qint64 expectedOrderAmount(const QJsonObject& store, qint64 goods, qint64 norebate)
{
    dorders::Decimal discount{10, 0};
    const auto own = dorders::decimal(DemoShop::text(store.value("store_disvalue")), 6);
    if (own && own->units > 0 && own->units <= 10 * dorders::pow10(own->scale))
        discount = *own;
    const __int128 base = goods - norebate;
    const __int128 denominator = __int128(dorders::pow10(discount.scale)) * 10;
    return norebate + qint64((2 * base * discount.units + denominator) / (2 * denominator));
}

// The DOD a payment earns, in thousandths, as the bill shows it: brokerage x
// pay / dod x 0.85, cut (not rounded) to thousandths. None without terms.
qint64 expectedDod(const dorders::Terms& terms, qint64 pay)
{
    const auto brokerage = dorders::decimal(terms.brokerageValue, 8);
    const auto unit = dorders::decimal(terms.dod, 8);
    if (!brokerage || !unit || unit->units <= 0 || brokerage->units <= 0 || pay <= 0)
        return 0;
    const __int128 numerator = __int128(brokerage->units) * pay * 85 * dorders::pow10(unit->scale);
    const __int128 denominator = __int128(dorders::pow10(brokerage->scale)) * 10 * unit->units;
    return qint64(numerator / denominator);
}

// Thousandths as the bill writes them: 8671 -> "8.671", 12500 -> "12.5", 0 -> "0".
QString dodText(qint64 thousandths)
{
    QString text = QString::number(thousandths / 1000);
    if (const qint64 fraction = thousandths % 1000) {
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

// Two decimal texts of the same value ("0.12", "0.120").
bool sameDecimal(const QString& a, const QString& b)
{
    const auto x = dorders::decimal(a, 8);
    const auto y = dorders::decimal(b, 8);
    return x && y
        && __int128(x->units) * dorders::pow10(y->scale) == __int128(y->units) * dorders::pow10(x->scale);
}

} // namespace

void registerOrderRoutes(DemoShop& shop)
{
    // "store_id" -> the store's DOD terms and the coupon balance of the user
    // of "token".
    shop.route("member", "getDODPrice", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store)
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        const dorders::Terms terms = dorders::termsFor(shop, DemoShop::text(store->value("store_id")));
        return DemoShop::ok(QStringLiteral("获取成功"),
                            QJsonObject{{"brokerage_value", terms.brokerageValue},
                                        {"percentage", terms.percentage},
                                        {"dod", terms.dod.toDouble()},
                                        {"consume_coupon", dorders::couponBalance(shop, userId)}});
    });

    // A form POST of the bill's figures as the customer saw them. The server
    // checks them against the store's discount and the coupon limits and
    // keeps the order, awaiting payment, for the user of "token".
    shop.route("order", "sub_order", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        const QString sentUser = request.param("user_id");
        if (!sentUser.isEmpty() && sentUser != userId)
            return DemoShop::refuse(QStringLiteral("用户信息有误"));
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store || !ds::isPublished(*store))
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        if (DemoShop::text(store->value("is_closing")) == QLatin1String("1"))
            return DemoShop::refuse(QStringLiteral("店铺已经打烊了"));
        // Orders whose time ran out no longer count as awaiting payment.
        dorders::settleOrders(shop);
        if (shop.countRows(QStringLiteral("orders"), QStringLiteral("user_id,status"),
                           {userId, QString::number(dorders::kStatusAwaitingPayment)})
            >= dorders::kMaxUnpaidOrders)
            return DemoShop::refuse(QString::fromUtf8(dorders::kTooManyUnpaid));

        const QString couponsText = request.param("coupons");
        const auto goods = dorders::cents(request.param("goods_amount"));
        const auto norebate = dorders::cents(request.param("norebate"));
        const auto discount = dorders::cents(request.param("discount"));
        const auto orderAmount = dorders::cents(request.param("order_amount"));
        const auto payAmount = dorders::cents(request.param("pay_amount"));
        const auto coupons = couponsText.trimmed().isEmpty() ? std::optional<qint64>(0) : dorders::cents(couponsText);
        const QString wrongAmount = QStringLiteral("订单金额有误,请重新下单");
        if (!goods || !norebate || !discount || !orderAmount || !payAmount || !coupons || *goods <= 0)
            return DemoShop::refuse(wrongAmount);
        // The bill's field holds ten digits before the point.
        if (*goods > dorders::kLargestBill || *norebate > dorders::kLargestBill)
            return DemoShop::refuse(QStringLiteral("消费金额超出上限"));
        if (*norebate > 0 && *norebate >= *goods)
            return DemoShop::refuse(QStringLiteral("不参与优惠的金额不能大于应付总额"));
        const qint64 expected = expectedOrderAmount(*store, *goods, *norebate);
        if (*orderAmount != expected || *discount != *goods - expected)
            return DemoShop::refuse(wrongAmount);

        const QString storeId = DemoShop::text(store->value("store_id"));
        const dorders::Terms terms = dorders::termsFor(shop, storeId);
        const qint64 balance = dorders::cents(dorders::couponBalance(shop, userId)).value_or(0);
        if (*coupons > balance)
            return DemoShop::refuse(QStringLiteral("可用消费券不足"));
        // coupons / 100 <= orderAmount / 100 x percentage / 100
        const auto share = dorders::percent(terms.percentage).value_or(dorders::Decimal{});
        if (__int128(*coupons) * 100 * dorders::pow10(share.scale) > __int128(*orderAmount) * share.units)
            return DemoShop::refuse(QStringLiteral("消费券不超过应付金额的%1").arg(terms.percentage));
        if (*payAmount != *orderAmount - *coupons)
            return DemoShop::refuse(wrongAmount);
        if (*payAmount < 500)
            return DemoShop::refuse(QStringLiteral("实付金额应大于5元"));
        // The reward and the terms it was worked out on are the shop's own; a
        // figure the app shows may only be what its cut to thousandths gives.
        const qint64 dod = expectedDod(terms, *orderAmount);
        const auto sentDod = dorders::decimal(request.param("dod"), 3);
        if (!sentDod || std::abs(sentDod->units * dorders::pow10(3 - sentDod->scale) - dod) > 1)
            return DemoShop::refuse(wrongAmount);
        const QString sentBrokerage = request.param("brokerage_value");
        if (!sentBrokerage.trimmed().isEmpty() && !sameDecimal(sentBrokerage, terms.brokerageValue))
            return DemoShop::refuse(wrongAmount);

        // Never given before: not after a delete, nor to another member.
        const QString orderId = shop.nextId(QStringLiteral("orders"), QStringLiteral("order_id"), 1000);
        const qint64 now = shop.nowMs() / 1000;
        const QString orderSn = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMddHHmmss")) + orderId;
        const QString storeName = store->value("store_name").toString();
        QJsonObject order{
            {"order_id", orderId},
            {"order_sn", orderSn},
            {"user_id", userId},
            {"store_id", storeId},
            {"seller_id", storeId},
            {"seller_name", storeName},
            {"store_name", storeName},
            {"store_logo", ds::pictureUrl(shop, store->value("store_logo").toString())},
            {"mark_all", store->value("mark_all")},
            {"store_disvalue", store->value("store_disvalue")},
            {"address", store->value("address")},
            {"goods_amount", dorders::yuan(*goods)},
            {"norebate", dorders::yuan(*norebate)},
            {"discount", dorders::yuan(*discount)},
            {"order_amount", dorders::yuan(*orderAmount)},
            {"dod", dodText(dod)},
            {"coupons", dorders::yuan(*coupons)},
            {"pay_amount", dorders::yuan(*payAmount)},
            {"brokerage_value", terms.brokerageValue},
            {"order_from", dorders::kFromApp},
            // The app's own time of submission, kept as sent; the order's
            // time, its payment window and its place in lists are add_time.
            {"subtime", request.param("subtime")},
            {"add_time", QString::number(now)},
            {"status", dorders::kStatusAwaitingPayment},
            {"evaluation_status", "0"},
        };
        shop.insertRow(QStringLiteral("orders"), order);
        // Placing the order takes its coupons (the app refreshes the balance
        // then); a cancel or the end of the payment window gives them back.
        if (*coupons > 0)
            dorders::setCouponBalance(shop, userId, dorders::yuan(balance - *coupons));

        QJsonObject data = order;
        data.remove("user_id");
        data.insert("remaining_time", dorders::remainingTime(shop, order));
        return DemoShop::ok(QStringLiteral("下单成功"), data);
    });
}

} // namespace shopserver
