#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// One order of the "get_order_list" reply. Keys may be missing or of
// another type; the readers answer empty text and 0. Amounts read through
// Money (empty when unreadable), and the texts a card shows are cut to a
// row's worth.
class OrderListItem {
public:
    // The list's own states ("status").
    enum Status { Cancelled = 0, Submitted = 10, AwaitingPayment = 11, Paid = 20, AwaitingSignOff = 30, Refunded = 60 };

    OrderListItem() = default;
    explicit OrderListItem(const QJsonObject& record) : m_record(record) {}
    static OrderListItem fromValue(const QJsonValue& value);

    QJsonObject record() const { return m_record; }
    QString text(const QString& key) const;

    QString orderId() const { return text(QStringLiteral("order_id")); }
    QString orderSn() const { return text(QStringLiteral("order_sn")); }
    QString sellerId() const { return text(QStringLiteral("seller_id")); }
    QString sellerName() const { return text(QStringLiteral("seller_name")); }
    QString shownSellerName() const;
    qint64 status() const;
    QString evaluationStatus() const { return text(QStringLiteral("evaluation_status")); }
    bool isAppraised() const { return evaluationStatus() == QLatin1String("1"); }
    // Whole seconds left to pay: a fraction of a second is no time at all,
    // the same reading for the button's colour as for its tap.
    qint64 secondsLeft() const;
    QString goodsAmount() const { return amount(QStringLiteral("goods_amount")); }
    QString norebate() const { return amount(QStringLiteral("norebate")); }
    QString payAmount() const { return amount(QStringLiteral("pay_amount")); }
    QString dod() const { return amount(QStringLiteral("dod")); }
    QString addTime() const;
    QString storeLogoMin() const { return text(QStringLiteral("store_logo_min")); }
    QString storeLogo() const { return text(QStringLiteral("store_logo")); }

    // The order as the payment screen takes it: the item with the store's
    // name also under "store_name" (when it has one).
    QVariantMap pendingOrder() const;

private:
    QString amount(const QString& key) const;

    QJsonObject m_record;
};
