#pragma once
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "common/lists/ListPaging.h"
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"

class ShopRetry;
class TableView;

// "我的收藏": the user's favourite stores, ten a page, with pull-down and
// load-more. A tap opens the store; a swipe (or a right-click, or the
// Delete key) removes the favourite on the server, and the row goes once
// the server agrees.
class CollectionViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRowHeight = 100;

    explicit CollectionViewController(QWidget* parent = nullptr);

    TableView* tableView() const { return m_jjTableview; }
    KPRefreshHeader* refreshHeader() const { return m_header; }
    KPRefreshAutoFooter* refreshFooter() const { return m_footer; }
    QList<QVariantMap> collectionList() const { return m_collectionList; }
    // The last page that came with favourites (0 before the first).
    int currentPage() const { return m_paging.currentPage(); }

    // Pull down: the first page again, half a second later.
    void backBeginDefaultData();
    // Load more: the page after the last one shown, half a second later.
    void loadMoreData();
    // Removes the favourite of the row on the server.
    void requestDeleteCollection(int row);

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setRefresh();
    // `again`: the re-read after a delete whose outcome is not known; when
    // it fails it is asked again on the back-off and when the screen shows.
    void requestCollectionList(int page, bool again = false);
    void requestFinished();
    void showPage(int page, int generation, const QJsonValue& data);
    void didSelectRow(const IndexPath& indexPath);

    TableView* m_jjTableview = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
    QList<QVariantMap> m_collectionList;
    ListPaging m_paging;
    // Bumped by each pull-down: replies to pages asked before it are stale.
    WriteKey m_deleteKey;
    ShopRetry* m_reread = nullptr;
};
