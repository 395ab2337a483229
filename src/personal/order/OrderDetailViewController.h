#pragma once
#include <QList>
#include <QPointer>
#include <functional>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"
#include "personal/order/OrderDetailFootView.h"
#include "personal/order/OrderDetailHeaderView.h"
#include "personal/order/OrderDetailInfo.h"
#include "platform/table/TableViewDataSource.h"

class CustomButton;
class ShopRetry;
class TableView;

// One order of the member ("订单详情"): the store, the order's figures as
// title and value rows (with a live countdown while it awaits payment), and
// the footer of its state: pay and cancel, or appraise. An order awaiting
// the member's sign-off has a bar to call the store. The order is loaded
// once, when the screen is made.
class OrderDetailViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString info;
        bool countdown = false;
    };

    explicit OrderDetailViewController(QWidget* parent = nullptr);

    // Set by the opener before the push.
    void setOrderId(const QString& orderId) { m_orderId = orderId; }
    QString orderId() const { return m_orderId; }
    // "1" when the order has been appraised; handed to the footer.
    void setEvaluationStatus(const QString& status) { m_evaluationStatus = status; }
    QString evaluationStatus() const { return m_evaluationStatus; }
    // Run after this screen cancelled the order; the screen then closes.
    // Without one the screen stays and shows the order anew.
    void setCancelOrder(std::function<void()> callback) { m_cancelOrder = std::move(callback); }
    std::function<void()> cancelOrder() const { return m_cancelOrder; }

    OrderDetailInfo orderDetailInfo() const { return m_orderDetailInfo; }
    QList<Row> orderDeatilArray() const { return m_orderDeatilArray; }
    bool isEvaluation() const { return m_isEvaluation; }

    TableView* tableView() const { return m_tableView; }
    OrderDetailHeaderView* headerView() const { return m_headerView; }
    OrderDetailFootView* footView() const { return m_footView; }
    QWidget* bottomBgView() const { return m_bottomBgView; }
    CustomButton* contactButton() const { return m_contactButton; }

    // The footer's cancel: asks, then cancels on the server.
    void cancelOrderFlow();
    // The bottom bar's button: the call-the-store overlay.
    void contactButtonClicked();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // `again`: the re-read after a cancel whose outcome is not known; when it
    // fails it is asked again on the back-off and when the screen shows.
    void requestDetail(bool again = false);
    void buildScreen();
    void buildRows();
    void requestCancel();

    QString m_orderId;
    QString m_evaluationStatus;
    std::function<void()> m_cancelOrder;
    WriteKey m_cancelKey;
    ShopRetry* m_reread = nullptr;

    OrderDetailInfo m_orderDetailInfo;
    QList<Row> m_orderDeatilArray;
    bool m_isEvaluation = false;

    TableView* m_tableView = nullptr;
    QPointer<OrderDetailHeaderView> m_headerView;
    QPointer<OrderDetailFootView> m_footView;
    QWidget* m_bottomBgView = nullptr;
    CustomButton* m_contactButton = nullptr;
};
