#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// The "data" of "get_order_info": one order with its store. Its "status"
// is a scheme of its own, not the order list's.
class OrderDetailInfo {
public:
    enum State { AwaitingPayment = 1, Paid = 2, AwaitingSignOff = 3, Closed = 4, Refunded = 5 };

    OrderDetailInfo() = default;
    explicit OrderDetailInfo(const QJsonObject& record) : m_record(record) {}
    static OrderDetailInfo fromValue(const QJsonValue& value);

    bool isNull() const { return m_record.isEmpty(); }
    QJsonObject record() const { return m_record; }
    QString text(const QString& key) const;

    qint64 status() const;
    QString orderId() const { return text(QStringLiteral("order_id")); }
    QString orderSn() const { return text(QStringLiteral("order_sn")); }
    QString sellerId() const { return text(QStringLiteral("seller_id")); }
    QString sellerName() const { return text(QStringLiteral("seller_name")); }
    // Whole seconds left to pay.
    qint64 secondsLeft() const;
    QJsonObject storeInfo() const;
    QString storeTel() const;

    // The DOD as shown: a figure with more than two decimals loses the rest
    // (never its whole part).
    static QString dodText(const QString& dod);
    // The payment route's name by its code.
    static QString paymentName(const QString& code);

private:
    QJsonObject m_record;
};
