/*
 * Shows the member's orders under four filter segments, loaded a page at a time through pull-down
 * and pull-up. Each new list (a segment change or a fresh first page) bumps a generation counter,
 * and replies carrying an older generation are dropped. Cancel and appraise notifications change
 * the matching row in place, or drop it when the shown filter is one the order leaves. After
 * "RefreshInfo" the first page is read again, and m_reread repeats a failed read when the screen
 * shows. Card buttons and row taps open the pay, appraise or detail screen.
 */
#include "personal/order/OrderListViewController.h"

#include "common/Helper.h"
#include "core/network/Json.h"
#include "core/network/ShopRetry.h"
#include "core/network/NetRequest.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/order/OrderListCell.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"

#include <QJsonArray>

namespace {
const QString kListPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_order_list");
const QString kDeletePath = QStringLiteral("plugins/appapi/index.php?app=member&act=del_order");
const QString kDeleted = QStringLiteral("删除成功");
// Reuse identifier for the order cards.
const QString kOrderCell = QStringLiteral("myCell");
const QString kTimedOut = QStringLiteral("订单已经超时，请重新下单!");
// The segments' filters that an order leaves as it is cancelled or appraised.
const QString kAwaitingPayment = QStringLiteral("1");
// Equal to what filterFor gives segments 1 and 2.
const QString kAwaitingAppraisal = QStringLiteral("2");
constexpr int kSegmentHeight = 40;
// Wait between a pull and its request.
constexpr double kPullDelay = 0.5;

// Maps a segment index to the server's status filter: 0 gives the empty filter (all orders), and
// any index above 2 gives "3".
QString filterFor(int index)
{
    switch (index) {
    case 0: return QStringLiteral("");
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("3");
    }
}
} // namespace

OrderListViewController::OrderListViewController(QWidget* parent) : BaseViewController(parent) {}

void OrderListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("买单记录"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 239));
    setPalette(pal);
    // The list starts empty and no page is counted.
    m_requestStatus = QStringLiteral("");
    m_currentPage = 0;
    m_orderList.clear();

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("订单列表"));
    m_tableView->setDataSource(this);
    m_tableView->setPalette(pal);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) { openDetail(indexPath.row); });

    m_segment = new SegmentedControl(QRect(0, 0, width(), kSegmentHeight), this);
    m_segment->setAutoFillBackground(true);
    QPalette white = m_segment->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_segment->setPalette(white);
    // This screen is the segment control's delegate and gets SegmentedControlSelectAtIndex.
    m_segment->initWithOriginY(0, {QStringLiteral("全部"), QStringLiteral("待付款"), QStringLiteral("待评价"),
                                   QStringLiteral("已退款")},
                               this);

    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { reload(); });
    m_tableView->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMore(); });
    m_tableView->setRefreshFooter(m_footer);
    // Moving the control tells this screen, which asks for the first page.
    m_segment->changeSegmentedControlWithIndex(std::clamp(m_cuurentSeindex, 0, 3));

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // A time-out reloads the current filter; "RefreshInfo" also marks the reread as due.
    center.addObserver(this, QStringLiteral("TimeOut"), [this](const QVariant&) { reload(); });
    center.addObserver(this, QStringLiteral("RefreshInfo"), [this](const QVariant&) { reread(); });
    // In the 待评价 segment the appraised order is removed; elsewhere its evaluation_status becomes
    // "1" and its card shows 已评价.
    center.addObserver(this, EvaluateFootView::kOrderAppraised, [this](const QVariant& orderId) {
        orderChanged(orderId.toString(), QStringLiteral("evaluation_status"), QStringLiteral("1"), kAwaitingAppraisal);
    });
    // The retry drops any reply still out and asks for the first page without a tip.
    m_reread = new ShopRetry(this, [this] {
        ++m_generation;
        requestPage(1, true);
    });
    // Null skips the base handler and only lays out the children at the current size.
    resizeEvent(nullptr);
}

void OrderListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Retries a reread that failed, if one is waiting.
    if (m_reread)
        m_reread->attemptIfWaiting();
}

void OrderListViewController::reread()
{
    // Marks that a failure of the coming first page should be handed to m_reread.
    m_rereadDue = true;
    reload();
}

void OrderListViewController::resizeEvent(QResizeEvent* event)
{
    if (event)
        BaseViewController::resizeEvent(event);
    if (!m_segment)
        return;
    m_segment->setGeometry(0, 0, width(), kSegmentHeight);
    m_tableView->setGeometry(0, kSegmentHeight, width(), std::max(0, height() - kSegmentHeight));
}

void OrderListViewController::SegmentedControlSelectAtIndex(int index)
{
    m_requestStatus = filterFor(index);
    // Bumped so replies for the previous segment are dropped.
    ++m_generation;
    requestPage(1);
}

void OrderListViewController::reload()
{
    // The generation is bumped when the delayed request runs, not at the pull.
    Scheduler::instance().after(kPullDelay, this, [this] {
        ++m_generation;
        requestPage(1);
    });
}

void OrderListViewController::loadMore()
{
    // The page is counted only once it has come: a page that failed is
    // asked for again on the next pull-up.
    Scheduler::instance().after(kPullDelay, this, [this] { requestPage(m_currentPage + 1); });
}

void OrderListViewController::requestPage(int page, bool quiet)
{
    showLoading();
    const QVariantMap parameters{
        {QStringLiteral("status"), m_requestStatus},
        {QStringLiteral("review"), QStringLiteral("0")},
        {QStringLiteral("p"), QString::number(page)},
        {QStringLiteral("psize"), QString::number(kPageSize)},
    };
    // Captured now and compared when the reply comes.
    const int generation = m_generation;
    auto answered = [this, page, generation](const NetReply& reply) {
        requestFinished();
        // Any first-page answer, even a stale one or one with a status other than 1, clears the
        // due mark and settles m_reread.
        if (page == 1) {
            m_rereadDue = false;
            m_reread->answered();
        }
        // A reply for a list that was replaced meanwhile (another
        // segment, a newer first page) is dropped.
        if (generation != m_generation)
            return;
        if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
            return;
        showPage(page, Json::array(Json::at(reply, QStringLiteral("data"))),
                 int(Json::integer(Json::at(reply, QStringLiteral("page_total")))));
    };
    // A failed later page, or a first page with no reread due, only ends the spinners.
    auto unanswered = [this, page](const NetError&) {
        requestFinished();
        if (page == 1 && m_rereadDue)
            m_reread->unanswered();
    };
    if (quiet)
        NetRequest::getInstance().getJsonWithoutTip(kListPath, parameters, this, answered, unanswered);
    else
        NetRequest::getInstance().getJsonWithUrl(kListPath, parameters, this, answered, unanswered);
}

// Ends both refresh controls, whichever of them started the request.
void OrderListViewController::requestFinished()
{
    hideLoading();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer)
        m_footer->endRefreshing();
}

void OrderListViewController::showPage(int page, const QJsonArray& rows, int pageTotal)
{
    // With page 2 counted, a reply for page 3 is appended and one for page 4 is dropped.
    const bool first = page == 1;
    // Only the first page or the one after the last shown: anything else
    // would leave a gap or repeat a page.
    if (!first && page != m_currentPage + 1)
        return;
    // A first page replaces the list even when it is empty, which leaves the table empty.
    if (first) {
        m_orderList.clear();
        m_currentPage = 0;
    }
    // An empty page is not counted, so the next pull-up asks for the same number again.
    if (!rows.isEmpty())
        m_currentPage = page;
    for (const QJsonValue& row : rows)
        m_orderList << OrderListItem::fromValue(row);
    if (m_footer) {
        // With page_total 3 and page 3 counted, the footer reports no more data.
        if (rows.isEmpty() || m_currentPage >= pageTotal)
            m_footer->endRefreshingWithNoMoreData();
        else
            m_footer->resetNoMoreData();
    }
    if (first)
        m_tableView->reloadData();
    else if (!rows.isEmpty())
        m_tableView->appendRows(0, int(rows.size()));
}

void OrderListViewController::buttonClicked(int code, int row)
{
    // The row was captured when the cell was filled, so it is checked against the current list.
    if (row < 0 || row >= m_orderList.size())
        return;
    const OrderListItem item = m_orderList.at(row);
    if (code == OrderListCell::PayCode) {
        // The same reading as the card's grey button: zero or missing time shows the time-out tip
        // instead of paying.
        if (item.secondsLeft() <= 0) {
            Helper::showTip(kTimedOut);
            return;
        }
        // Without a navigation controller the new screen is deleted and nothing opens.
        auto* pay = new PayMoneyViewController;
        pay->setStoreId(item.sellerId());
        pay->setOrderInfo(item.pendingOrder());
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(pay, true);
        else
            delete pay;
        return;
    }
    if (code == OrderListCell::AppraiseCode) {
        // 去评价 goes once the order is appraised: the way back is its row.
        KeyboardNavigation::setLastPressed(m_tableView->cellForRow({0, row}));
        auto* evaluate = new EvaluateViewController;
        // The appraise screen takes the order's whole record.
        evaluate->setOrderInfo(item.record().toVariantMap());
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(evaluate, true);
        else
            delete evaluate;
        return;
    }
}

void OrderListViewController::openDetail(int row)
{
    if (row < 0 || row >= m_orderList.size())
        return;
    const OrderListItem item = m_orderList.at(row);
    auto* detail = new OrderDetailViewController;
    detail->setOrderId(item.orderId());
    detail->setEvaluationStatus(item.evaluationStatus());
    // The list itself follows "RefreshInfo", as the me tab does.
    const QString orderId = item.orderId();
    // The list may be gone by the time the detail screen cancels; the guard skips it, while the
    // notification is posted either way.
    detail->setCancelOrder([guard = QPointer<OrderListViewController>(this), orderId] {
        if (guard)
            guard->orderChanged(orderId, QStringLiteral("status"), int(OrderListItem::Cancelled), kAwaitingPayment);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
    });
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        delete detail;
}

// Changes only the first order with this id: removed when the shown filter is leavesFilter,
// otherwise its key overwritten. With no match, nothing happens.
void OrderListViewController::orderChanged(const QString& orderId, const QString& key, const QJsonValue& value,
                                           const QString& leavesFilter)
{
    for (int i = 0; i < m_orderList.size(); ++i) {
        if (m_orderList.at(i).orderId() != orderId)
            continue;
        if (m_requestStatus == leavesFilter) {
            m_orderList.removeAt(i);
        } else {
            QJsonObject record = m_orderList.at(i).record();
            record.insert(key, value);
            m_orderList[i] = OrderListItem(record);
        }
        m_tableView->reloadData();
        return;
    }
}

void OrderListViewController::requestDeleteOrder(int row)
{
    if (row < 0 || row >= m_orderList.size())
        return;
    const QString orderSn = m_orderList.at(row).orderSn();
    // The order number goes to the server under the "order_id" parameter.
    const QVariantMap parameters{{QStringLiteral("order_id"), orderSn}};
    showLoading();
    // Both the answered and the failed handler settle the key; the third handler instead reads the
    // list again from the server.
    NetRequest::getInstance().getJsonWithUrl(
        kDeletePath, parameters, m_deleteKey.keyFor(parameters), this,
        [this, orderSn](const NetReply& reply) {
            m_deleteKey.settle();
            hideLoading();
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            Helper::showTip(kDeleted);
            // By number: the list may have been reloaded while the delete was out.
            for (int i = 0; i < m_orderList.size(); ++i) {
                if (m_orderList.at(i).orderSn() == orderSn) {
                    m_orderList.removeAt(i);
                    break;
                }
            }
            m_tableView->reloadData();
        },
        [this](const NetError&) {
            m_deleteKey.settle();
            hideLoading();
        },
        [this] {
            hideLoading();
            reread();
        });
}

int OrderListViewController::numberOfRows(TableView*, int)
{
    // The list has a single section, so every section reports the whole list.
    return int(m_orderList.size());
}

QWidget* OrderListViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_orderList.size())
        return nullptr;
    // Every cell queued under kOrderCell is an OrderListCell, so the cast holds.
    auto* cell = static_cast<OrderListCell*>(table->dequeueReusableCell(kOrderCell));
    if (!cell) {
        cell = new OrderListCell;
        cell->setReuseIdentifier(kOrderCell);
    }
    const OrderListItem& item = m_orderList.at(row);
    cell->setRecord(item);
    QPointer<OrderListViewController> guard(this);
    // Both actions capture the row at fill time, and buttonClicked and openDetail check it again.
    cell->setButtonClickedBlock([guard, row](int code) {
        if (guard)
            guard->buttonClicked(code, row);
    });
    // The card names itself with the order's state and amount.
    Accessibility::makeButton(cell, QString(), [guard, row] {
        if (guard)
            guard->openDetail(row);
    });
    return cell;
}

int OrderListViewController::heightForRow(TableView*, const IndexPath&)
{
    // Every card has the same fixed height, gap included.
    return OrderListCell::kHeight;
}
