/*
 * Lists merchant stores under a drop-down filter menu with category, district and sort columns,
 * with a search box and a map button in the navigation bar. viewDidLoad builds the bar, the menu
 * and the table, reads city and location from the app delegate in initData, then asks for the
 * first page; the filter lists load only once that page is shown. A filter pick changes the member
 * fields and calls requestFirstPage; each request snapshots the query in m_asked, a shown page
 * stores it in m_shown, and a failed first page puts fields and menu back from m_shown. Delayed
 * refreshes and page loads check m_stores' serial, so a request for a list that has since been
 * reset is dropped.
 */
#include "stores/BussinessViewController.h"

#include "common/lists/CollectionCell.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/AppDelegate.h"
#include "core/helpers/DeviceLocation.h"
#include "core/network/Json.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "stores/city/ZQCity.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageCell.h"
#include "stores/map/BaiduMapViewController.h"
#include "stores/search/SearchViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Notification name observed in viewDidLoad; each post runs changeCity.
const QString kChangeCity = QStringLiteral("changeCity");
// Shown as the district title when no district is named, or when the name is this text itself.
const QString kWholeCity = QStringLiteral("全城");
// Reuse identifier used both to dequeue cells and to tag new ones, so every cell found under it
// was made in cellForRow.
const QString kStoreCell = QStringLiteral("CollectionCell");

// The icon and the hint text are centred vertically against this height.
constexpr int kSearchBoxHeight = 32;

// Ids are compared by their integer value, as the server sends them either way.
bool sameId(const QString& a, const QString& b)
{
    // Used to spot the whole-city row of the district list, whose regionId equals the current city
    // id.
    return Json::integer(QJsonValue(a)) == Json::integer(QJsonValue(b));
}

} // namespace

// The store list and filter lists are Qt children of this screen; the table and menu are made
// later in viewDidLoad, which is why the destructor checks them before use.
BussinessViewController::BussinessViewController(QWidget* parent)
    : TabRootViewController(parent)
    , m_stores(new MerchantStoreList(this))
    , m_filters(new MerchantFilterLists(this))
{
}

BussinessViewController::~BussinessViewController()
{
    // The lists ask their data source while they go.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
    if (m_menuView) {
        m_menuView->setDataSource(nullptr);
        m_menuView->setDelegate(nullptr);
    }
}

// --- loading ----------------------------------------------------------------

void BussinessViewController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("商家"));
    initNavigationBar();
    // The menu comes before the table because initTableView raises m_menuView, and before
    // initData, which clears and retitles it.
    initMenuView();
    initTableView();
    initData();
    NotificationCenter::defaultCenter().addObserver(this, kChangeCity, [this](const QVariant&) { changeCity(); });
    // The filter lists follow the first page.
    m_stores->reset();
    requestStoreList([this] { m_filters->load(); });
}

void BussinessViewController::initNavigationBar()
{
    m_searchBox = new HomeBarControl;
    m_searchBox->setAccessibleName(QStringLiteral("搜索商家"));
    m_searchBox->setFocusPolicy(Qt::NoFocus);
    // Before layout the width can be 0, so the window's width is used; the box is 100 narrower to
    // leave room for the map button, e.g. 375 wide gives a 275-wide box.
    const int screenWidth = width() > 0 ? width() : Window::kWidth;
    m_searchBox->setFixedSize(screenWidth - 100, kSearchBoxHeight);
    m_searchBox->setBoxColor(Qt::white);
    m_searchBox->setBoxBorder(QColor(218, 218, 218), 0.5, 7);
    const QPixmap glass = Images::named(QStringLiteral("home_sou"));
    auto* icon = new QLabel(m_searchBox);
    icon->setPixmap(glass);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The icon sits 10 from the left, centred: a 16-high icon gets y = (32 - 16) / 2 = 8.
    icon->setGeometry(10, (kSearchBoxHeight - glass.deviceIndependentSize().toSize().height()) / 2,
                      glass.deviceIndependentSize().toSize().width(), glass.deviceIndependentSize().toSize().height());
    QLabel* hint = makeLabel(m_searchBox, 13, QColor(156, 156, 156));
    hint->setText(QStringLiteral("搜索商家"));
    // The bar styles its title view's texts; this one keeps its grey.
    hint->setStyleSheet(QStringLiteral("color: rgb(156,156,156);"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hint starts 11 right of the icon's right edge; y = (32 - 13) / 2 - 1 = 9 - 1 = 8 with
    // integer division.
    hint->setGeometry(icon->geometry().right() + 11, (kSearchBoxHeight - 13) / 2 - 1, 130, 15);
    connect(m_searchBox, &QAbstractButton::clicked, this, [this] { openSearch(); });
    navigationItem()->setTitleView(m_searchBox);

    const QPixmap pin = Images::named(QStringLiteral("home_dingwei"));
    m_mapButton = new QPushButton;
    m_mapButton->setAccessibleName(QStringLiteral("地图"));
    m_mapButton->setFocusPolicy(Qt::NoFocus);
    m_mapButton->setFlat(true);
    m_mapButton->setIcon(Images::icon(QStringLiteral("home_dingwei")));
    m_mapButton->setIconSize(pin.deviceIndependentSize().toSize());
    m_mapButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding-left: 10px; }"));
    // The width is the icon plus 10 so the stylesheet's 10 of left padding does not clip it.
    m_mapButton->setFixedSize(pin.deviceIndependentSize().toSize().width() + 10, 44);
    // Pressed and released swap the icon for a pressed look; only clicked runs mapAction.
    connect(m_mapButton, &QPushButton::pressed, this,
            [this] { m_mapButton->setIcon(Images::icon(QStringLiteral("home_dingwei_s"))); });
    connect(m_mapButton, &QPushButton::released, this,
            [this] { m_mapButton->setIcon(Images::icon(QStringLiteral("home_dingwei"))); });
    connect(m_mapButton, &QPushButton::clicked, this, [this] { mapAction(); });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(m_mapButton));
}

void BussinessViewController::initMenuView()
{
    m_menuView = new YMDropMenuView(this);
    // Closed, the menu is only its header height; resizeEvent stretches it when its panel is down.
    m_menuView->setGeometry(0, 0, width(), YMDropMenuView::kHeight);
    m_menuView->setDataSource(this);
    m_menuView->setDelegate(this);
    m_menuView->show();
    m_filters->setMenuView(m_menuView);
}

void BussinessViewController::initTableView()
{
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("商家列表"));
    m_tableView->setRowHeight(kRowHeight);
    // The table fills the space under the menu; qMax keeps its height from going negative when the
    // screen is shorter than the menu.
    m_tableView->setGeometry(0, YMDropMenuView::kHeight, width(), qMax(0, height() - YMDropMenuView::kHeight));
    m_tableView->setDataSource(this);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        // Rows beyond the current store list are ignored.
        if (indexPath.row < storeList().size())
            pushStoreDetail(Json::object(storeList().at(indexPath.row)));
    });
    // Pull-down refreshes the whole list; the footer loads the next page.
    m_tableView->setRefreshHeader(KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); }));
    m_tableView->setRefreshFooter(KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); }));
    m_stores->setTableView(m_tableView);
    m_tableView->show();
    m_tableView->reloadData();
    m_menuView->raise(); // its panel drops over the list
}

void BussinessViewController::resizeEvent(QResizeEvent* event)
{
    TabRootViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(0, YMDropMenuView::kHeight, width(), qMax(0, height() - YMDropMenuView::kHeight));
    if (m_menuView) {
        // A menu taller than its header has its panel dropped, so it keeps covering the whole
        // screen; otherwise it stays header-high.
        const bool open = m_menuView->height() > YMDropMenuView::kHeight;
        m_menuView->setGeometry(0, 0, width(), open ? height() : YMDropMenuView::kHeight);
    }
}

void BussinessViewController::initData()
{
    // Without an app delegate the city and location fields keep their previous values.
    if (AppDelegate* app = AppDelegate::shared()) {
        m_currentCity = app->currentCity();
        m_currentCityId = app->currentCityID();
        m_currentAreaId = app->currentAreaId();
        m_currentLatitude = app->currentLatitude();
        m_currentLongitude = app->currentLongitude();
        // Distances mean something only in the city the user is in.
        m_showDistance = !m_currentCity.isEmpty() && m_currentCity == app->locationCity();
    }
    // Every initData clears a nearby-distance filter, so refresh and city change come back to no
    // distance.
    m_distance = 0;
    // Null strings become empty ones, so storeListParameters holds empty rather than null texts.
    if (m_cateId.isNull())
        m_cateId = QStringLiteral("");
    if (m_topId.isNull())
        m_topId = QStringLiteral("");
    if (m_sort.isNull())
        m_sort = QStringLiteral("");
    if (m_currentAreaId.isNull())
        m_currentAreaId = QStringLiteral("");
    // The street goes with the district: both come back to the whole city,
    // and the district panel shows no streets of the district left.
    m_currentRegionId = QStringLiteral("");
    m_menuView->clearSelection(YMDropMenuView::DistrictColumn);
    m_menuView->reloadCenterTableView1();
    m_menuView->reloadCenterTableView2();
    // A category name, when one is set, becomes the menu's category title.
    if (!m_cateName.isEmpty())
        m_menuView->setItemName(m_cateName);
    // The tab itself has no district name from the home page: the one picked
    // in the city picker goes with the id it sends.
    QString area = m_currentArea;
    if (area.isEmpty() && !m_currentAreaId.isEmpty() && AppDelegate::shared())
        area = AppDelegate::shared()->currentArea();
    // An empty name or the whole-city text both show the whole-city title; any other name shows as
    // is.
    m_menuView->setAreaName(area.isEmpty() || area == kWholeCity ? kWholeCity : area);
}

// --- appearance -------------------------------------------------------------

void BussinessViewController::viewWillAppear(bool animated)
{
    // Set on each appearance, not once, so colours changed while another screen was on top are put
    // back.
    if (NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(Qt::white);
        nav->navigationBar()->setTintColor(Brand::color());
        nav->navigationBar()->setTitleTextColor(Qt::black);
    }
    TabRootViewController::viewWillAppear(animated);
}

void BussinessViewController::viewWillDisappear(bool animated)
{
    TabRootViewController::viewWillDisappear(animated);
    // A fix that comes after the screen has gone opens nothing.
    if (m_locationService && m_locationService->isRunning()) {
        // Stops a location request started by mapAction and removes its loading cue.
        m_locationService->stopUserLocationService();
        hideLoading();
    }
}

// --- paging -----------------------------------------------------------------

void BussinessViewController::requestFirstPage()
{
    m_stores->reset();
    // Another filter or city is another list: it is read from its top.
    m_tableView->scrollToTop();
    // The menu's titles are the new filter's already: the cue stays until
    // the list under them is theirs (or the filter goes back).
    showLoading();
    // No completion: a filter change does not reload the filter lists.
    requestStoreList({});
}

void BussinessViewController::refreshData()
{
    // reset returns a serial for the new list; if another reset (a pick or city change) comes
    // during kLoadDelay, the serials differ and this refresh is dropped.
    const quint64 list = m_stores->reset();
    Scheduler::instance().after(kLoadDelay, this, [this, list] {
        if (list != m_stores->serial())
            return;
        // Re-reads city and location, which also clears the street, district selection and
        // distance.
        initData();
        // Lists that failed to load get another chance.
        requestStoreList([this] {
            // Only filter lists that are not ready are loaded again.
            if (!m_filters->isReady())
                m_filters->load();
        });
    });
}

void BussinessViewController::loadMoreData()
{
    const int page = m_stores->beginNextPage();
    // Page 0 means there is no page to ask for, so nothing is scheduled.
    if (page == 0)
        return;
    // A reset during the delay changes the serial, and the page for the old list is not requested.
    const quint64 list = m_stores->serial();
    Scheduler::instance().after(kLoadDelay, this, [this, page, list] {
        if (list == m_stores->serial())
            m_stores->requestPage(page);
    });
}

void BussinessViewController::changeCity()
{
    // The home page's district name belongs to the old city, and so do
    // its districts.
    m_currentArea.clear();
    initData();
    // The filters move to the new city and drop its old districts; they are loaded again after the
    // first page shows.
    m_filters->setCity(m_currentCity);
    m_filters->forgetAreas();
    m_stores->reset();
    m_tableView->scrollToTop();
    requestStoreList([this] { m_filters->load(); });
}

QVariantMap BussinessViewController::storeListParameters(int page) const
{
    // page 1 gives "p" = "1"; "recommended" and "store_id" are always empty, and "distance" is the
    // only integer.
    return QVariantMap{
        {QStringLiteral("lng"), m_currentLongitude},
        {QStringLiteral("lat"), m_currentLatitude},
        {QStringLiteral("top_id"), m_topId},
        {QStringLiteral("cate_id"), m_cateId},
        {QStringLiteral("sort"), m_sort},
        {QStringLiteral("city_id"), m_currentCityId},
        {QStringLiteral("area_id"), m_currentAreaId},
        {QStringLiteral("region_ids"), m_currentRegionId},
        {QStringLiteral("distance"), m_distance},
        {QStringLiteral("recommended"), QStringLiteral("")},
        {QStringLiteral("store_id"), QStringLiteral("")},
        {QStringLiteral("p"), QString::number(page)},
        {QStringLiteral("psize"), QString::number(kPageSize)},
    };
}

BussinessViewController::ListQuery BussinessViewController::currentQuery() const
{
    // Holds everything firstPageFailed needs to put back: the filter fields, city and position,
    // and each menu column's title, row and item.
    ListQuery query;
    query.topId = m_topId;
    query.cateId = m_cateId;
    query.sort = m_sort;
    query.city = m_currentCity;
    query.cityId = m_currentCityId;
    query.areaId = m_currentAreaId;
    query.regionId = m_currentRegionId;
    query.latitude = m_currentLatitude;
    query.longitude = m_currentLongitude;
    query.distance = m_distance;
    query.showDistance = m_showDistance;
    for (int column = 0; column < YMDropMenuView::ColumnCount; ++column) {
        query.titles[size_t(column)] = m_menuView->title(column);
        query.rows[size_t(column)] = m_menuView->currSelectRow(column);
        query.items[size_t(column)] = m_menuView->currSelectItem(column);
    }
    return query;
}

void BussinessViewController::requestStoreList(std::function<void()> completion)
{
    // Set before the request so keepTitleOfList reads this request's titles while it runs.
    m_asked = currentQuery();
    m_stores->requestFirstPage(
        storeListParameters(1),
        [this, asked = m_asked, completion = std::move(completion)] {
            listShown(asked);
            if (completion)
                completion();
        },
        [this] { firstPageFailed(); });
}

void BussinessViewController::listShown(const ListQuery& query)
{
    hideLoading();
    // The shown query becomes what a later failure goes back to.
    m_shown = query;
    // The district lists are the shown city's.
    if (m_filters->city() != query.city) {
        m_filters->setCity(query.city);
        m_filters->forgetAreas();
    }
}

void BussinessViewController::firstPageFailed()
{
    hideLoading();
    // Before any list there is nothing to go back to: a pull-down asks again.
    if (!m_shown)
        return;
    const ListQuery& shown = *m_shown;
    // Restoring the fields makes later pages and refreshes ask for the shown list again.
    m_topId = shown.topId;
    m_cateId = shown.cateId;
    m_sort = shown.sort;
    m_currentCity = shown.city;
    m_currentCityId = shown.cityId;
    m_currentAreaId = shown.areaId;
    m_currentRegionId = shown.regionId;
    m_currentLatitude = shown.latitude;
    m_currentLongitude = shown.longitude;
    m_distance = shown.distance;
    m_showDistance = shown.showDistance;
    for (int column = 0; column < YMDropMenuView::ColumnCount; ++column) {
        const size_t c = size_t(column);
        m_menuView->setColumnTitle(column, shown.titles[c]);
        if (column == YMDropMenuView::SortColumn) {
            // The sort column has one list: its row comes back with no item.
            m_menuView->setSelection(column, shown.rows[c], -1);
            continue;
        }
        // A first-list row only opens its second list: it stays open, with
        // the shown list's pick ticked when it is that row's.
        const int row = m_menuView->currSelectRow(column);
        // E.g. district row 3 open and the shown list from row 3 item 2: row 3 stays open with
        // item 2 ticked; shown from row 5, row 3 stays open with nothing ticked.
        m_menuView->setSelection(column, row, row == shown.rows[c] ? shown.items[c] : -1);
    }
    // The districts are those of the city shown again.
    if (m_filters->city() != shown.city) {
        m_filters->setCity(shown.city);
        m_filters->forgetAreas();
        // Districts of the restored city are loaded again.
        m_filters->load();
    }
    // Later keepTitleOfList calls now restore the shown list's titles.
    m_asked = shown;
}

// --- menu -------------------------------------------------------------------

int BussinessViewController::dropMenuViewNumberWithIndexPath(YMDropMenuView*, const std::optional<YMIndexPath>& path)
{
    return m_filters->numberOfRows(path);
}

QString BussinessViewController::dropMenuViewTitleWithIndexPath(YMDropMenuView*, const YMIndexPath& path)
{
    return m_filters->title(path);
}

void BussinessViewController::dropMenuViewDidSelectWithIndexPath(YMDropMenuView* menu, const YMIndexPath& path)
{
    const int row = path.row;
    const int item = path.item;
    const QList<CategoryRecord>& items = m_filters->itemList();
    const QList<AreaRecord>& areas = m_filters->areaList();
    if (path.column == YMDropMenuView::CategoryColumn) {
        if (row < 0 || row >= items.size())
            return;
        // item < 0 is a tap on a first-level row. Row 0 closes the menu, clears sub-categories and
        // asks for all categories with ids "0".
        if (item < 0 && row == 0) {
            menu->bgAction();
            m_filters->clearSubCategories();
            m_topId = QStringLiteral("0");
            m_cateId = QStringLiteral("0");
            requestFirstPage();
        } else if (item < 0) {
            keepTitleOfList(YMDropMenuView::CategoryColumn);
            m_filters->requestSubCategories(items.at(row).cateId);
        } else if (item < m_filters->subItemList().size()) {
            m_topId = items.at(row).cateId;
            m_cateId = m_filters->subItemList().at(item).cateId;
            requestFirstPage();
        }
        return;
    }
    if (path.column == YMDropMenuView::DistrictColumn) {
        if (row < 0 || row >= areas.size())
            return;
        const AreaRecord& area = areas.at(row);
        // The nearby group is the row whose regionId reads as 0.
        const bool nearby = Json::integer(QJsonValue(area.regionId)) == 0;
        // A first-level tap on any row but the whole-city one only opens its second list.
        if (item < 0 && !sameId(area.regionId, m_currentCityId)) {
            // A district or the nearby group only opens its second list; the
            // list changes with a pick there.
            keepTitleOfList(YMDropMenuView::DistrictColumn);
            return;
        }
        // The whole-city row clears district, street and distance and closes the menu.
        if (item < 0) {
            menu->bgAction();
            m_currentAreaId = QStringLiteral("");
            m_currentRegionId = QStringLiteral("");
            m_distance = 0;
            requestFirstPage();
            return;
        }
        // Second-level items beyond the row's block are ignored.
        if (item >= area.block.size())
            return;
        if (nearby) {
            // A nearby item's regionId is taken as the distance, e.g. "1000" sets m_distance to
            // 1000, with district and street cleared.
            m_distance = int(Json::integer(QJsonValue(area.block.at(item).regionId)));
            m_currentAreaId = QStringLiteral("");
            m_currentRegionId = QStringLiteral("");
        } else {
            // A district item sends the district as area_id and the street as region_ids, with no
            // distance.
            m_distance = 0;
            m_currentAreaId = area.regionId;
            m_currentRegionId = area.block.at(item).regionId;
        }
        requestFirstPage();
        return;
    }
    const QList<SortRecord>& sorts = m_filters->sortList();
    // Sort rows outside the sort list are ignored.
    if (path.column == YMDropMenuView::SortColumn && row >= 0 && row < sorts.size()) {
        m_sort = sorts.at(row).sortId;
        requestFirstPage();
    }
}

void BussinessViewController::keepTitleOfList(int column)
{
    // The menu has put the picked row's name on the column; until a pick
    // changes the list, the column names what the list shows.
    m_menuView->setColumnTitle(column, m_asked.titles[size_t(column)]);
}

// --- table ------------------------------------------------------------------

int BussinessViewController::numberOfRows(TableView*, int)
{
    return int(storeList().size());
}

QWidget* BussinessViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // The cast relies on every cell under kStoreCell being a CollectionCell, which holds since
    // only this method makes them.
    auto* cell = static_cast<CollectionCell*>(table->dequeueReusableCell(kStoreCell));
    if (!cell) {
        cell = new CollectionCell;
        cell->setReuseIdentifier(kStoreCell);
    }
    const QJsonObject store = Json::object(storeList().at(indexPath.row));
    cell->setData(store.toVariantMap(), CollectionCell::StoreRecord);
    // As the home list shows it: an unreadable discount is none.
    cell->setDiscountText(HomePageCell::discountText(store.value(QStringLiteral("store_disvalue")).toVariant()));
    // Distances appear only when the listed city is the one the user is located in.
    cell->setDistanceWithBOOL(m_showDistance);
    return cell;
}

int BussinessViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}

// --- screens ----------------------------------------------------------------

void BussinessViewController::pushStoreDetail(const QJsonObject& store)
{
    NavigationController* nav = navigationController();
    // Without a navigation controller a tap opens nothing.
    if (!nav)
        return;
    auto* detail = new StoreDetailViewController;
    detail->setStoreId(Json::text(store.value(QStringLiteral("store_id"))));
    detail->setStoreName(Json::text(store.value(QStringLiteral("store_name"))));
    detail->setLatitude(m_currentLatitude);
    detail->setLongitude(m_currentLongitude);
    nav->pushViewController(detail, true);
}

void BussinessViewController::openSearch()
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* search = new SearchViewController;
    AppDelegate* app = AppDelegate::shared();
    // The app delegate's city id is preferred; this screen's is used only without one.
    search->setCurrentCityId(app ? app->currentCityID() : m_currentCityId);
    nav->pushViewController(search, true);
}

void BussinessViewController::mapAction()
{
    // The map opens once the fix is in, centred on it. Where the desktop
    // cannot tell, the fix is the position the list was measured from.
    if (m_locationService) {
        // An earlier request is stopped and its service deleted later, so a new tap replaces it.
        m_locationService->stopUserLocationService();
        m_locationService->deleteLater();
    }
    bool latOk = false;
    bool lngOk = false;
    // The list's own position is the fallback when both coordinates parse; otherwise the default
    // coordinates are.
    const LocationService::Coordinate browsed{m_currentLatitude.toDouble(&latOk), m_currentLongitude.toDouble(&lngOk)};
    m_locationService = makeDeviceLocationService(
        this, latOk && lngOk ? browsed : LocationService::Coordinate{kDefaultLatitude, kDefaultLongitude});
    m_locationService->setDidUpdateLocation([this](LocationService::Coordinate fix) {
        // The device fallback is no fix: it says nothing of where the member
        // or the listed stores are.
        const bool located = !m_locationService->isFallback();
        // Only a real fix overwrites the coordinates, which later list requests also send; "%f"
        // keeps six decimals.
        if (located) {
            m_currentLatitude = QString::asprintf("%f", fix.latitude);
            m_currentLongitude = QString::asprintf("%f", fix.longitude);
        }
        // Stopped after the first update, so one tap opens one map.
        m_locationService->stopUserLocationService();
        hideLoading();
        pushMap(located);
    });
    // The fix may take a moment.
    showLoading();
    m_locationService->startUserLocationService();
}

void BussinessViewController::pushMap(bool located)
{
    NavigationController* nav = navigationController();
    // The map opens only while this screen is on top; a fix after another screen was pushed opens
    // nothing.
    if (!nav || nav->topViewController() != this)
        return;
    auto* map = new BaiduMapViewController;
    if (located) {
        map->setLatitude(m_currentLatitude);
        map->setLongitude(m_currentLongitude);
    }
    // Located, the map centres on the user; otherwise it centres on the stores around the city's
    // centre.
    map->setIsPitchSelf(located);
    if (!located) {
        QString latitude;
        QString longitude;
        // Every city is checked and the last match with a centre wins; with none, empty
        // coordinates are passed.
        for (const ZQCityGroup& group : CityData::groups()) {
            for (const ZQCity& city : group.arrayCitys) {
                if (city.hasCentre && (city.cityID == m_currentCityId || city.cityName == m_currentCity)) {
                    latitude = QString::number(city.latitude, 'f', 6);
                    longitude = QString::number(city.longitude, 'f', 6);
                }
            }
        }
        map->setCentreOnStores(latitude, longitude);
    }
    // The map gets the stores currently listed.
    map->setStoreArray(storeList());
    nav->pushViewController(map, true);
}
