#pragma once
#include <QVariantMap>

#include "core/shell/BaseViewController.h"

class QLabel;
class QPushButton;

// After a successful payment: what was paid, where, how and when. Its back
// button leaves the whole payment flow (back to the root of the stack).
class SuccessPayViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit SuccessPayViewController(QWidget* parent = nullptr);

    void setOrderInfo(const QVariantMap& orderInfo) { m_orderInfo = orderInfo; }
    QVariantMap orderInfo() const { return m_orderInfo; }

    QLabel* getDODLaebl() const { return m_getDODLaebl; }
    QLabel* storeNameLabel() const { return m_storeNameLabel; }
    QLabel* orderNumLabel() const { return m_orderNumLabel; }
    QLabel* goodsMoneyLabel() const { return m_goodsMoneyLabel; }
    QLabel* lastPayMoneyLabel() const { return m_lastPayMoneyLabel; }
    QLabel* paywayNameLabel() const { return m_paywayNameLabel; }
    QLabel* payMoneyTimeLabel() const { return m_payMoneyTimeLabel; }
    QPushButton* lookOrderButton() const { return m_lookOrderButton; }
    QPushButton* evaluateButton() const { return m_evaluateButton; }

    // Tag 1 is the look-order button, any other the appraise button.
    void buttonClicked(int tag);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void fitTimeLabelFont();

    QVariantMap m_orderInfo;
    QLabel* m_banner = nullptr;
    QLabel* m_dodCaption = nullptr;
    QList<QLabel*> m_captions;
    QLabel* m_getDODLaebl = nullptr;
    QLabel* m_storeNameLabel = nullptr;
    QLabel* m_orderNumLabel = nullptr;
    QLabel* m_goodsMoneyLabel = nullptr;
    QLabel* m_lastPayMoneyLabel = nullptr;
    QLabel* m_paywayNameLabel = nullptr;
    QLabel* m_payMoneyTimeLabel = nullptr;
    QPushButton* m_lookOrderButton = nullptr;
    QPushButton* m_evaluateButton = nullptr;
    int m_getDODLableContraintW = 0;
    int m_buttonConstraintW = 0;
};
