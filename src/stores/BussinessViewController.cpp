#include "stores/BussinessViewController.h"

#include "common/lists/CollectionCell.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/AppDelegate.h"
#include "core/helpers/DeviceLocation.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Trace.h"
#include "platform/table/TableView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/map/BaiduMapViewController.h"
#include "stores/search/SearchViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kStoreListPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_list");
const QString kCategoryPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_cat");
const QString kAreaPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_area_near");
const QString kChangeCity = QStringLiteral("changeCity");
const QString kWholeCity = QStringLiteral("全城");
const QString kStoreCell = QStringLiteral("CollectionCell");
const QString kPage = QStringLiteral("p");

constexpr int kSearchBoxHeight = 32;

bool statusIsOk(const NetReply& reply)
{
    return Json::integer(Json::at(reply, "status")) == 1;
}

// Ids are compared by their integer value, as the server sends them either way.
bool sameId(const QString& a, const QString& b)
{
    return Json::integer(QJsonValue(a)) == Json::integer(QJsonValue(b));
}

} // namespace

BussinessViewController::BussinessViewController(QWidget* parent) : TabRootViewController(parent) {}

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
    initMenuView();
    initTableView();
    initData();
    NotificationCenter::defaultCenter().addObserver(this, kChangeCity, [this](const QVariant&) { changeCity(); });
    // The filter lists follow the first page.
    resetPaging();
    requestStoreList(1, [this] { requestFilterLists(); });
}

void BussinessViewController::initNavigationBar()
{
    m_searchBox = new HomeBarControl;
    m_searchBox->setAccessibleName(QStringLiteral("搜索商家"));
    m_searchBox->setFocusPolicy(Qt::NoFocus);
    const int screenWidth = width() > 0 ? width() : Window::kWidth;
    m_searchBox->setFixedSize(screenWidth - 100, kSearchBoxHeight);
    m_searchBox->setBoxColor(Qt::white);
    m_searchBox->setBoxBorder(QColor(218, 218, 218), 0.5, 7);
    const QPixmap glass = Images::named(QStringLiteral("home_sou"));
    auto* icon = new QLabel(m_searchBox);
    icon->setPixmap(glass);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(10, (kSearchBoxHeight - glass.deviceIndependentSize().toSize().height()) / 2,
                      glass.deviceIndependentSize().toSize().width(), glass.deviceIndependentSize().toSize().height());
    QLabel* hint = makeLabel(m_searchBox, 13, QColor(156, 156, 156));
    hint->setText(QStringLiteral("搜索商家"));
    // The bar styles its title view's texts; this one keeps its grey.
    hint->setStyleSheet(QStringLiteral("color: rgb(156,156,156);"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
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
    m_mapButton->setFixedSize(pin.deviceIndependentSize().toSize().width() + 10, 44);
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
    m_menuView->setGeometry(0, 0, width(), YMDropMenuView::kHeight);
    m_menuView->setDataSource(this);
    m_menuView->setDelegate(this);
    m_menuView->show();
}

void BussinessViewController::initTableView()
{
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("商家列表"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setGeometry(0, YMDropMenuView::kHeight, width(), qMax(0, height() - YMDropMenuView::kHeight));
    m_tableView->setDataSource(this);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        if (indexPath.row < m_storeList.size())
            pushStoreDetail(Json::object(m_storeList.at(indexPath.row)));
    });
    m_tableView->setRefreshHeader(KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); }));
    m_tableView->setRefreshFooter(KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); }));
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
        const bool open = m_menuView->height() > YMDropMenuView::kHeight;
        m_menuView->setGeometry(0, 0, width(), open ? height() : YMDropMenuView::kHeight);
    }
}

void BussinessViewController::initData()
{
    if (AppDelegate* app = AppDelegate::shared()) {
        m_currentCity = app->currentCity();
        m_currentCityId = app->currentCityID();
        m_currentAreaId = app->currentAreaId();
        m_currentLatitude = app->currentLatitude();
        m_currentLongitude = app->currentLongitude();
        // Distances mean something only in the city the user is in.
        m_showDistance = !m_currentCity.isEmpty() && m_currentCity == app->locationCity();
    }
    m_currentPage = 1;
    m_distance = 0;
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
    if (!m_cateName.isEmpty())
        m_menuView->setItemName(m_cateName);
    // The tab itself has no district name from the home page: the one picked
    // in the city picker goes with the id it sends.
    QString area = m_currentArea;
    if (area.isEmpty() && !m_currentAreaId.isEmpty() && AppDelegate::shared())
        area = AppDelegate::shared()->currentArea();
    m_menuView->setAreaName(area.isEmpty() || area == kWholeCity ? kWholeCity : area);
}

// --- appearance -------------------------------------------------------------

void BussinessViewController::viewWillAppear(bool animated)
{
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
        m_locationService->stopUserLocationService();
        hideLoading();
    }
}

// --- paging -----------------------------------------------------------------

quint64 BussinessViewController::resetPaging()
{
    m_currentPage = 1;
    m_resetting = true;
    // A pull-up still out belongs to the list being replaced.
    endFooterRefreshing();
    return ++m_listSerial;
}

void BussinessViewController::requestFirstPage()
{
    resetPaging();
    // Another filter or city is another list: it is read from its top.
    m_tableView->scrollToTop();
    requestStoreList(1, {});
}

void BussinessViewController::refreshData()
{
    const quint64 list = resetPaging();
    Scheduler::instance().after(kLoadDelay, this, [this, list] {
        if (list != m_listSerial)
            return;
        initData();
        // Lists that failed to load get another chance.
        requestStoreList(1, [this] {
            if (!m_filtersReady)
                requestFilterLists();
        });
    });
}

void BussinessViewController::loadMoreData()
{
    if (m_resetting || m_loadedPage == 0) {
        endFooterRefreshing();
        return;
    }
    // The page after the ones shown: a page that failed is asked for again.
    m_currentPage = m_loadedPage + 1;
    const int page = m_currentPage;
    const quint64 list = m_listSerial;
    Scheduler::instance().after(kLoadDelay, this, [this, page, list] {
        if (list == m_listSerial)
            requestStoreList(page, {});
    });
}

void BussinessViewController::changeCity()
{
    // The home page's district name belongs to the old city.
    m_currentArea.clear();
    initData();
    m_areaList.clear();
    m_filtersReady = false;
    m_menuView->reloadCenterTableView1();
    m_menuView->reloadCenterTableView2();
    requestFirstPage();
    requestFilterLists();
}

void BussinessViewController::endHeaderRefreshing()
{
    if (m_tableView && m_tableView->refreshHeader() && m_tableView->refreshHeader()->isRefreshing())
        m_tableView->refreshHeader()->endRefreshing();
}

void BussinessViewController::endFooterRefreshing()
{
    if (m_tableView && m_tableView->refreshFooter() && m_tableView->refreshFooter()->isRefreshing())
        m_tableView->refreshFooter()->endRefreshing();
}

// --- store list -------------------------------------------------------------

QVariantMap BussinessViewController::storeListParameters(int page) const
{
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

void BussinessViewController::requestStoreList(int page, std::function<void()> completion)
{
    const quint64 list = m_listSerial;
    // Page 1 starts a list as the filter stands now; a later page continues
    // the list shown, whatever has been picked since.
    QVariantMap parameters = page == 1 ? storeListParameters(page) : m_listParameters;
    parameters.insert(kPage, QString::number(page));
    if (page == 1)
        m_titlesAsked = {m_menuView->title(YMDropMenuView::CategoryColumn), m_menuView->title(YMDropMenuView::DistrictColumn)};
    NetRequest::getInstance().getJsonWithUrl(
        kStoreListPath, parameters, this,
        [this, page, list, parameters, completion = std::move(completion)](const NetReply& reply) {
            if (!statusIsOk(reply)) {
                storePageFailed(page, list, parameters);
                return;
            }
            // Page 1 of the current list replaces it, the page after the
            // last one shown is appended; anything else has been overtaken.
            if (list != m_listSerial) {
                DTRACE(QStringLiteral("store page %1 of a replaced list dropped").arg(page));
                return;
            }
            if (page != 1 && page != m_loadedPage + 1) {
                storePageFailed(page, list, parameters);
                return;
            }
            if (page == 1) {
                m_listParameters = parameters;
                m_listParameters.remove(kPage);
            }
            applyStorePage(page, reply);
            if (completion)
                completion();
        },
        [this, page, list, parameters](const NetError&) { storePageFailed(page, list, parameters); });
}

void BussinessViewController::applyStorePage(int page, const QJsonValue& reply)
{
    m_totalPage = int(Json::integer(Json::at(reply, "page_total")));
    const QJsonArray stores = Json::array(Json::at(reply, "data"));
    if (page == 1) {
        m_storeList = stores;
        m_resetting = false;
        m_loadedPage = 1;
        m_tableView->reloadData();
    } else {
        for (const QJsonValue& store : stores)
            m_storeList.append(store);
        m_loadedPage = page;
        m_tableView->appendRows(0, int(stores.size()));
    }
    m_currentPage = page;
    endHeaderRefreshing();
    if (RefreshAutoFooter* footer = m_tableView->refreshFooter()) {
        if (m_currentPage >= m_totalPage)
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
}

void BussinessViewController::storePageFailed(int page, quint64 list, const QVariantMap& parameters)
{
    if (list != m_listSerial)
        return;
    if (page == 1)
        m_resetting = false;
    // A list belongs to one filter and city: when another one's first page
    // fails, the rows of the old one go, and no pull-up continues them.
    QVariantMap asked = parameters;
    asked.remove(kPage);
    if (page == 1 && asked != m_listParameters) {
        m_listParameters = asked;
        m_storeList = QJsonArray();
        m_loadedPage = 0;
        m_totalPage = 0;
        m_tableView->reloadData();
    }
    // Otherwise the list keeps what it shows; the next pull-up asks for the page after it.
    m_currentPage = qMax(1, m_loadedPage);
    endHeaderRefreshing();
    endFooterRefreshing();
}

// --- filter lists -----------------------------------------------------------

void BussinessViewController::requestFilterLists()
{
    auto areas = [this] {
        if (!m_areaList.isEmpty()) {
            filterListsLoaded();
            return;
        }
        requestAreas([this] { filterListsLoaded(); });
    };
    if (m_itemList.isEmpty())
        requestCategories(areas);
    else
        areas();
}

void BussinessViewController::filterListsLoaded()
{
    m_filtersReady = true;
    m_sortList = MerchantFilters::sortOrders();
    m_menuView->reloadLeftTableView1();
    m_menuView->reloadCenterTableView1();
    m_menuView->reloadRightTableView1();
}

void BussinessViewController::requestCategories(std::function<void()> completion)
{
    NetRequest::getInstance().getJsonWithUrl(
        kCategoryPath, QVariantMap{{QStringLiteral("cate_id"), QStringLiteral("0")}}, this,
        [this, completion = std::move(completion)](const NetReply& reply) {
            if (!statusIsOk(reply))
                return;
            m_itemList = MerchantFilters::categories(Json::at(reply, "data"));
            m_itemList.prepend(MerchantFilters::allCategories());
            if (completion)
                completion();
        });
}

void BussinessViewController::requestSubCategories(const QString& parentId)
{
    // Nothing of the parent before is shown or picked while these come.
    m_subItemParent = parentId;
    m_subItemList.clear();
    m_menuView->reloadLeftTableView2();
    NetRequest::getInstance().getJsonWithUrl(
        kCategoryPath, QVariantMap{{QStringLiteral("cate_id"), parentId}}, this, [this, parentId](const NetReply& reply) {
            // Only the row picked last fills the second list.
            if (!statusIsOk(reply) || parentId != m_subItemParent)
                return;
            m_subItemList = MerchantFilters::categories(Json::at(reply, "data"));
            m_menuView->reloadLeftTableView2();
        });
}

void BussinessViewController::requestAreas(std::function<void()> completion)
{
    const quint64 serial = ++m_areaSerial;
    NetRequest::getInstance().getJsonWithUrl(
        kAreaPath, QVariantMap{{QStringLiteral("city"), m_currentCity}}, this,
        [this, serial, completion = std::move(completion)](const NetReply& reply) {
            // A list for a city left since is not this city's.
            if (!statusIsOk(reply) || serial != m_areaSerial)
                return;
            m_areaList = MerchantFilters::areas(Json::at(reply, "data"));
            if (completion)
                completion();
        });
}

// --- menu -------------------------------------------------------------------

int BussinessViewController::dropMenuViewNumberWithIndexPath(YMDropMenuView*, const std::optional<YMIndexPath>& path)
{
    if (!path)
        return 0;
    const int row = path->row;
    switch (path->column) {
    case YMDropMenuView::CategoryColumn:
        return row < 0 ? int(m_itemList.size()) : int(m_subItemList.size());
    case YMDropMenuView::DistrictColumn:
        if (row < 0)
            return int(m_areaList.size());
        return row < m_areaList.size() ? int(m_areaList.at(row).block.size()) : 0;
    case YMDropMenuView::SortColumn:
        return row < 0 ? int(m_sortList.size()) : 0;
    default:
        return 0;
    }
}

QString BussinessViewController::dropMenuViewTitleWithIndexPath(YMDropMenuView*, const YMIndexPath& path)
{
    const int row = path.row;
    const int item = path.item;
    switch (path.column) {
    case YMDropMenuView::CategoryColumn:
        if (item < 0)
            return row >= 0 && row < m_itemList.size() ? m_itemList.at(row).cateName : QString();
        return item < m_subItemList.size() ? m_subItemList.at(item).cateName : QString();
    case YMDropMenuView::DistrictColumn:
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

void BussinessViewController::dropMenuViewDidSelectWithIndexPath(YMDropMenuView* menu, const YMIndexPath& path)
{
    const int row = path.row;
    const int item = path.item;
    if (path.column == YMDropMenuView::CategoryColumn) {
        if (row < 0 || row >= m_itemList.size())
            return;
        if (item < 0 && row == 0) {
            menu->bgAction();
            m_subItemList.clear();
            m_subItemParent.clear();
            menu->reloadLeftTableView2();
            m_topId = QStringLiteral("0");
            m_cateId = QStringLiteral("0");
            requestFirstPage();
        } else if (item < 0) {
            keepTitleOfList(YMDropMenuView::CategoryColumn);
            requestSubCategories(m_itemList.at(row).cateId);
        } else if (item < m_subItemList.size()) {
            m_topId = m_itemList.at(row).cateId;
            m_cateId = m_subItemList.at(item).cateId;
            requestFirstPage();
        }
        return;
    }
    if (path.column == YMDropMenuView::DistrictColumn) {
        if (row < 0 || row >= m_areaList.size())
            return;
        const AreaRecord& area = m_areaList.at(row);
        const bool nearby = Json::integer(QJsonValue(area.regionId)) == 0;
        if (item < 0 && !sameId(area.regionId, m_currentCityId)) {
            // A district or the nearby group only opens its second list; the
            // list changes with a pick there.
            keepTitleOfList(YMDropMenuView::DistrictColumn);
            return;
        }
        if (item < 0) {
            menu->bgAction();
            m_currentAreaId = QStringLiteral("");
            m_currentRegionId = QStringLiteral("");
            m_distance = 0;
            requestFirstPage();
            return;
        }
        if (item >= area.block.size())
            return;
        if (nearby) {
            m_distance = int(Json::integer(QJsonValue(area.block.at(item).regionId)));
            m_currentAreaId = QStringLiteral("");
            m_currentRegionId = QStringLiteral("");
        } else {
            m_distance = 0;
            m_currentAreaId = area.regionId;
            m_currentRegionId = area.block.at(item).regionId;
        }
        requestFirstPage();
        return;
    }
    if (path.column == YMDropMenuView::SortColumn && row >= 0 && row < m_sortList.size()) {
        m_sort = m_sortList.at(row).sortId;
        requestFirstPage();
    }
}

void BussinessViewController::keepTitleOfList(int column)
{
    // The menu has put the picked row's name on the column; until a pick
    // changes the list, the column names what the list shows.
    if (column == YMDropMenuView::CategoryColumn)
        m_menuView->setItemName(m_titlesAsked.first);
    else
        m_menuView->setAreaName(m_titlesAsked.second);
}

// --- table ------------------------------------------------------------------

int BussinessViewController::numberOfRows(TableView*, int)
{
    return int(m_storeList.size());
}

QWidget* BussinessViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<CollectionCell*>(table->dequeueReusableCell(kStoreCell));
    if (!cell) {
        cell = new CollectionCell;
        cell->setReuseIdentifier(kStoreCell);
    }
    cell->setData(Json::object(m_storeList.at(indexPath.row)).toVariantMap(), CollectionCell::StoreRecord);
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
    search->setCurrentCityId(app ? app->currentCityID() : m_currentCityId);
    nav->pushViewController(search, true);
}

void BussinessViewController::mapAction()
{
    // The map opens once the fix is in, centred on it. Where the desktop
    // cannot tell, the fix is the position the list was measured from.
    if (m_locationService) {
        m_locationService->stopUserLocationService();
        m_locationService->deleteLater();
    }
    bool latOk = false;
    bool lngOk = false;
    const LocationService::Coordinate browsed{m_currentLatitude.toDouble(&latOk), m_currentLongitude.toDouble(&lngOk)};
    m_locationService = makeDeviceLocationService(
        this, latOk && lngOk ? browsed : LocationService::Coordinate{kDefaultLatitude, kDefaultLongitude});
    m_locationService->setDidUpdateLocation([this](LocationService::Coordinate fix) {
        m_currentLatitude = QString::asprintf("%f", fix.latitude);
        m_currentLongitude = QString::asprintf("%f", fix.longitude);
        m_locationService->stopUserLocationService();
        hideLoading();
        pushMap();
    });
    // The fix may take a moment.
    showLoading();
    m_locationService->startUserLocationService();
}

void BussinessViewController::pushMap()
{
    NavigationController* nav = navigationController();
    if (!nav || nav->topViewController() != this)
        return;
    auto* map = new BaiduMapViewController;
    map->setLatitude(m_currentLatitude);
    map->setLongitude(m_currentLongitude);
    map->setIsPitchSelf(true);
    map->setStoreArray(m_storeList);
    nav->pushViewController(map, true);
}
