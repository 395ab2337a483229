// The DOD balance and its explanation, and the consumption summary.
#include "DemoDod.h"

#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <cmath>

namespace shopserver {

namespace demodod {

namespace {

const QString kLedger = QStringLiteral("dod_ledger");

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

// In thousandths, so that sums of rewards such as 0.085 stay exact; a
// debit carries its "-".
qint64 thousandths(const QString& text)
{
    // The sign is removed before parsing and put back on the result, so "-0.5" becomes -500.
    const bool debit = text.startsWith(u'-');
    const auto d = demoorders::decimal(debit ? text.mid(1) : text, 3);
    // The value is scaled to three decimals: "12.5" parses as 125 at scale 1 and gives 12,500,
    // "0.085" gives 85, and text that does not parse counts as 0.
    const qint64 amount = d ? d->units * demoorders::pow10(3 - d->scale) : 0;
    return debit ? -amount : amount;
}

QString dodText(qint64 total)
{
    const QString sign = total < 0 ? QStringLiteral("-") : QString();
    total = std::abs(total);
    // The thousandths are always padded to three digits, and the trailing zeros and the dot are
    // then trimmed: 12,500 becomes "12.500" and then "12.5", 128,000 becomes "128", 0 becomes "0",
    // and -85 becomes "-0.085".
    QString text = QStringLiteral("%1%2.%3").arg(sign).arg(total / 1000).arg(total % 1000, 3, 10, QLatin1Char('0'));
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The ledger of a state kept before it: every paid order credited, so that
// each balance stays what the orders gave it.
void creditPaidOrders(DemoShop& shop)
{
    // Each paid order is passed to creditOrder, which skips orders already in the ledger, so
    // running this again adds no second entry.
    for (const QJsonObject& order : shop.findRows(QStringLiteral("orders"), QStringLiteral("status"),
                                                  {QString::number(demoorders::kStatusPaid)}))
        creditOrder(shop, order);
}

} // namespace

QString balanceOf(const DemoShop& shop, const QString& userId)
{
    const auto seeded = shop.findRow(QStringLiteral("dod_balances"), QStringLiteral("user_id"), userId);
    // A user without a seeded row starts from 0, and every ledger entry, debit or credit, is then
    // summed in thousandths.
    qint64 total = seeded ? thousandths(field(*seeded, "dod")) : 0;
    for (const QJsonObject& entry : shop.findRows(kLedger, QStringLiteral("user_id"), {userId}))
        total += thousandths(field(entry, "dod"));
    return dodText(total);
}

void creditOrder(DemoShop& shop, const QJsonObject& order)
{
    const QString orderId = field(order, "order_id");
    const qint64 earned = thousandths(field(order, "dod"));
    // The ledger keeps at most one entry per order_id, and orders without an id or with nothing
    // earned leave no entry.
    if (orderId.isEmpty() || earned <= 0 || shop.findRow(kLedger, QStringLiteral("order_id"), orderId))
        return;
    // The amount is written back through dodText, so a stored "0.0850" reads as "0.085", and
    // add_time is in seconds.
    shop.insertRow(kLedger, QJsonObject{{"entry_id", shop.nextId(kLedger, QStringLiteral("entry_id"), 0)},
                                        {"user_id", field(order, "user_id")},
                                        {"dod", dodText(earned)},
                                        {"order_id", orderId},
                                        {"add_time", QString::number(shop.nowMs() / 1000)}});
}

} // namespace demodod

void registerDodRoutes(DemoShop& shop)
{
    // The upgrade is registered under the ledger's own table name and fills the ledger from the
    // orders already paid.
    shop.addUpgrade(QStringLiteral("dod_ledger"), [&shop] { demodod::creditPaidOrders(shop); });

    // The DOD of the user of "token" and what DOD is.
    shop.route("member", "getUserDod", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        return DemoShop::ok(QStringLiteral("获取成功"),
                            QJsonObject{{"dod", demodod::balanceOf(shop, userId)},
                                        {"dod_desc", shop.value(QStringLiteral("dod_desc"))}});
    });

    // The consumption summary of the user of "token"; zeros when none.
    shop.route("member", "getPersonalPoints", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        // A user without a stored summary gets all zeros, as text in the same shape as a stored
        // row.
        QJsonObject points = shop.findRow(QStringLiteral("personal_points"), QStringLiteral("user_id"), userId)
                                 .value_or(QJsonObject{{"consumMoney", "0.00"},
                                                       {"consumptionPersonal", "0.00"},
                                                       {"childPersons", "0"},
                                                       {"allChildMoney", "0.00"},
                                                       {"allChildIntegral", "0.00"},
                                                       {"accountIntegral", "0.00"}});
        // user_id is taken out of the reply, and "price" is always the live ledger balance, not a
        // stored figure.
        points.remove("user_id");
        points.insert("price", demodod::balanceOf(shop, userId));
        return DemoShop::ok(QStringLiteral("获取成功"), points);
    });
}

} // namespace shopserver
