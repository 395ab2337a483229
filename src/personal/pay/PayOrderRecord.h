#pragma once
#include <QString>
#include <QVariantMap>

// Reading a pending order (`PendingOrderInfo`): its values are what the
// shop server sent or label texts, so any of them may be missing, null or
// of another type.
namespace PayOrderRecord {

// The value as text; "" for a missing or null value.
QString text(const QVariantMap& record, const QString& key);
// Whether the key holds a value (present and not null).
bool has(const QVariantMap& record, const QString& key);
// The store's name for the payment: "store_name", else "store_info"'s.
QString storeNameForPayment(const QVariantMap& record);
// The store's name for the header: "store_name", else "seller_name", else
// "store_info"'s "store_name".
QString storeNameForHeader(const QVariantMap& record);

} // namespace PayOrderRecord
