#include "core/helpers/Money.h"

#include "core/network/Json.h"

#include <QRegularExpression>
#include <cmath>

namespace Money {

namespace {

// Whole part of at most 13 digits and at most 8 decimals: no exponent, no
// hexadecimal, no words.
bool isPlainDecimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,13}(\\.[0-9]{1,8})?$"));
    return text.size() <= 24 && pattern.match(text).hasMatch();
}

bool isShowable(double amount) { return std::isfinite(amount) && std::fabs(amount) <= kLargest; }

} // namespace

QString text(const QString& value, const QString& missing)
{
    const QString trimmed = value.size() > 64 ? QString() : value.trimmed();
    if (!isPlainDecimal(trimmed) || !isShowable(trimmed.toDouble()))
        return missing;
    // A zero is no debt: "-0" and "-0.00" show without their sign.
    if (trimmed.startsWith(u'-') && trimmed.toDouble() == 0)
        return trimmed.mid(1);
    return trimmed;
}

QString text(const QJsonValue& value, const QString& missing)
{
    switch (value.type()) {
    case QJsonValue::Double:
        if (value.toDouble() == 0)
            return QStringLiteral("0");
        return isShowable(value.toDouble()) ? Json::text(value) : missing;
    case QJsonValue::String:
        return text(value.toString(), missing);
    default:
        return missing;
    }
}

QString text(const QJsonValue& value) { return text(value, QString()); }

} // namespace Money
