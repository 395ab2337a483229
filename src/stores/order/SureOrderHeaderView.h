#pragma once
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include "stores/order/BillSummary.h"

class MoneyFieldValidator;
class QLabel;
class QLineEdit;
class QPushButton;

// The confirmation of a bill: its figures as the bill entry showed them, the
// coupons the customer spends within the balance and the allowed share of
// the amount to pay, and the submission of the order.
class SureOrderHeaderView : public QWidget {
    Q_OBJECT
public:
    static SureOrderHeaderView* initWithData(const BillSummary& bill, QWidget* parent = nullptr);

    // Outlets.
    QLabel* totalMneyLabel() const { return m_totalLabel; }
    QLabel* extraMoneyLabel() const { return m_extraLabel; }
    QLabel* subtractiveMoneyLabel() const { return m_savedLabel; }
    QLabel* shouldPayMoneyLabel() const { return m_shouldPayLabel; }
    QLabel* DODLabel() const { return m_dodLabel; }
    QLabel* vouchersLabel() const { return m_vouchersLabel; }
    QLabel* couponRateLabel() const { return m_couponRateLabel; }
    QLineEdit* vouchersTextField() const { return m_vouchersField; }
    QLabel* lastMoneyLabel() const { return m_lastMoneyLabel; }
    QPushButton* sureOrderButton() const { return m_sureButton; }

    // The form fields of the order as they would be sent now.
    QVariantMap orderParameters() const;

    // Actions.
    void textFieldEditingChanged();
    void sureButtonClicked();
    void requestSubmitOrder();

private:
    explicit SureOrderHeaderView(QWidget* parent);
    void build();
    void initData(const BillSummary& bill);
    // Checks the coupon field; a refused amount empties it with its tip.
    bool checkCoupon();
    void submitted(const QVariantMap& pendingOrder);
    void showLoading(bool on);

    QString m_vouchersVolue; // the coupon balance as sent
    QString m_couponRate;    // the largest share in percent, as sent
    QString m_couponMaxRate; // the same, for the tip
    QString m_storeId;
    QString m_brokerageValue;

    QLabel* m_totalLabel = nullptr;
    QLabel* m_extraLabel = nullptr;
    QLabel* m_savedLabel = nullptr;
    QLabel* m_shouldPayLabel = nullptr;
    QLabel* m_dodLabel = nullptr;
    QLabel* m_vouchersLabel = nullptr;
    QLabel* m_couponRateLabel = nullptr;
    QLineEdit* m_vouchersField = nullptr;
    MoneyFieldValidator* m_vouchersValidator = nullptr;
    QLabel* m_lastMoneyLabel = nullptr;
    QPushButton* m_sureButton = nullptr;
};
