/*
 * Fetches the store list page by page and keeps the stores, the page counters and the table's
 * refresh controls in step. Each request captures the list serial current when it is sent; reset
 * bumps it, so replies for an older list are dropped and its failures change nothing. A reply for
 * page 1 replaces the stores and saves its parameters. A later page is appended only when it
 * directly follows the last one loaded. beginNextPage gives the page a pull-up should ask for, and
 * requestPage fetches it with the saved parameters.
 */
#include "stores/merchants/MerchantStoreList.h"

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/Trace.h"
#include "platform/table/TableView.h"

namespace {

const QString kStoreListPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_list");
const QString kPage = QStringLiteral("p");

bool statusIsOk(const NetReply& reply)
{
    return Json::integer(Json::at(reply, "status")) == 1;
}

} // namespace

MerchantStoreList::MerchantStoreList(QObject* parent) : QObject(parent) {}

void MerchantStoreList::setTableView(TableView* table)
{
    m_tableView = table;
}

quint64 MerchantStoreList::reset()
{
    m_currentPage = 1;
    // Until page 1 arrives or fails, beginNextPage refuses pull-ups.
    m_resetting = true;
    // A pull-up still out belongs to the list being replaced.
    endFooterRefreshing();
    return ++m_serial;
}

int MerchantStoreList::beginNextPage()
{
    if (m_resetting || m_loadedPage == 0) {
        endFooterRefreshing();
        return 0;
    }
    // Example: with pages 1 to 3 loaded, this asks for page 4. A failed page 4 leaves m_loadedPage
    // at 3, so the next pull-up asks for 4 again.
    m_currentPage = m_loadedPage + 1;
    return m_currentPage;
}

void MerchantStoreList::requestFirstPage(const QVariantMap& parameters, std::function<void()> completion,
                                         std::function<void()> failed)
{
    request(1, parameters, std::move(completion), std::move(failed));
}

void MerchantStoreList::requestPage(int page)
{
    // Later pages reuse the parameters of the last page 1 shown, not any filter chosen since.
    request(page, m_listParameters, {}, {});
}

void MerchantStoreList::request(int page, QVariantMap parameters, std::function<void()> completion,
                                std::function<void()> failed)
{
    // The serial at send time, compared on reply to tell whether the list was reset in the
    // meantime.
    const quint64 list = m_serial;
    parameters.insert(kPage, QString::number(page));
    auto fail = [this, page, list, failed = std::move(failed)] {
        if (pageFailed(page, list) && failed)
            failed();
    };
    NetRequest::getInstance().getJsonWithUrl(
        kStoreListPath, parameters, this,
        [this, page, list, parameters, fail, completion = std::move(completion)](const NetReply& reply) {
            if (!statusIsOk(reply)) {
                fail();
                return;
            }
            // Page 1 of the current list replaces it, the page after the
            // last one shown is appended; anything else has been overtaken.
            if (list != m_serial) {
                DTRACE(QStringLiteral("store page %1 of a replaced list dropped").arg(page));
                return;
            }
            // Example: with two pages loaded, a reply for page 4 fails, while one for page 3 is
            // applied.
            if (page != 1 && page != m_loadedPage + 1) {
                fail();
                return;
            }
            if (page == 1) {
                m_listParameters = parameters;
                m_listParameters.remove(kPage);
            }
            applyPage(page, reply);
            if (completion)
                completion();
        },
        [fail](const NetError&) { fail(); });
}

void MerchantStoreList::applyPage(int page, const QJsonValue& reply)
{
    m_totalPage = int(Json::integer(Json::at(reply, "page_total")));
    const QJsonArray stores = Json::array(Json::at(reply, "data"));
    if (page == 1) {
        m_stores = stores;
        m_resetting = false;
        m_loadedPage = 1;
        if (m_tableView)
            m_tableView->reloadData();
    } else {
        for (const QJsonValue& store : stores)
            m_stores.append(store);
        m_loadedPage = page;
        if (m_tableView)
            m_tableView->appendRows(0, int(stores.size()));
    }
    m_currentPage = page;
    endHeaderRefreshing();
    if (RefreshAutoFooter* footer = m_tableView ? m_tableView->refreshFooter() : nullptr) {
        // Example: page 5 of 5 puts the footer in its no-more-data state; page 4 of 5 just ends
        // its refreshing.
        if (m_currentPage >= m_totalPage)
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
}

bool MerchantStoreList::pageFailed(int page, quint64 list)
{
    // A failure that belongs to a replaced list leaves everything to the new list.
    if (list != m_serial)
        return false;
    // A failed first page ends the reset, so pull-ups can continue the list still shown.
    if (page == 1)
        m_resetting = false;
    // The list keeps what it shows, and what it was asked with; the next
    // pull-up asks for the page after it.
    m_currentPage = qMax(1, m_loadedPage);
    endHeaderRefreshing();
    endFooterRefreshing();
    return true;
}

void MerchantStoreList::endHeaderRefreshing()
{
    // Ends the header only when it is refreshing, so a call while idle does nothing.
    if (m_tableView && m_tableView->refreshHeader() && m_tableView->refreshHeader()->isRefreshing())
        m_tableView->refreshHeader()->endRefreshing();
}

void MerchantStoreList::endFooterRefreshing()
{
    if (m_tableView && m_tableView->refreshFooter() && m_tableView->refreshFooter()->isRefreshing())
        m_tableView->refreshFooter()->endRefreshing();
}
