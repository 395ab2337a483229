/*
 * Feeds the home table's three sections from the page controller's JSON lists, reading them
 * through friend access on every call. The grid, ticker and recommendation cells are made once and
 * held by QPointer, so later calls refill the same widgets. Store rows are dequeued by reuse
 * identifier and refilled each time. Row heights come from each cell class's static height,
 * rounded to whole pixels. Taps on cells and on the banner header call back into the page to open
 * a category or a web page.
 */
#include "stores/home/HomeTableSource.h"

#include "core/network/Json.h"
#include "platform/table/TableView.h"
#include "stores/home/HomeHeadlineCell.h"
#include "stores/home/HomeItemsCell.h"
#include "stores/home/HomePageCell.h"
#include "stores/home/HomePageHeaderView.h"
#include "stores/home/HomePageViewController.h"
#include "stores/home/HomeRecommendCell.h"
#include "stores/home/HomeViewsCommon.h"

#include <cmath>

namespace {

using Home = HomePageViewController;

const QString kStoreCell = QStringLiteral("HomePageCell");

int rowHeight(double height)
{
    // Rounds half away from zero, so 187.5 becomes 188.
    return int(std::lround(height));
}

} // namespace

HomeTableSource::HomeTableSource(HomePageViewController* home) : m_home(home)
{
}

int HomeTableSource::numberOfSections(TableView*)
{
    return Home::SectionCount;
}

int HomeTableSource::numberOfRows(TableView*, int section)
{
    switch (section) {
    case Home::ItemsSection:
        // Row 0 is the category grid, row 1 the headline ticker.
        return 2;
    case Home::RecommendSection:
        return 1;
    case Home::StoreSection:
        // Grows as store pages are appended; zero while the list is empty.
        return int(m_home->m_storeArray.size());
    default:
        return 0;
    }
}

QWidget* HomeTableSource::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // Each cell is filled only when its list has entries; otherwise it keeps
    // what it shows (the grid its built-in categories).
    if (indexPath.section == Home::ItemsSection && indexPath.row == 0) {
        // Made once; should the widget be deleted, the QPointer reads null and a new one is built.
        if (!m_itemsCell)
            m_itemsCell = new HomeItemsCell;
        if (!m_home->m_itemArray.isEmpty())
            configureItemsCell();
        return m_itemsCell;
    }
    if (indexPath.section == Home::ItemsSection) {
        if (!m_headlineCell)
            m_headlineCell = new HomeHeadlineCell;
        if (!m_home->m_headlineArray.isEmpty()) {
            // The lambda reads the page's headlines at tap time, so it follows later replacements
            // of the list.
            m_headlineCell->setClickBlock([this](int index) {
                m_home->openWebPage(QStringLiteral("禾悦坊头条"), HomeViews::entryAt(m_home->m_headlineArray, index));
            });
            m_headlineCell->setInfoArray(m_home->m_headlineArray.toVariantList());
        }
        return m_headlineCell;
    }
    if (indexPath.section == Home::RecommendSection) {
        if (!m_recommendCell)
            m_recommendCell = new HomeRecommendCell;
        if (!m_home->m_recommendArray.isEmpty()) {
            m_recommendCell->setClickBlock([this](int index) {
                // The pictures past the list show placeholders and open nothing.
                if (index >= 0 && index < m_home->m_recommendArray.size())
                    m_home->openWebPage(QStringLiteral("热门推荐"), HomeViews::entryAt(m_home->m_recommendArray, index));
            });
            m_recommendCell->setInfoArray(m_home->m_recommendArray.toVariantList());
        }
        return m_recommendCell;
    }
    if (indexPath.section == Home::StoreSection) {
        // The cast assumes only HomePageCell widgets are registered under this identifier.
        auto* cell = static_cast<HomePageCell*>(table->dequeueReusableCell(kStoreCell));
        if (!cell) {
            cell = new HomePageCell;
            cell->setReuseIdentifier(kStoreCell);
        }
        // entryAt gives an empty record where the row holds no object.
        cell->setInfoDic(HomeViews::entryAt(m_home->m_storeArray, indexPath.row).toVariantMap());
        return cell;
    }
    return nullptr;
}

int HomeTableSource::heightForRow(TableView*, const IndexPath& indexPath)
{
    switch (indexPath.section) {
    case Home::ItemsSection:
        return rowHeight(indexPath.row == 0 ? HomeItemsCell::height() : HomeHeadlineCell::height());
    case Home::RecommendSection:
        return rowHeight(HomeRecommendCell::height());
    case Home::StoreSection:
        return rowHeight(HomePageCell::height());
    default:
        return 0;
    }
}

int HomeTableSource::heightForHeaderInSection(TableView*, int)
{
    // No section draws a header.
    return 0;
}

int HomeTableSource::heightForFooterInSection(TableView*, int section)
{
    // A gap after the grid-and-ticker block and after the recommendations.
    return section == Home::ItemsSection || section == Home::RecommendSection ? 10 : 0;
}

void HomeTableSource::configureItemsCell()
{
    // Nothing to fill until the grid's row has first been asked for.
    if (!m_itemsCell)
        return;
    m_itemsCell->setClickBolck(
        [this](const QString& cateId, const QString& cateName) { m_home->openCategory(cateId, cateName); });
    m_itemsCell->setInfoArray(m_home->m_itemArray.toVariantList());
}

void HomeTableSource::setHeaderViewActionAndData()
{
    // The same banners again (every further page brings them) would only
    // send the carousel back to its first picture.
    if (m_home->m_bannerArray == m_bannerShown && !m_bannerShown.isEmpty())
        return;
    m_bannerShown = m_home->m_bannerArray;
    // The click lambda looks up the page's current banners at tap time, not the copy kept here.
    m_home->m_headerView->setClickBlock([this](int index) {
        m_home->openWebPage(QStringLiteral("热门活动"), HomeViews::entryAt(m_home->m_bannerArray, index));
    });
    m_home->m_headerView->setInfoArray(m_home->m_bannerArray.toVariantList());
}
