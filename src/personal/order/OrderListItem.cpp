/*
 * Reads one order's fields on demand from the JSON object it holds, through the Json and Money
 * helpers. Nothing is cached, so each call reads the record again.
 */
#include "personal/order/OrderListItem.h"

#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "platform/ui/TextLayout.h"

OrderListItem OrderListItem::fromValue(const QJsonValue& value)
{
    return OrderListItem(Json::object(value));
}

QString OrderListItem::text(const QString& key) const
{
    return Json::text(m_record.value(key));
}

QString OrderListItem::amount(const QString& key) const
{
    return Money::text(m_record.value(key));
}

QString OrderListItem::shownSellerName() const
{
    return TextLayout::clipped(sellerName());
}

QString OrderListItem::addTime() const
{
    return TextLayout::clipped(text(QStringLiteral("add_time")));
}

qint64 OrderListItem::status() const
{
    // A missing status must not read as "cancelled".
    const QJsonValue value = m_record.value(QStringLiteral("status"));
    // -1 matches no Status, so a card with a missing status falls to its default case and shows no
    // state text.
    return Json::isNull(value) ? -1 : Json::integer(value);
}

qint64 OrderListItem::secondsLeft() const
{
    return Json::integer(m_record.value(QStringLiteral("remaining_time")));
}

QVariantMap OrderListItem::pendingOrder() const
{
    // The whole record as a map; a record without seller_name gets no store_name key.
    QVariantMap order = m_record.toVariantMap();
    if (m_record.contains(QStringLiteral("seller_name")))
        order.insert(QStringLiteral("store_name"), sellerName());
    return order;
}
