#pragma once
#include <QPointer>
#include <QVariantMap>

#include "core/shell/BaseViewController.h"
#include "personal/appraise/EvaluateFootView.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// "评价": the appraisal of one order, its store on top and the form below.
// The opener sets the order record before the push.
class EvaluateViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit EvaluateViewController(QWidget* parent = nullptr);

    void setOrderInfo(const QVariantMap& orderInfo) { m_orderInfo = orderInfo; }
    QVariantMap orderInfo() const { return m_orderInfo; }

    TableView* tableView() const { return m_tableView; }
    EvaluateFootView* footView() const { return m_footView; }

    // TableViewDataSource: the form has no rows.
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_orderInfo;
    TableView* m_tableView = nullptr;
    QPointer<EvaluateFootView> m_footView;
};
