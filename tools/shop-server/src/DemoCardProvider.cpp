// The bank-card provider, a stand-in served beside the shop as the card
// plug-in's gateway: it takes a card payment for an order, records the trade
// and tells the shop that the order is paid. It answers
// "/payprovider/bankcard/pay"; the shop's notify address refuses every
// notice over HTTP, since its provider tells it in-process.
#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace shopserver {

namespace {

namespace dorders = demoorders;

// The shop's account at the provider: its merchant number and the key the
// plug-in signs a payment request with.
const QString kMerchantId = QStringLiteral("58271640920746");
const QString kMerchantKey = QStringLiteral("Wq4NzrhEa7Jm");

// The trades the provider took: trade_no, req_no, order_sn, amount,
// merchant_id, card_user_id, paid_at.
const QString kTrades = QStringLiteral("bankcard_trades");

// The fields a payment request is signed over, in the order they are signed.
const char* const kSignedFields[] = {"amount", "merchant_id", "order_date", "order_sn", "req_no", "user_id"};

Reply answer(const QString& code, const QString& message, const QJsonObject& extra = {})
{
    QJsonObject body = extra;
    body.insert("respCode", code);
    body.insert("respMsg", message);
    return Reply::json(body);
}

Reply paidAnswer(const QJsonObject& trade)
{
    return answer(QStringLiteral("0000"), QStringLiteral("交易成功"),
                  QJsonObject{{"trade_no", trade.value("trade_no")},
                              {"order_sn", trade.value("order_sn")},
                              {"amount", trade.value("amount")}});
}

QString randomDigits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return digits;
}

// The text the plug-in signs: the fields as "name=value" joined by "&", then
// "&key=" and the merchant's key; MD5 in lower-case hex.
QString cardRequestSignature(const Params& fields, const QString& key)
{
    QStringList pairs;
    for (const char* name : kSignedFields)
        pairs << QLatin1String(name) + QLatin1Char('=') + fields.value(QLatin1String(name));
    const QByteArray text = (pairs.join(QLatin1Char('&')) + QStringLiteral("&key=") + key).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

} // namespace

void registerCardProviderRoutes(DemoShop& shop)
{
    // A form POST of the plug-in: "merchant_id", "order_sn" (the order's
    // number), "amount" (yuan, as the sheet showed it), "user_id" (the card
    // user), "order_date", "req_no" (one per confirmation) and "sign". The
    // provider takes nothing on the app's word that the shop knows itself:
    // the order, its state and its amount are the shop's own.
    shop.route(QStringLiteral("/payprovider/bankcard/pay"), [&shop](const Request& request) {
        if (request.method != "POST")
            return answer(QStringLiteral("1000"), QStringLiteral("请求方式有误"));
        const Params fields = request.params();
        if (fields.value("merchant_id") != kMerchantId
            || fields.value("sign").toLower() != cardRequestSignature(fields, kMerchantKey))
            return answer(QStringLiteral("1001"), QStringLiteral("商户信息有误"));
        const QString orderSn = fields.value("order_sn");
        const QString reqNo = fields.value("req_no");

        // The request number is what makes a confirmation sent again one
        // payment: without it, none is taken.
        if (reqNo.trimmed().isEmpty())
            return answer(QStringLiteral("1003"), QStringLiteral("交易流水号不能为空"));
        // The answer to a confirmation that was taken and whose answer was
        // lost: the same trade again.
        if (const auto trade = shop.findRow(kTrades, QStringLiteral("req_no"), reqNo)) {
            if (DemoShop::text(trade->value("order_sn")) == orderSn)
                return paidAnswer(*trade);
            return answer(QStringLiteral("1002"), QStringLiteral("交易流水号重复"));
        }
        // By its number only: an order's id is no number of the shop's.
        const auto order = orderSn.isEmpty()
            ? std::nullopt
            : shop.findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
        if (!order)
            return answer(QStringLiteral("2001"), QStringLiteral("订单不存在"));
        const int status = order->value("status").toInt(-1);
        if (status == dorders::kStatusPaid)
            return answer(QStringLiteral("2002"), QStringLiteral("订单已支付"));
        if (status == dorders::kStatusCancelled)
            return answer(QStringLiteral("2003"), QStringLiteral("订单已取消"));
        if (status != dorders::kStatusAwaitingPayment || dorders::remainingTime(shop, *order) == 0)
            return answer(QStringLiteral("2004"), QStringLiteral("订单已超时"));
        const QString due = DemoShop::text(order->value("pay_amount"));
        const auto sent = dorders::cents(fields.value("amount"));
        if (!sent || sent != dorders::cents(due))
            return answer(QStringLiteral("2005"), QStringLiteral("支付金额有误"));

        // The shop hears of the payment in the same transaction that records
        // the trade: both are kept or neither is, so there is nothing to
        // deliver later and no notice on the wire for anyone to forge.
        if (!dorders::markPaid(shop, orderSn, QStringLiteral("huarong")))
            return answer(QStringLiteral("2004"), QStringLiteral("订单已超时"));
        const QJsonObject trade{
            {"trade_no", QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + randomDigits(8)},
            {"req_no", reqNo},
            {"order_sn", orderSn},
            {"amount", dorders::yuan(*dorders::cents(due))},
            {"merchant_id", kMerchantId},
            {"card_user_id", fields.value("user_id")},
            {"paid_at", QString::number(shop.nowMs() / 1000)},
        };
        shop.insertRow(kTrades, trade);
        shop.sayWhenKept(QStringLiteral("order %1 paid").arg(orderSn));
        return paidAnswer(trade);
    });

    // The shop's notify address for card payments. Its provider tells it
    // in-process, so any notice that arrives here, signed or not, comes from
    // someone else and is refused.
    shop.route(QStringLiteral("/plugins/appapi/pay_huarong/notify_url.php"), [](const Request&) {
        return Reply::raw("fail", "text/plain; charset=utf-8");
    });
}

} // namespace shopserver
