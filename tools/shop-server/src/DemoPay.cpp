// Paying an order: the payment routes a store takes, signing an order for
// the wallet, preparing a messaging pay request, and the bank-card
// provider's notice that an order is paid.
//
// Orders live in the "orders" table, one row per "order_sn", with the
// owner's "user_id", the "pay_amount" due, the seconds left to pay in
// "remaining_time" and the paid state in "paid" (and "status").
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace shopserver {

namespace {

const QString kOrders = QStringLiteral("orders");
// The order list's state of a paid order (awaiting appraisal).
constexpr int kPaidStatus = 20;
// The demo merchant at the two payment applications.
const QString kWalletPartner = QStringLiteral("2088000000000000");
const QString kWalletSeller = QStringLiteral("pay@heyuefang.example");
const QString kMessagingPartner = QStringLiteral("1900000000");

qint64 cents(const QString& amount) { return qRound64(amount.trimmed().toDouble() * 100.0); }

bool isPaid(const QJsonObject& order)
{
    return DemoShop::text(order.value("paid")) == QLatin1String("1") || order.value("paid").toBool()
           || order.value("status").toInt() == kPaidStatus;
}

bool isExpired(const QJsonObject& order)
{
    return order.contains("remaining_time") && DemoShop::text(order.value("remaining_time")).toDouble() < 1.0;
}

// The unpaid order of the caller that the payment is for, or the refusal.
std::optional<Reply> checkOrder(const DemoShop& shop, const Request& request, QJsonObject* found)
{
    const QString userId = shop.tokenOwner(request.param("token"));
    if (userId.isEmpty())
        return DemoShop::refuse(QStringLiteral("请先登录"));
    const auto order = shop.findRow(kOrders, QStringLiteral("order_sn"), request.param("orderId"));
    if (!order || (order->contains("user_id") && DemoShop::text(order->value("user_id")) != userId))
        return DemoShop::refuse(QStringLiteral("订单不存在"));
    if (isPaid(*order))
        return DemoShop::refuse(QStringLiteral("订单已支付"));
    if (isExpired(*order))
        return DemoShop::refuse(QStringLiteral("订单已经超时，请重新下单!"));
    if (cents(request.param("price")) != cents(DemoShop::text(order->value("pay_amount"))))
        return DemoShop::refuse(QStringLiteral("支付金额有误"));
    *found = *order;
    return std::nullopt;
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

// As the web server's templates escape text: "&" first, then quotes.
QString htmlEscaped(QString text)
{
    text.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    text.replace(QStringLiteral("\""), QStringLiteral("&quot;"));
    return text;
}

} // namespace

void registerPayRoutes(DemoShop& shop)
{
    // "store_id" -> the routes the store takes payment by.
    shop.route("order", "get_store_payment", [&shop](const Request& request) {
        if (!shop.findRow(QStringLiteral("stores"), QStringLiteral("store_id"), request.param("store_id")))
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        const QJsonArray payments{
            QJsonObject{{"payment_id", "1"}, {"payment_code", "hrpay"}, {"payment_name", QStringLiteral("银行卡支付")}},
            QJsonObject{{"payment_id", "3"}, {"payment_code", "wxpay"}, {"payment_name", QStringLiteral("微信支付")}},
        };
        return DemoShop::ok(QStringLiteral("获取成功"), payments);
    });

    // "orderId" (order number), "price", "name", "des" -> the signed wallet
    // order text, HTML-escaped as the web server sends it.
    shop.route("order", "pay", [&shop](const Request& request) {
        QJsonObject order;
        if (auto refusal = checkOrder(shop, request, &order))
            return *refusal;
        const QString fields =
            QStringLiteral("partner=\"%1\"&seller_id=\"%2\"&out_trade_no=\"%3\"&subject=\"%4\"&body=\"%5\""
                           "&total_fee=\"%6\"&notify_url=\"%7\"&service=\"mobile.securitypay.pay\""
                           "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"")
                .arg(kWalletPartner, kWalletSeller, DemoShop::text(order.value("order_sn")), request.param("name"),
                     request.param("des"), DemoShop::text(order.value("pay_amount")),
                     shop.baseUrl() + QStringLiteral("plugins/appapi/pay_alipay/notify_url.php"));
        const QString signedText = fields + QStringLiteral("&sign=\"%1\"&sign_type=\"MD5\"").arg(md5Hex(fields));
        return DemoShop::ok(QStringLiteral("签名成功"), htmlEscaped(signedText));
    });

    // "orderId", "price", "name", "des" (form) -> a messaging pay request.
    shop.route(QStringLiteral("wxpay"), [&shop](const Request& request) {
        QJsonObject order;
        if (auto refusal = checkOrder(shop, request, &order))
            return *refusal;
        const QString prepayId = QStringLiteral("wx") + randomHex(14);
        const QString nonce = randomHex(16);
        const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
        const QString package = QStringLiteral("Sign=WXPay");
        const QString sign = md5Hex(QStringLiteral("noncestr=%1&package=%2&partnerid=%3&prepayid=%4&timestamp=%5")
                                        .arg(nonce, package, kMessagingPartner, prepayId, timestamp))
                                 .toUpper();
        return DemoShop::ok(QStringLiteral("获取成功"), QJsonObject{{"partnerid", kMessagingPartner},
                                                                 {"prepayid", prepayId},
                                                                 {"package1", package},
                                                                 {"noncestr", nonce},
                                                                 {"timestamp", timestamp},
                                                                 {"sign", sign}});
    });

    // The bank-card provider's notice: "order_sn", "pay_amount". Answers
    // "success" once the order is marked paid (again for a repeated notice).
    shop.route(QStringLiteral("/plugins/appapi/pay_huarong/notify_url.php"), [&shop](const Request& request) {
        auto order = shop.findRow(kOrders, QStringLiteral("order_sn"), request.param("order_sn"));
        if (!order || cents(request.param("pay_amount")) != cents(DemoShop::text(order->value("pay_amount"))))
            return Reply::raw("fail", "text/plain; charset=utf-8");
        if (!isPaid(*order)) {
            order->insert("paid", 1);
            order->insert("status", kPaidStatus);
            order->insert("remaining_time", 0);
            order->insert("payment_code", "hrpay");
            order->insert("pay_time", QString::number(QDateTime::currentSecsSinceEpoch()));
            shop.updateRow(kOrders, QStringLiteral("order_sn"), *order);
            shop.say(QStringLiteral("order %1 paid").arg(DemoShop::text(order->value("order_sn"))));
        }
        return Reply::raw("success", "text/plain; charset=utf-8");
    });
}

} // namespace shopserver
