#pragma once
#include <QList>
#include <QPointer>

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/shell/BaseViewController.h"
#include "personal/settings/SystemMessage.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// The system messages, ten a page: pull down for the first page again,
// pull up for the next, until the server's last page.
class SystemMessagesViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit SystemMessagesViewController(QWidget* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    KPRefreshHeader* refreshHeader() const { return m_header; }
    KPRefreshAutoFooter* refreshFooter() const { return m_footer; }
    QList<SystemMessage> dataArray() const { return m_dataArray; }
    // The last page that came (0 before the first).
    int page() const { return m_page; }

    // Pull down: the list empties and page 1 comes again, half a second later.
    void refreshData();
    // Pull up: the page after the last one that came, half a second later.
    void loadMoreData();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void loadData(int page);
    void showPage(int page, const QJsonValue& reply);
    void endRefreshing();

    TableView* m_tableView = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
    QList<SystemMessage> m_dataArray;
    int m_page = 0;
    // Bumped by each pull-down: replies to pages asked before it are stale.
    int m_generation = 0;
};
