#pragma once
#include <QList>
#include <QPointer>

#include "common/controls/SegmentedControl.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"
#include "personal/order/OrderListItem.h"
#include "platform/table/TableViewDataSource.h"

class ShopRetry;
class TableView;

// The member's orders ("买单记录") by state: all, awaiting payment, awaiting
// appraisal, refunded; ten a page, pull down for the first page again, pull
// up for the next. A card pays an open order or appraises a paid one; a tap
// opens the order's detail. The list follows "TimeOut" (a countdown ran
// out) and "RefreshInfo" (an order changed).
class OrderListViewController : public BaseViewController, public TableViewDataSource, public SegmentedControlDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit OrderListViewController(QWidget* parent = nullptr);

    // The segment to open on, set before the push (0 when not set).
    void setCuurentSeindex(int index) { m_cuurentSeindex = index; }
    int cuurentSeindex() const { return m_cuurentSeindex; }

    // "" all, "1" awaiting payment, "2" awaiting appraisal, "3" refunded.
    QString requestStatus() const { return m_requestStatus; }
    // The last page shown (0 before the first came).
    int currentPage() const { return m_currentPage; }
    QList<OrderListItem> orderList() const { return m_orderList; }

    SegmentedControl* segment() const { return m_segment; }
    TableView* tableView() const { return m_tableView; }
    KPRefreshHeader* refreshHeader() const { return m_header; }
    KPRefreshAutoFooter* refreshFooter() const { return m_footer; }

    // A segment chosen: its filter, the first page at once.
    void SegmentedControlSelectAtIndex(int index) override;
    // Pull-down, "TimeOut", "RefreshInfo": the first page, half a second later.
    void reload();
    // reload() of what the shop holds after a change elsewhere.
    void reread();
    // Pull-up: the page after the last one shown, half a second later.
    void loadMore();
    // A card's button, by its code (4 pay, 3 appraise).
    void buttonClicked(int code, int row);
    // A card's tap: the order's detail.
    void openDetail(int row);
    // Deletes the row's order at the shop; once the shop agrees, "删除成功"
    // and the order leaves the list. No card offers it yet.
    void requestDeleteOrder(int row);

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // An order changed from a screen this list opened: its card shows the
    // new state at once, or leaves when the segment no longer holds it, so
    // that the focus coming back meets the list as it is; the reload that
    // follows confirms it.
    void orderChanged(const QString& orderId, const QString& key, const QJsonValue& value, const QString& leavesFilter);
    void requestPage(int page, bool quiet = false);
    void requestFinished();
    void showPage(int page, const QJsonArray& rows, int pageTotal);

    int m_cuurentSeindex = 0;
    QString m_requestStatus;
    int m_currentPage = 0;
    // Bumped by every new first page: replies to pages asked before it are stale.
    int m_generation = 0;
    // A re-read after a change whose outcome is not known: when it fails,
    // it is asked again on the back-off and when the screen shows again.
    bool m_rereadDue = false;
    ShopRetry* m_reread = nullptr;
    QList<OrderListItem> m_orderList;

    SegmentedControl* m_segment = nullptr;
    TableView* m_tableView = nullptr;
    QPointer<KPRefreshHeader> m_header;
    QPointer<KPRefreshAutoFooter> m_footer;
    WriteKey m_deleteKey;
};
