#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "common/lists/ListPaging.h"
#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/appraise/StoreAppraisal.h"
#include "stores/appraise/StoreAppraisalRows.h"

class TableView;

// All appraisals of one store, ten a page: pull down for the first page
// again, pull up for the next. Rows with a store reply show it.
class StoreAppraiseViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit StoreAppraiseViewController(QWidget* parent = nullptr);

    void setStoreId(const QString& storeId) { m_storeId = storeId; }
    QString storeId() const { return m_storeId; }

    TableView* tableView() const { return m_tableView; }
    KPRefreshHeader* refreshHeader() const { return m_header; }
    KPRefreshAutoFooter* refreshFooter() const { return m_footer; }

    QList<StoreAppraisal> appraiseList() const { return m_appraiseList; }
    // Per row, "1" when its appraisal has a store reply, else "0".
    QStringList hadReplyArray() const { return m_hadReplyArray; }
    // The last page that came with appraisals (0 before the first).
    int currentPage() const { return m_paging.currentPage(); }

    // Pull down: the first page again, half a second later.
    void backBeginDefaultData();
    // Pull up: the page after the last one shown, half a second later.
    void loadMoreData();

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

    QString m_storeId;
    TableView* m_tableView = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
    QList<StoreAppraisal> m_appraiseList;
    QStringList m_hadReplyArray;
    StoreAppraisalRows m_rows;
    ListPaging m_paging;
};
