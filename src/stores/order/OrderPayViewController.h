#pragma once
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/order/OrderPayHeaderView.h"

class ReloadView;
class TableView;

// Bill entry: loads the store's DOD terms, then shows the bill calculator as
// the table's header. Terms that could not load leave a retry in its place,
// and are asked again when the screen shows again. Pushed with the store record by the store detail, the
// QR scan and a login for paying.
class OrderPayViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit OrderPayViewController(QWidget* parent = nullptr);

    // The store record (the "data" of the store detail reply); set before
    // the push. "store_name" is the title, "store_id" the store of the terms.
    void setOrderInfo(const QVariantMap& storeRecord);
    void setOrderInfo(const QJsonObject& storeRecord) { setOrderInfo(storeRecord.toVariantMap()); }
    QVariantMap orderInfo() const { return m_orderInfo; }

    // Set by the QR scan.
    void setIsComeFromQR(bool value) { m_isComeFromQR = value; }
    bool isComeFromQR() const { return m_isComeFromQR; }

    TableView* tableView() const { return m_tableView; }
    // The calculator, null until the terms have arrived.
    OrderPayHeaderView* headerView() const { return m_headerView; }

    // Back to the first screen when the bill came from a QR scan, else one
    // screen back. Not installed as the back action: the bar's back button
    // pops one screen.
    void navgationLeftButtonClicked();

    int numberOfRows(TableView*, int) override { return 0; }
    QWidget* cellForRow(TableView*, const IndexPath&) override { return nullptr; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void requestDODPrice();
    void termsFailed();

    QVariantMap m_orderInfo;
    bool m_isComeFromQR = false;
    TableView* m_tableView = nullptr;
    QPointer<OrderPayHeaderView> m_headerView;
    ReloadView* m_reloadView = nullptr;
    bool m_termsOut = false; // the terms request awaits its answer
};
