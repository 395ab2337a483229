/*
 * Shows a store's appraisals page by page from the get_store_comment endpoint. requestPage sends a
 * page with the generation ListPaging holds at that moment; when the answer comes, showPage lets
 * ListPaging decide whether it replaces the list, is appended or is dropped, then updates the
 * appraisals, the reply flags, the cached heights and the table. Pull-down resets the paging and
 * asks for page 1, pull-up asks for the next page, and both wait half a second first.
 */
#include "stores/appraise/StoreAppraiseViewController.h"

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "stores/appraise/StoreAppraisalCell.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace {
const QString kCommentPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_comment");
constexpr double kPullDelay = 0.5;
} // namespace

StoreAppraiseViewController::StoreAppraiseViewController(QWidget* parent) : BaseViewController(parent) {}

void StoreAppraiseViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("查看评价"));

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("评价列表"));
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    // The first page is asked before the header and footer exist; requestFinished checks them for
    // null.
    requestPage(1);

    m_header = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { backBeginDefaultData(); });
    m_tableView->setRefreshHeader(m_header);
    m_footer = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); });
    m_tableView->setRefreshFooter(m_footer);
}

void StoreAppraiseViewController::backBeginDefaultData()
{
    Scheduler::instance().after(kPullDelay, this, [this] {
        // beginReset comes before requestPage, so the generation that request records is the one
        // after the reset.
        m_paging.beginReset();
        requestPage(1);
    });
}

void StoreAppraiseViewController::loadMoreData()
{
    // The page is counted only once it has come: a page that failed is
    // asked for again on the next pull-up.
    Scheduler::instance().after(kPullDelay, this, [this] { requestPage(m_paging.nextPage()); });
}

void StoreAppraiseViewController::requestPage(int page)
{
    // Shown for every request and hidden in requestFinished on success and on failure alike.
    showLoading();
    QVariantMap parameters;
    // Parameters go as strings: page 2 sends p "2" and psize "10".
    parameters.insert(QStringLiteral("p"), QString::number(page));
    parameters.insert(QStringLiteral("psize"), QString::number(kPageSize));
    parameters.insert(QStringLiteral("store_id"), m_storeId);
    // Recorded with the request so showPage can tell an answer meant for a list that has since
    // been reset.
    const int generation = m_paging.generation();
    NetRequest::getInstance().getJsonWithUrl(
        kCommentPath, parameters, this,
        [this, page, generation](const NetReply& reply) {
            // Loading and spinners end before the status is checked, so a rejected answer stops
            // them too.
            requestFinished();
            // Status 0 leaves the list as it was.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) == 0)
                return;
            showPage(page, generation, Json::array(Json::at(reply, QStringLiteral("data"), QStringLiteral("comment"))));
        },
        [this](const NetError&) { requestFinished(); });
}

void StoreAppraiseViewController::requestFinished()
{
    hideLoading();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer)
        m_footer->endRefreshing();
}

void StoreAppraiseViewController::showPage(int page, int generation, const QJsonArray& rows)
{
    // Only page 1 or the page after the last one shown, of the current list:
    // a pull-up that went out while a pull-down was resetting would leave a gap.
    const ListPaging::Apply apply = m_paging.accept(page, generation, int(rows.size()));
    if (apply == ListPaging::Apply::Drop)
        return;
    // The appraisals, reply flags and cached heights are cleared together, so all three stay
    // aligned by row.
    if (apply == ListPaging::Apply::Replace) {
        m_appraiseList.clear();
        m_hadReplyArray.clear();
        m_rows.clear();
    }
    // Nothing more to ask for once a page comes back empty; a pull-down
    // starts over.
    if (m_footer)
        m_footer->setVisible(!rows.isEmpty());
    for (const QJsonValue& row : rows) {
        const StoreAppraisal appraisal = StoreAppraisal::fromValue(row);
        m_appraiseList << appraisal;
        // One flag per appended row, in step with m_appraiseList.
        m_hadReplyArray << (appraisal.hasReply() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    ListPaging::show(m_tableView, apply, int(rows.size()));
}

int StoreAppraiseViewController::numberOfRows(TableView*, int)
{
    return int(m_appraiseList.size());
}

QWidget* StoreAppraiseViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_appraiseList.size())
        return nullptr;
    return StoreAppraisalRows::cell(table, m_appraiseList.at(row));
}

int StoreAppraiseViewController::heightForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_appraiseList.size())
        return 0;
    // Heights are cached per row in m_rows, which is cleared whenever the list is replaced.
    return m_rows.height(table, row, m_appraiseList.at(row));
}
