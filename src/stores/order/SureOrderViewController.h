#pragma once
#include <QPointer>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/order/BillSummary.h"
#include "stores/order/SureOrderHeaderView.h"

class TableView;

// Order confirmation ("确认订单"): shows the bill, takes coupons and submits
// the order; a submitted order goes on to its payment.
class SureOrderViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit SureOrderViewController(QWidget* parent = nullptr);

    // Set by the bill entry before the push.
    void setOrderInfo(const BillSummary& bill) { m_orderInfo = bill; }
    BillSummary orderInfo() const { return m_orderInfo; }

    TableView* tableView() const { return m_tableView; }
    SureOrderHeaderView* headerView() const { return m_headerView; }

    int numberOfRows(TableView*, int) override { return 0; }
    QWidget* cellForRow(TableView*, const IndexPath&) override { return nullptr; }

protected:
    void viewDidLoad() override;

private:
    BillSummary m_orderInfo;
    TableView* m_tableView = nullptr;
    QPointer<SureOrderHeaderView> m_headerView;
};
