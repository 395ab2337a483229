#include "personal/order/OrderListItem.h"

#include "core/network/Json.h"

OrderListItem OrderListItem::fromValue(const QJsonValue& value)
{
    return OrderListItem(Json::object(value));
}

QString OrderListItem::text(const QString& key) const
{
    return Json::text(m_record.value(key));
}

qint64 OrderListItem::status() const
{
    // A missing status must not read as "cancelled".
    const QJsonValue value = m_record.value(QStringLiteral("status"));
    return Json::isNull(value) ? -1 : Json::integer(value);
}

qint64 OrderListItem::secondsLeft() const
{
    return Json::integer(m_record.value(QStringLiteral("remaining_time")));
}

QVariantMap OrderListItem::pendingOrder() const
{
    QVariantMap order = m_record.toVariantMap();
    if (m_record.contains(QStringLiteral("seller_name")))
        order.insert(QStringLiteral("store_name"), sellerName());
    return order;
}
