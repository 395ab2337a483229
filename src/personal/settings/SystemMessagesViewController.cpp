/*
 * Shows the system message list as a paged table. viewDidLoad builds the table with its pull-down
 * header and pull-up footer, then asks for page 1. refreshData and loadMoreData call loadData
 * after a short delay, and each reply must pass a generation and page check before showPage
 * replaces or extends the rows. m_generation and m_page are the shared state that tells a stale or
 * out-of-order reply from the expected one. endRefreshing settles both refresh controls after
 * every reply, whether it succeeded or failed.
 */
#include "personal/settings/SystemMessagesViewController.h"

#include "common/Helper.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "personal/settings/SystemMessageCell.h"
#include "platform/Scheduler.h"
#include "platform/Trace.h"
#include "platform/table/TableView.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {
const QString kMessageListPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_message_list");
const QString kMessageCell = QStringLiteral("SMC");
constexpr double kPullDelay = 0.5;
constexpr int kRowHeight = 90;
} // namespace

SystemMessagesViewController::SystemMessagesViewController(QWidget* parent) : BaseViewController(parent) {}

void SystemMessagesViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("系统消息"));

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("系统消息"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); });
    m_tableView->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); });
    m_tableView->setRefreshFooter(m_footer);

    loadData(1);
}

void SystemMessagesViewController::refreshData()
{
    Scheduler::instance().after(kPullDelay, this, [this] {
        // Bumping the generation before clearing makes any reply to a page asked earlier fail the
        // check in loadData's callback, so it cannot land in the emptied list.
        ++m_generation;
        // m_page returns to 0 so the coming page-1 reply passes the page check and the next
        // pull-up asks for page 2.
        m_page = 0;
        m_dataArray.clear();
        // Never show rows the list no longer holds.
        m_tableView->reloadData();
        // The old list's last page may have set the footer to no more data; resetting it lets
        // pull-up load again.
        if (m_footer)
            m_footer->resetNoMoreData();
        loadData(1);
    });
}

void SystemMessagesViewController::loadMoreData()
{
    // The page is counted once it has come: a page that failed is asked for
    // again on the next pull-up.
    Scheduler::instance().after(kPullDelay, this, [this] { loadData(m_page + 1); });
}

void SystemMessagesViewController::loadData(int page)
{
    showLoading();
    const QVariantMap parameters{
        {QStringLiteral("type"), QStringLiteral("systempm")},
        {QStringLiteral("p"), QString::number(page)},
        {QStringLiteral("psize"), QString::number(kPageSize)},
    };
    // The generation is captured now and compared when the reply comes; a pull-down in between
    // makes the two differ.
    const int generation = m_generation;
    NetRequest::getInstance().getJsonWithUrl(
        kMessageListPath, parameters, this,
        [this, page, generation](const NetReply& reply) {
            // Any status other than 1 shows the server's msg as a tip and stops both spinners,
            // leaving the rows and m_page as they were.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1) {
                hideLoading();
                Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
                endRefreshing();
                return;
            }
            // Only page 1 or the page right after the last one shown is accepted. For example,
            // with m_page at 2, page 3 is shown, while a late reply for page 2 or an early one for
            // page 4 is dropped.
            if (generation == m_generation && (page == 1 || page == m_page + 1))
                showPage(page, reply);
            else
                DTRACE(QStringLiteral("message page %1 of a replaced list dropped").arg(page));
            endRefreshing();
            hideLoading();
        },
        [this](const NetError&) {
            hideLoading();
            endRefreshing();
        });
}

void SystemMessagesViewController::showPage(int page, const QJsonValue& reply)
{
    const QJsonArray rows = Json::array(Json::at(reply, QStringLiteral("data")));
    // A first page replaces the rows instead of adding to them, so a fresh page 1 never follows
    // the old ones.
    if (page == 1)
        m_dataArray.clear();
    for (const QJsonValue& row : rows)
        m_dataArray << SystemMessage::fromValue(row);
    m_page = page;
    // A first page reloads the whole table, while later pages only pass on the count of new rows.
    if (page == 1)
        m_tableView->reloadData();
    else
        m_tableView->appendRows(0, int(rows.size()));
    // The footer rests once the server's last page is in.
    const QJsonValue total = Json::at(reply, QStringLiteral("page_total"));
    // A missing page_total leaves the footer able to load. With page_total 3, showing page 3 marks
    // the footer as having no more data.
    if (m_footer && !Json::isNull(total) && page >= Json::integer(total))
        m_footer->endRefreshingWithNoMoreData();
}

void SystemMessagesViewController::endRefreshing()
{
    if (m_header)
        m_header->endRefreshing();
    // A footer already at NoMoreData is left alone, so the state showPage set just before this
    // call survives it.
    if (m_footer && m_footer->state() != RefreshComponent::State::NoMoreData)
        m_footer->endRefreshing();
}

int SystemMessagesViewController::numberOfRows(TableView*, int)
{
    return int(m_dataArray.size());
}

QWidget* SystemMessagesViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // A free cell is reused when the table has one; otherwise a new cell is made and tagged so it
    // can be dequeued later.
    auto* cell = static_cast<SystemMessageCell*>(table->dequeueReusableCell(kMessageCell));
    if (!cell) {
        cell = new SystemMessageCell;
        cell->setReuseIdentifier(kMessageCell);
    }
    // value() yields a default SystemMessage for an index outside the list instead of failing.
    cell->loadData(m_dataArray.value(indexPath.row), indexPath.row);
    return cell;
}

int SystemMessagesViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}
