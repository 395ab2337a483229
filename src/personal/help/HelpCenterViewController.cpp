/*
 * Runs the paged help list. viewDidLoad sets up the table with this object as its data source,
 * hooks the pull-down header to refreshData and the pull-up footer to loadMoreData, and asks for
 * page 1. Both pull actions wait kLoadDelay on the Scheduler and then call loadData, whose reply
 * goes through showPage. There, page 1 replaces the list and a later page is appended only when it
 * directly follows m_page. m_generation is raised on each pull-down so that replies asked for
 * before it are ignored. Selecting or pressing a row pushes a detail screen with that item's
 * content.
 */
#include "personal/help/HelpCenterViewController.h"

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "personal/help/HelpCenterCell.h"
#include "personal/help/HelpDetailViewController.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {
const QString kHelpPath = QStringLiteral("plugins/appapi/index.php?app=home&act=help_center&code=help");
const QString kHelpCell = QStringLiteral("HCC");
} // namespace

HelpCenterViewController::HelpCenterViewController(QWidget* parent) : BaseViewController(parent) {}

HelpCenterViewController::~HelpCenterViewController()
{
    // The table asks its data source while it goes.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void HelpCenterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("帮助中心"));
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("帮助中心"));
    m_tableView->setRowHeight(HelpCenterCell::kHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) { openItem(indexPath.row); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); });
    m_tableView->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); });
    m_tableView->setRefreshFooter(m_footer);
    loadData(1);
}

void HelpCenterViewController::refreshData()
{
    Scheduler::instance().after(kLoadDelay, this, [this] {
        // The generation is raised only when the delay ends, so a reply that arrives during the
        // delay still counts for the old list.
        ++m_generation;
        loadData(1);
    });
}

void HelpCenterViewController::loadMoreData()
{
    // A page counts once it has come: a failed or empty one is asked for
    // again on the next pull-up.
    Scheduler::instance().after(kLoadDelay, this, [this] { loadData(m_page + 1); });
}

void HelpCenterViewController::loadData(int page)
{
    showLoading();
    const QVariantMap parameters{{QStringLiteral("p"), QString::number(page)},
                                 {QStringLiteral("psize"), QString::number(kPageSize)}};
    const int generation = m_generation;
    NetRequest::getInstance().getJsonWithUrl(
        kHelpPath, parameters, this,
        [this, page, generation](const NetReply& reply) {
            // endRefreshing runs first, so the spinners and the loading state stop even for a
            // stale or refused reply.
            endRefreshing();
            // A refused reply shows nothing of its own.
            if (generation != m_generation || Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            QList<HelpItem> items;
            for (const QJsonValue& value : Json::array(Json::at(reply, QStringLiteral("data"))))
                items << HelpItem::fromValue(value);
            showPage(page, items);
        },
        [this](const NetError&) { endRefreshing(); });
}

void HelpCenterViewController::showPage(int page, const QList<HelpItem>& items)
{
    if (page == 1) {
        // Page 1 resets m_page, so after a pull-down the next pull-up asks for page 2 again.
        m_dataArray = items;
        m_page = 1;
        m_tableView->reloadData();
        return;
    }
    // Only the page after the last one shown; past the end nothing is added.
    if (page != m_page + 1 || items.isEmpty())
        return;
    m_dataArray += items;
    m_page = page;
    m_tableView->appendRows(0, int(items.size()));
}

void HelpCenterViewController::endRefreshing()
{
    hideLoading();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer)
        m_footer->endRefreshing();
}

void HelpCenterViewController::openItem(int row)
{
    // A row outside the list does nothing. This covers a press action captured before a pull-down
    // shortened the list.
    if (row < 0 || row >= m_dataArray.size())
        return;
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* detail = new HelpDetailViewController;
    detail->setContent(m_dataArray.at(row).content);
    nav->pushViewController(detail, true);
}

int HelpCenterViewController::numberOfRows(TableView*, int)
{
    return int(m_dataArray.size());
}

QWidget* HelpCenterViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<HelpCenterCell*>(table->dequeueReusableCell(kHelpCell));
    if (!cell) {
        cell = new HelpCenterCell;
        cell->setReuseIdentifier(kHelpCell);
    }
    // value() gives an empty item for a row out of range instead of asserting.
    cell->loadData(m_dataArray.value(indexPath.row).title);
    // The press action is set again each time the cell is dequeued, so a reused cell opens its
    // current row.
    Accessibility::setPressAction(cell, [this, row = indexPath.row] { openItem(row); });
    return cell;
}

int HelpCenterViewController::heightForRow(TableView*, const IndexPath&)
{
    return HelpCenterCell::kHeight;
}
