/*
 * Turns a server record value into text that is never a null QString, though it may be empty.
 */
#include "stores/order/OrderText.h"

#include "core/network/Json.h"

#include <QJsonValue>

namespace order {

QString textOf(const QVariant& value)
{
    const QString text = Json::text(QJsonValue::fromVariant(value));
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace order
