#pragma once
#include <QJsonValue>
#include <QString>

// Amounts from the server as screens show them: yuan, DOD, discounts. A
// number or a plain decimal text ("85", "85.00", "-3.5") of a sensible size
// shows as sent; anything else ("Infinity", "NaN", "1e308", "0x1A",
// -2^63, a number past a double's range) is unreadable and shows as the
// screen shows a missing value.
namespace Money {

// The largest amount shown, in either sign: far beyond any bill, far
// below where a double stops holding cents.
inline constexpr double kLargest = 1e12;

// The amount as text, or a null QString when it is missing or unreadable.
QString text(const QJsonValue& value);
// The same, with `missing` in place of a missing or unreadable amount.
QString text(const QJsonValue& value, const QString& missing);
// For amounts already held as text (a record handed between screens).
QString text(const QString& value, const QString& missing = QString());

} // namespace Money
