#pragma once
#include <QList>
#include <QPointer>

#include "core/shell/BaseViewController.h"
#include "personal/help/HelpItem.h"
#include "platform/table/TableViewDataSource.h"

class KPRefreshAutoFooter;
class KPRefreshHeader;
class TableView;

// The help list, ten titles a page: pull down to start again from the
// first page, pull up for the next. A row opens its article.
class HelpCenterViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // Pull-down and pull-up wait this long before they ask the server.
    static constexpr double kLoadDelay = 0.5;

    explicit HelpCenterViewController(QWidget* parent = nullptr);
    ~HelpCenterViewController() override;

    const QList<HelpItem>& dataArray() const { return m_dataArray; }
    // The last page the list holds; 0 before the first has come.
    int page() const { return m_page; }
    TableView* tableView() const { return m_tableView; }

    // The pull-down header's and the pull-up footer's actions.
    void refreshData();
    void loadMoreData();
    // Opens the article of a row.
    void openItem(int row);

    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void loadData(int page);
    void showPage(int page, const QList<HelpItem>& items);
    void endRefreshing();

    QList<HelpItem> m_dataArray;
    int m_page = 0;
    // Every pull-down makes a new list; pages asked for an older one are dropped.
    int m_generation = 0;
    TableView* m_tableView = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
};
