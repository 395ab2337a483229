/*
 * Filters the full city list down to the cities that match the search text and shows them in a
 * one-section table; a tapped row goes to the search-result delegate. The owner hands over the
 * full list with setCityData(). updateSearchResultsForSearchText() rebuilds m_data from that list
 * on every call. m_data is both the table's source and what a tap reads, so rows always index the
 * latest filtered list.
 */
#include "stores/city/ZQCityPickerSearchResultController.h"

#include "platform/table/TableView.h"
#include "stores/city/ZQCityNameCell.h"
#include "stores/city/ZQCityPickerDelegate.h"

namespace {

const QString kCell = QStringLiteral("UITableViewCell");

} // namespace

ZQCityPickerSearchResultController::ZQCityPickerSearchResultController(QWidget* parent) : ViewController(parent) {}

ZQCityPickerSearchResultController::~ZQCityPickerSearchResultController()
{
    // The table keeps this controller as its data source; clearing it stops the table from calling
    // back into a controller whose destructor is already running.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void ZQCityPickerSearchResultController::viewDidLoad()
{
    setAutoFillBackground(true);
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("搜索结果"));
    m_tableView->setRowHeight(ZQCityNameCell::kHeight);
    m_tableView->setGeometry(rect());
    m_tableView->setDataSource(this);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath, true);
        // A row outside the current results, which are rebuilt on every search, is ignored.
        if (indexPath.row < 0 || indexPath.row >= m_data.size())
            return;
        // The picker may pop itself and this view with it.
        const ZQCity city = m_data.at(indexPath.row);
        if (m_delegate)
            m_delegate->searchResultControllerDidSelectCity(city);
    });
    m_tableView->show();
}

void ZQCityPickerSearchResultController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

bool ZQCityPickerSearchResultController::matches(const ZQCity& city, const QString& text)
{
    // QString::contains() finds the empty text everywhere; the list finds nothing for it.
    if (text.isEmpty())
        return false;
    return city.cityName.contains(text) || city.pinyin.contains(text) || city.initials.contains(text);
}

void ZQCityPickerSearchResultController::updateSearchResultsForSearchText(const QString& text)
{
    // Makes sure m_tableView exists, so a search may come before the view is first shown.
    loadViewIfNeeded();
    m_data.clear();
    for (const ZQCity& city : m_cityData) {
        if (matches(city, text))
            m_data.append(city);
    }
    m_tableView->reloadData();
    // A new result list starts at its first match rather than at the scroll offset of the previous
    // one.
    m_tableView->scrollToTop();
}

int ZQCityPickerSearchResultController::numberOfRows(TableView*, int)
{
    return int(m_data.size());
}

QWidget* ZQCityPickerSearchResultController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // The static_cast relies on every cell queued under kCell being a ZQCityNameCell, as the ones
    // made below are.
    auto* cell = static_cast<ZQCityNameCell*>(table->dequeueReusableCell(kCell));
    if (!cell) {
        cell = new ZQCityNameCell;
        cell->setReuseIdentifier(kCell);
    }
    // value() gives a default city, and so an empty name, for a row out of range.
    cell->setName(m_data.value(indexPath.row).cityName);
    return cell;
}

int ZQCityPickerSearchResultController::heightForRow(TableView*, const IndexPath&)
{
    return ZQCityNameCell::kHeight;
}
