/*
 * Shows the user's appraisals in a paged table. requestPage() fetches one page of
 * get_comment_list. showPage() lets ListPaging decide whether the reply replaces the list, extends
 * it or is dropped as stale. The controller is its own data source: it builds AppraiseCell rows
 * from m_appraiseList and sizes them with AppraiseCell::heightFor(). Pull-down and pull-up wait
 * half a second before asking. Every reply, failed or not, ends both refresh controls and the
 * loading overlay.
 */
#include "personal/appraise/AppraiseViewController.h"

#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Screens.h"
#include "personal/appraise/AppraiseCell.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {
const QString kListPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_comment_list");
const QString kAppraiseCell = QStringLiteral("AppraiseCell");
constexpr double kPullDelay = 0.5;
} // namespace

AppraiseViewController::AppraiseViewController(QWidget* parent) : BaseViewController(parent) {}

void AppraiseViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("我的评价"));

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("我的评价"));
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    // Asked for before the refresh controls exist. requestFinished() checks both QPointers for
    // null.
    requestPage(1);

    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { backBeginDefaultData(); });
    m_tableView->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); });
    m_tableView->setRefreshFooter(m_footer);
}

void AppraiseViewController::backBeginDefaultData()
{
    Scheduler::instance().after(kPullDelay, this, [this] {
        // The reset runs before the request, so the generation requestPage() captures belongs to
        // this pull-down. Replies to pages asked earlier no longer match.
        m_paging.beginReset();
        requestPage(1);
    });
}

void AppraiseViewController::loadMoreData()
{
    // The next page is worked out when the delay ends, not at the moment of the pull.
    Scheduler::instance().after(kPullDelay, this, [this] { requestPage(m_paging.nextPage()); });
}

void AppraiseViewController::requestPage(int page)
{
    showLoading();
    const QVariantMap parameters{{QStringLiteral("p"), QString::number(page)},
                                 {QStringLiteral("psize"), QString::number(kPageSize)}};
    // Captured with the page so showPage() can tell a reply that predates a later pull-down.
    const int generation = m_paging.generation();
    NetRequest::getInstance().getJsonWithUrl(
        kListPath, parameters, this,
        [this, page, generation](const NetReply& reply) {
            requestFinished();
            // A status other than 1 still ends the refresh but leaves the list as it was.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            showPage(page, generation, Json::array(Json::at(reply, QStringLiteral("data"))));
        },
        [this](const NetError&) { requestFinished(); });
}

void AppraiseViewController::requestFinished()
{
    hideLoading();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer)
        m_footer->endRefreshing();
}

void AppraiseViewController::showPage(int page, int generation, const QJsonArray& rows)
{
    // Drop means the reply is stale, so neither the list nor the table changes.
    const ListPaging::Apply apply = m_paging.accept(page, generation, int(rows.size()));
    if (apply == ListPaging::Apply::Drop)
        return;
    const bool first = apply == ListPaging::Apply::Replace;
    // Replace empties the list first, so a pull-down shows only the new first page.
    if (first)
        m_appraiseList.clear();
    for (const QJsonValue& row : rows)
        m_appraiseList << AppraisalRecord::fromValue(row);
    ListPaging::show(m_tableView, apply, int(rows.size()));
}

void AppraiseViewController::openStore(int row)
{
    if (row < 0 || row >= m_appraiseList.size() || !navigationController())
        return;
    const AppraisalRecord& record = m_appraiseList.at(row);
    if (ViewController* detail = Screens::storeDetail(record.storeId(), record.storeName()))
        navigationController()->pushViewController(detail, true);
}

int AppraiseViewController::numberOfRows(TableView*, int)
{
    return int(m_appraiseList.size());
}

QWidget* AppraiseViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_appraiseList.size())
        return nullptr;
    auto* cell = static_cast<AppraiseCell*>(table->dequeueReusableCell(kAppraiseCell));
    if (!cell) {
        cell = new AppraiseCell;
        cell->setReuseIdentifier(kAppraiseCell);
    }
    cell->setData(m_appraiseList.at(row));
    // openStore() checks the captured row against the list again, since the list may have been
    // replaced before the name is tapped.
    cell->setTouchShopNameBlock([this, row] { openStore(row); });
    return cell;
}

int AppraiseViewController::heightForRow(TableView* table, const IndexPath& indexPath)
{
    // Falls back to the window width while the table has none. value() gives an empty record for
    // an out-of-range row, which measures 60 + 0 + 8 + 0 + 10 = 78.
    const int width = table && table->width() > 0 ? table->width() : Window::kWidth;
    return AppraiseCell::heightFor(m_appraiseList.value(indexPath.row), width);
}
