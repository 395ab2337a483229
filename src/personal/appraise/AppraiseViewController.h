#pragma once
#include <QList>
#include <QPointer>

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "common/lists/ListPaging.h"
#include "core/shell/BaseViewController.h"
#include "personal/appraise/AppraisalRecord.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// "我的评价": the appraisals the user has written, ten a page; pull down
// for the first page again, pull up for the next. A store name opens the
// store.
class AppraiseViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit AppraiseViewController(QWidget* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    KPRefreshHeader* refreshHeader() const { return m_header; }
    KPRefreshAutoFooter* refreshFooter() const { return m_footer; }
    QList<AppraisalRecord> appraiseList() const { return m_appraiseList; }
    // The last page that came with appraisals (0 before the first).
    int currentPage() const { return m_paging.currentPage(); }

    // Pull down: the first page again, half a second later.
    void backBeginDefaultData();
    // Pull up: the page after the last one shown, half a second later.
    void loadMoreData();
    // The store of the row, pushed.
    void openStore(int row);

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void requestPage(int page);
    void requestFinished();
    void showPage(int page, int generation, const QJsonArray& rows);

    TableView* m_tableView = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
    QList<AppraisalRecord> m_appraiseList;
    ListPaging m_paging;
    // Bumped by each pull-down: replies to pages asked before it are stale.
};
