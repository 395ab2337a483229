/*
 * Holds and fetches the filter menu's lists and answers the menu's row counts and titles from
 * them. load chains the requests: categories first, then districts from the first one's
 * completion, then loaded. loaded marks the lists ready, sets the sort orders and reloads the
 * menu's first lists. Sub-category replies are dropped when another parent was asked for since.
 * District replies are dropped when forgetAreas or a newer request has bumped the serial. A reply
 * whose status is not 1 is ignored, so a chain stops there and isReady stays false.
 */
#include "stores/merchants/MerchantFilterLists.h"

#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "stores/merchants/YMDropMenuView.h"

#include <QVariantMap>

namespace {

const QString kCategoryPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_cat");
const QString kAreaPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_area_near");

bool statusIsOk(const NetReply& reply)
{
    return Json::integer(Json::at(reply, "status")) == 1;
}

} // namespace

MerchantFilterLists::MerchantFilterLists(QObject* parent) : QObject(parent) {}

void MerchantFilterLists::load()
{
    auto areas = [this] {
        if (!m_areaList.isEmpty()) {
            loaded();
            return;
        }
        requestAreas([this] { loaded(); });
    };
    // Example: with both lists empty, get_cat runs, then get_area_near, then loaded. With
    // categories already held, only the districts are asked for. With both held, loaded runs at
    // once.
    if (m_itemList.isEmpty())
        requestCategories(areas);
    else
        areas();
}

void MerchantFilterLists::loaded()
{
    m_ready = true;
    // The sort orders are fixed, so each load simply sets them again.
    m_sortList = MerchantFilters::sortOrders();
    if (!m_menuView)
        return;
    m_menuView->reloadLeftTableView1();
    m_menuView->reloadCenterTableView1();
    m_menuView->reloadRightTableView1();
}

void MerchantFilterLists::forgetAreas()
{
    // A reply still out is for the city left.
    ++m_areaSerial;
    // Once emptied, the districts are asked for again by the next load, and the lists are not
    // ready until then.
    m_areaList.clear();
    m_ready = false;
    if (!m_menuView)
        return;
    m_menuView->reloadCenterTableView1();
    m_menuView->reloadCenterTableView2();
}

void MerchantFilterLists::requestCategories(std::function<void()> completion)
{
    NetRequest::getInstance().getJsonWithUrl(
        kCategoryPath, QVariantMap{{QStringLiteral("cate_id"), QStringLiteral("0")}}, this,
        [this, completion = std::move(completion)](const NetReply& reply) {
            if (!statusIsOk(reply))
                return;
            m_itemList = MerchantFilters::categories(Json::at(reply, "data"));
            // The parents are asked for with cate_id 0, and the "全部" entry carries that same id.
            m_itemList.prepend(MerchantFilters::allCategories());
            if (completion)
                completion();
        });
}

void MerchantFilterLists::requestSubCategories(const QString& parentId)
{
    // Nothing of the parent before is shown or picked while these come.
    m_subItemParent = parentId;
    // Emptying first keeps the second list from showing the previous parent's children while the
    // reply is out.
    m_subItemList.clear();
    if (m_menuView)
        m_menuView->reloadLeftTableView2();
    NetRequest::getInstance().getJsonWithUrl(
        kCategoryPath, QVariantMap{{QStringLiteral("cate_id"), parentId}}, this, [this, parentId](const NetReply& reply) {
            // Only the row picked last fills the second list.
            if (!statusIsOk(reply) || parentId != m_subItemParent)
                return;
            m_subItemList = MerchantFilters::categories(Json::at(reply, "data"));
            if (m_menuView)
                m_menuView->reloadLeftTableView2();
        });
}

void MerchantFilterLists::clearSubCategories()
{
    m_subItemList.clear();
    // With the parent cleared, a reply still out for a parent no longer matches it and is dropped.
    m_subItemParent.clear();
    if (m_menuView)
        m_menuView->reloadLeftTableView2();
}

void MerchantFilterLists::requestAreas(std::function<void()> completion)
{
    // Each request takes a new serial. Only the reply to the latest request, with no forgetAreas
    // since, fills the list.
    const quint64 serial = ++m_areaSerial;
    NetRequest::getInstance().getJsonWithUrl(
        kAreaPath, QVariantMap{{QStringLiteral("city"), m_city}}, this,
        [this, serial, completion = std::move(completion)](const NetReply& reply) {
            // A list for a city left since is not this city's.
            if (!statusIsOk(reply) || serial != m_areaSerial)
                return;
            m_areaList = MerchantFilters::areas(Json::at(reply, "data"));
            if (completion)
                completion();
        });
}

int MerchantFilterLists::numberOfRows(const std::optional<YMIndexPath>& path) const
{
    // No path means a second list with no first-level row picked, which has no rows.
    if (!path)
        return 0;
    const int row = path->row;
    switch (path->column) {
    case YMDropMenuView::CategoryColumn:
        // A row below zero means the column's first list. Otherwise it is the second list, holding
        // the children of the parent last requested, whatever row is passed.
        return row < 0 ? int(m_itemList.size()) : int(m_subItemList.size());
    case YMDropMenuView::DistrictColumn:
        if (row < 0)
            return int(m_areaList.size());
        // Example: path {district, 2} answers the block count of the third district; a row past
        // the list answers 0.
        return row < m_areaList.size() ? int(m_areaList.at(row).block.size()) : 0;
    case YMDropMenuView::SortColumn:
        // The sort column has no second list.
        return row < 0 ? int(m_sortList.size()) : 0;
    default:
        return 0;
    }
}

QString MerchantFilterLists::title(const YMIndexPath& path) const
{
    const int row = path.row;
    const int item = path.item;
    switch (path.column) {
    case YMDropMenuView::CategoryColumn:
        // An item below zero asks for a first-list title, read at the row. Otherwise the item
        // indexes the sub-category list.
        if (item < 0)
            return row >= 0 && row < m_itemList.size() ? m_itemList.at(row).cateName : QString();
        return item < m_subItemList.size() ? m_subItemList.at(item).cateName : QString();
    case YMDropMenuView::DistrictColumn:
        // District titles need a valid row either way: the district itself, or one of its blocks
        // at the item.
        if (row < 0 || row >= m_areaList.size())
            return {};
        if (item < 0)
            return m_areaList.at(row).regionName;
        return item < m_areaList.at(row).block.size() ? m_areaList.at(row).block.at(item).regionName : QString();
    case YMDropMenuView::SortColumn:
        return row >= 0 && row < m_sortList.size() ? m_sortList.at(row).sortName : QString();
    default:
        return {};
    }
}
