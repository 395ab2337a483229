#pragma once
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include "core/shell/BaseViewController.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "platform/Scheduler.h"
#include "platform/table/TableViewDataSource.h"

class QLabel;
class ReloadView;
class ShopRetry;
class QPushButton;
class TableView;

// Paying a submitted order: amount, order and time left, the two payment
// routes (bank card, messaging application), and the pay button that hands
// the order to the payment dispatcher. A paid order opens the success page.
//
// The pay button stops working when the store no longer takes payment
// ("商家已失效") and once the time to pay has run out.
//
// While a route's provider is asked, the loading overlay covers the screen.
// A payment whose outcome is not known (no try answered, either route)
// leaves a lasting line, "支付结果确认中…", and the order is checked on the
// ShopRetry back-off, when the network returns and when the screen shows
// again, until the shop says paid (the success page opens), the order
// expires, or the shop has said "not paid" for kSettleSeconds (the tries
// held on the way have reached it by then). Meanwhile 确认支付 asks the
// shop first and starts no second payment.
class PayMoneyViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit PayMoneyViewController(QWidget* parent = nullptr);

    // Set before the push.
    void setStoreId(const QString& storeId) { m_storeId = storeId; }
    QString storeId() const { return m_storeId; }
    void setOrderInfo(const QVariantMap& pendingOrder) { m_orderInfo = pendingOrder; }
    QVariantMap orderInfo() const { return m_orderInfo; }

    int currentPayWayId() const { return m_currentPayWayId; }
    QString currentPayWayName() const { return m_currentPayWayName; }
    QVariantList paywayList() const { return m_paywayList; }
    bool isOrderExpired() const { return m_expired; }
    // A payment may have been taken and the shop has not said.
    bool isOutcomeUnknown() const { return m_outcomeUnknown; }
    QLabel* outcomeLine() const { return m_outcomeLine; }
    // How long the shop's "not paid" must hold before an unknown outcome
    // counts as not paid.
    static constexpr double kSettleSeconds = 120;

    TableView* tableView() const { return m_tableView; }
    QLabel* actualMoneyLabel() const { return m_actualMoneyLabel; }
    QPushButton* surePayButton() const { return m_surePayButton; }
    PayMoneyHeaderView* headerView() const { return m_headerView; }

    // The pay button's action.
    void surePay();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    QWidget* viewForHeaderInSection(TableView* table, int section) override;
    int heightForHeaderInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    // The header (amount, order, time left) comes with the DOD terms; when
    // they cannot load a retry stands in its place, and coming back to the
    // screen asks again.
    void requestDODPrice();
    void headerFailed();
    void requestPayments();
    void requestStoreStatus();
    void didSelectRow(const IndexPath& indexPath);
    void disablePayButton();
    void orderTimedOut();
    void openSuccessPage();
    // The shop's word on whether the order is paid; paid opens the success page.
    void requestPaidState();
    // A payment that failed may have been taken all the same: the order is
    // checked; an outcome not known is checked until it is known.
    void paymentFailed(int code);
    void setOutcomeUnknown(bool unknown);
    void paidStateAnswered(bool paid);

    QString m_storeId;
    QVariantMap m_orderInfo;
    int m_currentPayWayId = 0;
    QString m_currentPayWayName;
    QVariantList m_paywayList;
    bool m_expired = false;
    bool m_paid = false;
    bool m_outcomeUnknown = false; // a payment may have been taken; the shop has not said
    bool m_checkingPaid = false;   // the order check awaits its answer
    bool m_payAfterCheck = false;  // 确认支付 waits on the order check
    double m_notPaidSince = -1;    // scheduler time of the first "not paid" while unknown
    ShopRetry* m_paidRetry = nullptr;
    QLabel* m_outcomeLine = nullptr;
    Scheduler::TimerId m_deadline = 0;
    bool m_termsOut = false; // the DOD terms request awaits its answer

    TableView* m_tableView = nullptr;
    QWidget* m_bottomBar = nullptr;
    QLabel* m_actualCaption = nullptr;
    QLabel* m_actualMoneyLabel = nullptr;
    QPushButton* m_surePayButton = nullptr;
    QPointer<PayMoneyHeaderView> m_headerView;
    QPointer<ReloadView> m_retryHeader;
};
