// Paying an order: the payment routes a store takes, signing an order for
// the wallet, and preparing and paying a messaging pay request. Orders are
// those of DemoOrder; the bank-card provider is DemoCardProvider.
#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>

namespace shopserver {

namespace {

namespace dorders = demoorders;

// The demo merchant at the two payment applications.
const QString kWalletPartner = QStringLiteral("2088000000000000");
const QString kWalletSeller = QStringLiteral("pay@heyuefang.example");
const QString kMessagingPartner = QStringLiteral("1900000000");
// The merchant as the messaging provider shows it to the payer.
const QString kMessagingMerchant = QStringLiteral("禾悦坊");

// Prepared messaging orders, as the provider keeps them: prepayid, order_sn,
// total_fee (yuan), body, notify_url, paid.
const QString kPrepays = QStringLiteral("messaging_prepays");

bool sameAmount(const QString& paid, const QJsonValue& due)
{
    const auto a = dorders::cents(paid);
    return a && a == dorders::cents(DemoShop::text(due));
}

// The open order of the caller that the payment is for, or the refusal.
std::optional<Reply> checkOrder(const DemoShop& shop, const Request& request, QJsonObject* found)
{
    const QString userId = shop.tokenOwner(request.param("token"));
    if (userId.isEmpty())
        return DemoShop::refuse(QStringLiteral("请先登录"));
    const auto order = dorders::findOrder(shop, request.param("orderId"));
    if (!order || DemoShop::text(order->value("user_id")) != userId)
        return DemoShop::refuse(QStringLiteral("订单不存在"));
    const int status = order->value("status").toInt(-1);
    if (status == dorders::kStatusPaid)
        return DemoShop::refuse(QStringLiteral("订单已支付"));
    if (status != dorders::kStatusAwaitingPayment || dorders::remainingTime(shop, *order) == 0)
        return DemoShop::refuse(QStringLiteral("订单已经超时，请重新下单!"));
    if (!sameAmount(request.param("price"), order->value("pay_amount")))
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
        // What the provider is told when the order is prepared. An order has
        // one live prepare: a new one replaces the last, so that preparing
        // again and again grows nothing.
        const QJsonObject prepay{{"prepayid", prepayId},
                                 {"order_sn", order.value("order_sn")},
                                 {"total_fee", DemoShop::text(order.value("pay_amount"))},
                                 {"body", request.param("name")},
                                 {"notify_url", shop.baseUrl() + QStringLiteral("plugins/appapi/pay_wxpay/notify_url.php")},
                                 {"paid", false}};
        if (!shop.updateRow(kPrepays, QStringLiteral("order_sn"), prepay))
            shop.insertRow(kPrepays, prepay);
        return DemoShop::ok(QStringLiteral("获取成功"), QJsonObject{{"partnerid", kMessagingPartner},
                                                                 {"prepayid", prepayId},
                                                                 {"package1", package},
                                                                 {"noncestr", nonce},
                                                                 {"timestamp", timestamp},
                                                                 {"sign", sign}});
    });

    // The messaging provider (a stand-in served beside the shop): what a
    // prepared order is, and paying it, which notifies the shop as the real
    // provider would.
    shop.route(QStringLiteral("/payprovider/messaging/prepay"), [&shop](const Request& request) {
        const auto prepay = shop.findRow(kPrepays, QStringLiteral("prepayid"), request.param("prepayid"));
        if (!prepay)
            return Reply::json(QJsonObject{{"return_code", "FAIL"}, {"return_msg", "unknown prepayid"}}, 404);
        // An order paid by another route meanwhile is paid for this request
        // too: the payer is asked for nothing.
        const auto order = dorders::findOrder(shop, DemoShop::text(prepay->value("order_sn")));
        const bool paid = prepay->value("paid").toBool()
                          || (order && order->value("status").toInt(-1) >= dorders::kStatusPaid);
        return Reply::json(QJsonObject{{"return_code", "SUCCESS"},
                                       {"merchant_name", kMessagingMerchant},
                                       {"body", prepay->value("body")},
                                       {"total_fee", prepay->value("total_fee")},
                                       {"paid", paid}});
    });
    shop.route(QStringLiteral("/payprovider/messaging/pay"), [&shop](const Request& request) {
        auto prepay = shop.findRow(kPrepays, QStringLiteral("prepayid"), request.param("prepayid"));
        if (!prepay)
            return Reply::json(QJsonObject{{"result_code", "FAIL"}, {"err_code_des", "unknown prepayid"}}, 404);
        const QString orderSn = DemoShop::text(prepay->value("order_sn"));
        if (!prepay->value("paid").toBool()) {
            // The shop's notify address, handled in-process: the provider and
            // the shop are one server here.
            const auto order = dorders::findOrder(shop, orderSn);
            if (!order || order->value("status").toInt(-1) != dorders::kStatusAwaitingPayment
                || dorders::remainingTime(shop, *order) == 0
                || !sameAmount(DemoShop::text(prepay->value("total_fee")), order->value("pay_amount"))
                || !dorders::markPaid(shop, orderSn, QStringLiteral("app_wechat")))
                return Reply::json(QJsonObject{{"result_code", "FAIL"}, {"err_code_des", "order not payable"}});
            prepay->insert("paid", true);
            shop.updateRow(kPrepays, QStringLiteral("prepayid"), *prepay);
            shop.say(QStringLiteral("order %1 paid").arg(orderSn));
        }
        return Reply::json(QJsonObject{{"result_code", "SUCCESS"}, {"out_trade_no", orderSn}});
    });
}

} // namespace shopserver
