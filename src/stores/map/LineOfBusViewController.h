#pragma once
#include <QStringList>

#include "core/shell/BaseViewController.h"
#include "platform/map/MapProjection.h"
#include "platform/services/TransitRouteSearch.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// Public-transport routes between two points ("公交路线"), one route per
// section, its steps joined. No screen opens it and nothing sets its two
// ends; the search asks in 深圳市.
class LineOfBusViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit LineOfBusViewController(QWidget* parent = nullptr);
    ~LineOfBusViewController() override;

    const QStringList& busLineArray() const { return m_busLineArray; }
    TableView* tableView() const { return m_tableView; }

    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForFooterInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void routesFound(const QList<TransitRouteSearch::Route>& routes);

    TransitRouteSearch* m_routeSearch = nullptr;
    QStringList m_busLineArray;
    TableView* m_tableView = nullptr;
    MapCoordinate m_startCoor;
    MapCoordinate m_endCoor;
};
