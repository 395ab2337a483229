// The DOD balance and its explanation, and the consumption summary.
#include "DemoDod.h"

#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <cmath>

namespace shopserver {

namespace demodod {

namespace {
QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}
} // namespace

QString balanceOf(const DemoShop& shop, const QString& userId)
{
    const auto seeded = shop.findRow(QStringLiteral("dod_balances"), QStringLiteral("user_id"), userId);
    // In thousandths, so that sums of rewards such as 0.085 stay exact.
    auto thousandths = [](const QString& text) {
        const auto d = demoorders::decimal(text, 3);
        return d ? d->units * demoorders::pow10(3 - d->scale) : 0;
    };
    qint64 total = seeded ? thousandths(field(*seeded, "dod")) : 0;
    for (const QJsonValue& value : demoorders::ordersOf(shop, userId)) {
        const QJsonObject order = value.toObject();
        if (order.value("status").toInt(-1) == demoorders::kStatusPaid)
            total += thousandths(field(order, "dod"));
    }
    QString text = QStringLiteral("%1.%2").arg(total / 1000).arg(total % 1000, 3, 10, QLatin1Char('0'));
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace demodod

void registerDodRoutes(DemoShop& shop)
{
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
        QJsonObject points = shop.findRow(QStringLiteral("personal_points"), QStringLiteral("user_id"), userId)
                                 .value_or(QJsonObject{{"consumMoney", "0.00"},
                                                       {"consumptionPersonal", "0.00"},
                                                       {"childPersons", "0"},
                                                       {"allChildMoney", "0.00"},
                                                       {"allChildIntegral", "0.00"},
                                                       {"accountIntegral", "0.00"}});
        points.remove("user_id");
        points.insert("price", demodod::balanceOf(shop, userId));
        return DemoShop::ok(QStringLiteral("获取成功"), points);
    });
}

} // namespace shopserver
