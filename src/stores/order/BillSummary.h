#pragma once
#include <QString>
#include <QVariantMap>

// The figures of a bill as the bill-entry screen showed them, all as text,
// handed to the confirmation screen. The texts travel on to the server
// unchanged: they are what the customer saw.
struct BillSummary {
    QString totalMoney;       // the total field as typed
    QString extraMoney;       // the excluded field with the option on, else "0.00"
    QString subtractiveMoney; // discount saved, as shown
    QString shouldPayMoney;   // amount to pay, as shown
    QString getDodVolue;      // DOD reward, as shown
    QString coupon;           // "consume_coupon" of the store's terms
    QString store_id;
    QString couponRate;       // "percentage" of the terms
    QString brokerage_value;

    // The same under the keys "totalMoney", "extraMoney", "subtractiveMoney",
    // "shouldPayMoney", "getDodVolue", "coupon", "store_id", "couponRate",
    // "brokerage_value".
    QVariantMap toVariantMap() const;
    static BillSummary fromVariantMap(const QVariantMap& map);

    bool operator==(const BillSummary&) const = default;
};
