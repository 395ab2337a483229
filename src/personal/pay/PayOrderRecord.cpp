/*
 * Reads pending-order fields from a QVariantMap by turning each value into JSON and passing it
 * through the Json helpers, so a missing, null or oddly typed value still comes out as text or as
 * absent. The two store-name readers differ only in how they fall back when "store_name" does not
 * serve.
 */
#include "personal/pay/PayOrderRecord.h"

#include "core/network/Json.h"

#include <QJsonValue>

namespace PayOrderRecord {

bool has(const QVariantMap& record, const QString& key)
{
    return !Json::isNull(QJsonValue::fromVariant(record.value(key)));
}

QString text(const QVariantMap& record, const QString& key)
{
    const QString value = Json::text(QJsonValue::fromVariant(record.value(key)));
    // Json::text may give a null QString; it is turned into an empty one so callers get "" for a
    // missing or null value.
    return value.isNull() ? QStringLiteral("") : value;
}

static QString storeInfoName(const QVariantMap& record)
{
    return Json::text(Json::at(QJsonValue::fromVariant(record.value(QStringLiteral("store_info"))), "store_name"));
}

QString storeNameForPayment(const QVariantMap& record)
{
    // contains, not has: a present but null "store_name" gives "" here and does not fall back to
    // store_info's name.
    if (record.contains(QStringLiteral("store_name")))
        return text(record, QStringLiteral("store_name"));
    return storeInfoName(record);
}

QString storeNameForHeader(const QVariantMap& record)
{
    if (has(record, QStringLiteral("store_name")))
        return text(record, QStringLiteral("store_name"));
    if (has(record, QStringLiteral("seller_name")))
        return text(record, QStringLiteral("seller_name"));
    return storeInfoName(record);
}

} // namespace PayOrderRecord
