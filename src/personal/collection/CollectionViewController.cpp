/*
 * Shows the user's favourite stores as a paged list with pull-to-refresh and load-more. A tap
 * opens the store's detail, and a row can delete its favourite. Every fetch goes through
 * requestCollectionList, and the paging object's generation decides in showPage whether a reply
 * replaces the list, appends to it or is dropped. Deletes are matched by item id rather than row,
 * since the list can reload while a delete is out.
 */
#include "personal/collection/CollectionViewController.h"

#include "common/Helper.h"
#include "core/network/Json.h"
#include "core/network/ShopRetry.h"
#include "core/network/NetRequest.h"
#include "core/shell/Screens.h"
#include "personal/collection/CollectionSwipeCell.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {

const QString kListPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_collect_list");
const QString kDeletePath = QStringLiteral("plugins/appapi/index.php?app=member&act=del_collect");
const QString kCollectionCell = QStringLiteral("myCell");
const QString kDeleted = QStringLiteral("删除成功");
const QString kDeleteFailed = QStringLiteral("删除失败");
// The pause before a pull asks for data, as passed to Scheduler::after.
constexpr double kPullDelay = 0.5;

QString itemId(const QVariantMap& item)
{
    return item.value(QStringLiteral("item_id")).toString();
}

} // namespace

CollectionViewController::CollectionViewController(QWidget* parent) : BaseViewController(parent) {}

void CollectionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("我的收藏"));

    m_jjTableview = new TableView(this);
    m_jjTableview->setAccessibleName(QStringLiteral("我的收藏"));
    m_jjTableview->setDataSource(this);
    m_jjTableview->setRowHeight(kRowHeight);
    m_jjTableview->setDidSelectRow([this](const IndexPath& indexPath) { didSelectRow(indexPath); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_jjTableview);

    setRefresh();
    // The retry restarts at page 1 with a new paging generation, so its reply replaces the list
    // and older replies are dropped.
    m_reread = new ShopRetry(this, [this] {
        m_paging.beginReset();
        requestCollectionList(1, true);
    });
    requestCollectionList(1);
}

void CollectionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Coming back to the screen lets a retry that is waiting try again.
    if (m_reread)
        m_reread->attemptIfWaiting();
}

void CollectionViewController::setRefresh()
{
    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { backBeginDefaultData(); });
    m_jjTableview->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); });
    m_jjTableview->setRefreshFooter(m_footer);
}

void CollectionViewController::backBeginDefaultData()
{
    Scheduler::instance().after(kPullDelay, this, [this] {
        // beginReset before page 1 gives any load-more reply still out an old generation, so
        // showPage drops it.
        m_paging.beginReset();
        requestCollectionList(1);
    });
}

void CollectionViewController::loadMoreData()
{
    // nextPage is read when the delay ends, not when the pull starts.
    Scheduler::instance().after(kPullDelay, this, [this] { requestCollectionList(m_paging.nextPage()); });
}

void CollectionViewController::requestCollectionList(int page, bool again)
{
    showLoading();
    const QVariantMap parameters{{QStringLiteral("p"), QString::number(page)},
                                 {QStringLiteral("psize"), QString::number(kPageSize)}};
    // Captured at send time; showPage compares it so that a reset discards replies sent before it.
    const int generation = m_paging.generation();
    auto answered = [this, page, generation](const NetReply& reply) {
        requestFinished();
        // Every page-1 reply reaches the retry object, whether or not it came from a retry.
        if (page == 1)
            m_reread->answered();
        // A status other than 1 still stops the spinners above but leaves the list as it was.
        if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
            return;
        showPage(page, generation, Json::at(reply, QStringLiteral("data")));
    };
    auto unanswered = [this, again](const NetError&) {
        requestFinished();
        // Only a retry's failure is passed on to the retry object.
        if (again)
            m_reread->unanswered();
    };
    if (again)
        NetRequest::getInstance().getJsonWithoutTip(kListPath, parameters, this, answered, unanswered);
    else
        NetRequest::getInstance().getJsonWithUrl(kListPath, parameters, this, answered, unanswered);
}

void CollectionViewController::requestFinished()
{
    // Both pull controls are ended on every reply, whichever one started the fetch.
    hideLoading();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer)
        m_footer->endRefreshing();
}

void CollectionViewController::showPage(int page, int generation, const QJsonValue& data)
{
    const QJsonArray items = Json::array(data);
    // Drop means the reply is not shown at all, Replace means a first page that clears the list,
    // and any other result appends.
    const ListPaging::Apply apply = m_paging.accept(page, generation, int(items.size()));
    if (apply == ListPaging::Apply::Drop)
        return;
    const bool first = apply == ListPaging::Apply::Replace;
    if (first)
        m_collectionList.clear();
    for (const QJsonValue& item : items)
        m_collectionList << Json::object(item).toVariantMap();
    ListPaging::show(m_jjTableview, apply, int(items.size()));
}

void CollectionViewController::requestDeleteCollection(int row)
{
    if (row < 0 || row >= m_collectionList.size())
        return;
    const QString id = itemId(m_collectionList.at(row));
    showLoading();
    // Every favourite in this list is deleted as a store.
    const QVariantMap parameters{{QStringLiteral("item_id"), id}, {QStringLiteral("item_type"), QStringLiteral("store")}};
    NetRequest::getInstance().getJsonWithUrl(
        kDeletePath, parameters, m_deleteKey.keyFor(parameters), this,
        [this, id](const NetReply& reply) {
            m_deleteKey.settle();
            hideLoading();
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1) {
                const QString message = Json::text(Json::at(reply, QStringLiteral("msg")));
                // The server's msg is shown when present, otherwise the generic failure text.
                Helper::showTip(message.isEmpty() ? kDeleteFailed : message);
                return;
            }
            Helper::showTip(kDeleted);
            // By id: the list may have been reloaded while the delete was out.
            for (int i = 0; i < m_collectionList.size(); ++i) {
                if (itemId(m_collectionList.at(i)) == id) {
                    m_collectionList.removeAt(i);
                    break;
                }
            }
            // If the id is already gone after a reload, nothing is removed but the table still
            // redraws.
            m_jjTableview->reloadData();
        },
        [this](const NetError&) {
            m_deleteKey.settle();
            hideLoading();
        },
        // Taken out or not, the list shows what the shop holds; a second
        // delete of the row asks for this one again.
        [this] {
            hideLoading();
            m_paging.beginReset();
            requestCollectionList(1, true);
        });
}

void CollectionViewController::didSelectRow(const IndexPath& indexPath)
{
    m_jjTableview->deselectRow(indexPath);
    // The end of a swipe, or a tap that puts a delete button away, opens nothing.
    if (auto* cell = qobject_cast<CollectionSwipeCell*>(m_jjTableview->cellForRow(indexPath)); cell && cell->takeTap())
        return;
    const int row = indexPath.row;
    // A row past the list's end, or a screen with no navigation stack, opens nothing.
    if (row < 0 || row >= m_collectionList.size() || !navigationController())
        return;
    if (ViewController* detail = Screens::storeDetail(itemId(m_collectionList.at(row))))
        navigationController()->pushViewController(detail, true);
}

int CollectionViewController::numberOfRows(TableView*, int)
{
    return int(m_collectionList.size());
}

QWidget* CollectionViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_collectionList.size())
        return nullptr;
    // Every cell under this identifier is created here as a CollectionSwipeCell, so the cast holds
    // for reused ones.
    auto* cell = static_cast<CollectionSwipeCell*>(table->dequeueReusableCell(kCollectionCell));
    if (!cell) {
        cell = new CollectionSwipeCell;
        cell->setReuseIdentifier(kCollectionCell);
    }
    const QVariantMap& item = m_collectionList.at(row);
    cell->setData(item, CollectionCell::CollectedItem);
    const QString id = itemId(item);
    // The row is looked up by id when the delete runs, so a shifted index still deletes the right
    // item; an id no longer listed does nothing.
    cell->setDeleteBlock([this, id] {
        for (int i = 0; i < m_collectionList.size(); ++i)
            if (itemId(m_collectionList.at(i)) == id)
                return requestDeleteCollection(i);
    });
    return cell;
}

int CollectionViewController::heightForRow(TableView*, const IndexPath&)
{
    // The same height as the table's rowHeight set in viewDidLoad.
    return kRowHeight;
}
