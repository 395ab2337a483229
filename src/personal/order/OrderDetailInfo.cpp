/*
 * Reads fields of one order record through the Json helpers, which turn each stored value into
 * text, a number or an object.
 */
#include "personal/order/OrderDetailInfo.h"

#include "core/network/Json.h"

OrderDetailInfo OrderDetailInfo::fromValue(const QJsonValue& value)
{
    return OrderDetailInfo(Json::object(value));
}

QString OrderDetailInfo::text(const QString& key) const
{
    return Json::text(m_record.value(key));
}

qint64 OrderDetailInfo::status() const
{
    const QJsonValue value = m_record.value(QStringLiteral("status"));
    // A null status reads as 0, which matches no State.
    return Json::isNull(value) ? 0 : Json::integer(value);
}

qint64 OrderDetailInfo::secondsLeft() const
{
    return Json::integer(m_record.value(QStringLiteral("remaining_time")));
}

QJsonObject OrderDetailInfo::storeInfo() const
{
    return Json::object(m_record.value(QStringLiteral("store_info")));
}

QString OrderDetailInfo::storeTel() const
{
    return Json::text(storeInfo().value(QStringLiteral("tel")));
}

QString OrderDetailInfo::dodText(const QString& dod)
{
    const qsizetype point = dod.indexOf(QLatin1Char('.'));
    if (point < 0)
        return dod;
    // Keeps at most two decimals: "1.23456" gives "1.23", while "1.2" and "12" stay as they are.
    return dod.left(point + 3);
}

QString OrderDetailInfo::paymentName(const QString& code)
{
    if (code == QLatin1String("alipay"))
        return QStringLiteral("支付宝支付");
    if (code == QLatin1String("app_wechat"))
        return QStringLiteral("微信支付");
    if (code == QLatin1String("huarong"))
        return QStringLiteral("银行卡支付");
    // Any other code, empty included, shows as "未知".
    return QStringLiteral("未知");
}
