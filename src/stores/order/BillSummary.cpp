/*
 * Converts a BillSummary to and from a QVariantMap so the bill-entry figures can travel between
 * screens as plain data. Both methods use the same nine keys, so fromVariantMap(toVariantMap())
 * gives back an equal summary. Each value is stored as the text it already is; nothing is parsed
 * or checked.
 */
#include "stores/order/BillSummary.h"

QVariantMap BillSummary::toVariantMap() const
{
    return {
        {QStringLiteral("totalMoney"), totalMoney},
        {QStringLiteral("extraMoney"), extraMoney},
        {QStringLiteral("subtractiveMoney"), subtractiveMoney},
        {QStringLiteral("shouldPayMoney"), shouldPayMoney},
        {QStringLiteral("getDodVolue"), getDodVolue},
        {QStringLiteral("coupon"), coupon},
        {QStringLiteral("store_id"), store_id},
        {QStringLiteral("couponRate"), couponRate},
        {QStringLiteral("brokerage_value"), brokerage_value},
    };
}

// A missing key gives an invalid QVariant, whose toString() is an empty string, so an incomplete
// map still yields a summary, with those fields blank.
BillSummary BillSummary::fromVariantMap(const QVariantMap& map)
{
    BillSummary s;
    s.totalMoney = map.value(QStringLiteral("totalMoney")).toString();
    s.extraMoney = map.value(QStringLiteral("extraMoney")).toString();
    s.subtractiveMoney = map.value(QStringLiteral("subtractiveMoney")).toString();
    s.shouldPayMoney = map.value(QStringLiteral("shouldPayMoney")).toString();
    s.getDodVolue = map.value(QStringLiteral("getDodVolue")).toString();
    s.coupon = map.value(QStringLiteral("coupon")).toString();
    s.store_id = map.value(QStringLiteral("store_id")).toString();
    s.couponRate = map.value(QStringLiteral("couponRate")).toString();
    s.brokerage_value = map.value(QStringLiteral("brokerage_value")).toString();
    return s;
}
