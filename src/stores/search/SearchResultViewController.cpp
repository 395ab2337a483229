/*
 * Shows a list of store records that the caller hands in before the view loads, and opens a
 * store's detail screen when a row is tapped. viewDidLoad builds the table and makes this object
 * its data source. The table then calls numberOfRows, cellForRow and heightForRow, and all three
 * read the same JSON array. The destructor detaches the data source because the table, a child
 * widget, is only destroyed after the destructor body has run.
 */
#include "stores/search/SearchResultViewController.h"

#include "common/lists/CollectionCell.h"
#include "stores/home/HomePageCell.h"
#include "core/network/Json.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "stores/detail/StoreDetailViewController.h"

#include <QVBoxLayout>

namespace {
const QString kStoreCell = QStringLiteral("CollectionCell");
}

SearchResultViewController::SearchResultViewController(QWidget* parent) : BaseViewController(parent) {}

SearchResultViewController::~SearchResultViewController()
{
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void SearchResultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("搜索结果"));
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("搜索结果"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    // The row is deselected before anything else, so it does not stay highlighted when the tap is
    // dropped. A row index past the array, or a screen with no navigation controller, ends the tap
    // there. Otherwise the store's id and name are copied into the detail screen before it is
    // pushed.
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        NavigationController* nav = navigationController();
        if (!nav || indexPath.row >= m_searchResultArray.size())
            return;
        const QJsonValue store = m_searchResultArray.at(indexPath.row);
        auto* detail = new StoreDetailViewController;
        detail->setStoreId(Json::text(Json::at(store, "store_id")));
        detail->setStoreName(Json::text(Json::at(store, "store_name")));
        nav->pushViewController(detail, true);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->reloadData();
}

int SearchResultViewController::numberOfRows(TableView*, int)
{
    return int(m_searchResultArray.size());
}

QWidget* SearchResultViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // The static_cast assumes that every cell queued under kStoreCell is a CollectionCell; this
    // method only creates CollectionCells under that identifier.
    auto* cell = static_cast<CollectionCell*>(table->dequeueReusableCell(kStoreCell));
    if (!cell) {
        cell = new CollectionCell;
        cell->setReuseIdentifier(kStoreCell);
    }
    // The row is read without a bounds check, so the table must ask only for rows below
    // numberOfRows. The whole store object goes to the cell as a variant map, and the discount
    // text is derived separately from its store_disvalue.
    const QJsonObject store = Json::object(m_searchResultArray.at(indexPath.row));
    cell->setData(store.toVariantMap(), CollectionCell::StoreRecord);
    cell->setDiscountText(HomePageCell::discountText(store.value(QStringLiteral("store_disvalue")).toVariant()));
    return cell;
}

int SearchResultViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}
