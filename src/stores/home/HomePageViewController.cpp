/*
 * Runs the home tab. It owns the custom bar, the store table fed by HomeTableSource, a city
 * handler and a retry helper, and it keeps the current city, its position and the store pages
 * loaded so far. Loading is a chain: first the headlines, then page 1 of the stores, and on the
 * first load the hot cities. Each reload is stamped with the serial that resetPaging returns, and
 * any reply or delayed call carrying an older stamp is dropped, so only the latest list changes
 * the table. m_loadedPage is the last page shown, m_currentPage the page asked for, and
 * m_resetting stays true while a replacing page 1 is still due.
 */
#include "stores/home/HomePageViewController.h"

#include "common/controls/showError.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/AppDelegate.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/ShopRetry.h"
#include "core/shell/Brand.h"
#include "core/web/ExplainWebViewController.h"
#include "platform/Scheduler.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "platform/camera/QRCaptureSession.h"
#include "platform/overlay/AlertView.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomeCityHandler.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageHeaderView.h"
#include "stores/home/HomeTableSource.h"
#include "stores/home/HomeViewsCommon.h"
#include "stores/qrcode/QRCodeViewController.h"
#include "stores/search/SearchViewController.h"

namespace {

// The headline reply fills the headline and recommend arrays. The store page reply brings the
// banners, categories and stores.
const QString kHeadlinePath = QStringLiteral("plugins/appapi/index.php?app=home&act=advertIndex12");
const QString kStorePagePath = QStringLiteral("plugins/appapi/index.php?app=home");

// initData reads all four keys and trusts them only as a full set.
const QString kLastCity = QStringLiteral("lastCity");
const QString kLastCityID = QStringLiteral("lastCityID");
const QString kLastLatitude = QStringLiteral("lastLatitude");
const QString kLastLongitude = QStringLiteral("lastLongitude");

// The custom bar's height: 20 points above its 44-point controls row.
const int kBarHeight = 64;

// Both kinds of request accept a reply only when its top-level status is 1; anything else takes
// the failure path.
bool statusIsOk(const NetReply& reply)
{
    return Json::integer(Json::at(reply, "status")) == 1;
}

} // namespace

HomePageViewController::HomePageViewController(QWidget* parent)
    : TabRootViewController(parent), m_cityHandler(new HomeCityHandler(this)),
      m_tableSource(std::make_unique<HomeTableSource>(this))
{
}

HomePageViewController::~HomePageViewController()
{
    // The table asks its data source while it goes; it must not find a half-gone screen.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

showError* HomePageViewController::notOpenedNotice() const
{
    // A notice that has been removed counts as none, so getError can show a fresh one and
    // resizeEvent leaves it alone.
    return m_notOpenedNotice && !m_notOpenedNotice->isRemoved() ? m_notOpenedNotice.data() : nullptr;
}

// --- loading ----------------------------------------------------------------

void HomePageViewController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    // The home draws a bar of its own: the shared one goes before it lays
    // out a title nobody sees (in a bold face the start has no other use for).
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    setTitle(QStringLiteral("首页"));
    // Order matters: initData sets the city the bar shows and the request parameters use, and the
    // bar must exist before initTableView raises it above the table.
    initData();
    initNavigationBar();
    initTableView();
    // The retry helper's callback reloads from scratch; shopUnanswered is what reports to it.
    m_shopRetry = new ShopRetry(this, [this] { loadAgain(); });
    // Hot cities only once the headlines and the first store page are in.
    requestHomeHeadlineWithComplition([this] {
        // Hot cities are fetched only by this first chain; later, loadAgain fetches them only
        // while none are held.
        requestHomepageDataWithComplition(1, [this] { requestHotCityWithComplition({}); });
    });
    // The position (and its plugin) is sought once the first screen is drawn
    // and its requests are out.
    Window* window = Window::keyWindow();
    // Without a key window there is no first paint to wait for, so the location service starts at
    // once.
    if (!window) {
        m_cityHandler->initLocationService();
        return;
    }
    // The QPointer lets the delayed call do nothing if the screen is gone by the time it runs.
    window->afterFirstPaint([home = QPointer<HomePageViewController>(this)] {
        if (home)
            home->m_cityHandler->initLocationService();
    }, Window::kStartSettleSeconds);
}

void HomePageViewController::initData()
{
    const UserDefaults& defaults = UserDefaults::standard();
    m_currentCity = defaults.stringForKey(kLastCity);
    m_currentCityID = defaults.stringForKey(kLastCityID);
    m_currentLatitude = defaults.stringForKey(kLastLatitude);
    m_currentLongitude = defaults.stringForKey(kLastLongitude);
    // The area ID always starts empty and is not read from the saved values.
    m_currentAreaId = QStringLiteral("");

    // The four are saved together; a partial set (or one without the city's
    // name, which the bar shows) is not trusted.
    if (m_currentCity.isEmpty() || m_currentCityID.isEmpty() || m_currentLatitude.isEmpty()
        || m_currentLongitude.isEmpty()) {
        // The fallback city with its own ID and coordinates; all four are replaced together so
        // they stay consistent.
        m_currentCity = QStringLiteral("深圳市");
        m_currentCityID = QStringLiteral("2765");
        m_currentLongitude = QStringLiteral("114.027127");
        m_currentLatitude = QStringLiteral("22.532482");
    }

    // The app-wide copies are what other code reads, for example the cell's address shortening and
    // openSearch.
    if (AppDelegate* app = AppDelegate::shared()) {
        app->setCurrentCity(m_currentCity);
        app->setCurrentCityID(m_currentCityID);
        app->setCurrentAreaId(m_currentAreaId);
        app->setCurrentLongitude(m_currentLongitude);
        app->setCurrentLatitude(m_currentLatitude);
    }

    m_storeArray = QJsonArray();
    // A loaded page of 0 makes loadMoreData wait and lets loadAgain run.
    m_loadedPage = 0;
    // Sets the first serial and m_resetting, so the first page-1 reply is taken as a replacement.
    resetPaging();
}

void HomePageViewController::initNavigationBar()
{
    m_navigationBar = new HomeNavigationBar(this);
    m_navigationBar->setGeometry(0, 0, width(), kBarHeight);
    m_navigationBar->setCityName(m_currentCity);
    // Taps go through this controller, so the city handler, search and scanner see its current
    // state.
    m_navigationBar->setCityBolck([this] { openCityPicker(); });
    m_navigationBar->setSearchBlock([this] { openSearch(); });
    m_navigationBar->setScanBlock([this] { openScanner(); });
    m_navigationBar->show(); // the view may already be on screen
}

void HomePageViewController::initTableView()
{
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("首页"));
    // The gaps between the blocks show the table's own grey.
    QPalette pal = m_tableView->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    m_tableView->setPalette(pal);
    // The table fills the whole view and the bar overlaps its top, which is why
    // scrollViewDidScroll adds the top inset.
    m_tableView->setGeometry(rect());
    m_tableView->show();

    // The header's own constructor sizes it to half the screen width.
    m_headerView = new HomePageHeaderView; // sized to its class height
    m_tableView->setTableHeaderView(m_headerView);

    // The source reads this controller's arrays; the destructor detaches it again.
    m_tableView->setDataSource(m_tableSource.get());
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        // Only store rows open a detail, and only for a row index inside the stores held.
        if (indexPath.section == StoreSection && indexPath.row < m_storeArray.size())
            pushStoreDetail(HomeViews::entryAt(m_storeArray, indexPath.row));
    });
    m_tableView->setDidScroll([this] { scrollViewDidScroll(); });
    // Pulling down replaces the list; pulling up asks for the next page.
    m_tableView->setRefreshHeader(KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); }));
    m_tableView->setRefreshFooter(KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] { loadMoreData(); }));
    m_tableView->reloadData();

    // The table was added after the bar and would cover it without this.
    m_navigationBar->raise();
}

void HomePageViewController::resizeEvent(QResizeEvent* event)
{
    TabRootViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
    if (m_navigationBar)
        m_navigationBar->setGeometry(0, 0, width(), kBarHeight);
    // A removed notice is skipped, because notOpenedNotice returns null for it.
    if (showError* notice = notOpenedNotice())
        notice->setGeometry(rect());
}

// --- appearance -------------------------------------------------------------

void HomePageViewController::viewWillAppear(bool animated)
{
    TabRootViewController::viewWillAppear(animated);
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // For the screens pushed from here.
    nav->navigationBar()->setBarTintColor(Qt::white);
    nav->navigationBar()->setTintColor(Brand::color());
    nav->navigationBar()->setTitleTextColor(Qt::black);
    // Hidden again on return, because viewWillDisappear may have shown it for a pushed screen.
    if (!nav->isNavigationBarHidden())
        nav->setNavigationBarHidden(true, animated);
}

void HomePageViewController::viewDidAppear(bool animated)
{
    TabRootViewController::viewDidAppear(animated);
    m_cityHandler->homeDidAppear();
}

void HomePageViewController::viewWillDisappear(bool animated)
{
    TabRootViewController::viewWillDisappear(animated);
    // The shared bar comes back only when stackDepth() reports two or more.
    if (stackDepth() >= 2)
        navigationController()->setNavigationBarHidden(false, animated);
}

// --- paging -----------------------------------------------------------------

quint64 HomePageViewController::resetPaging()
{
    m_currentPage = 1;
    m_resetting = true;
    // A pull-up still out belongs to the list being replaced.
    endFooterRefreshing();
    // Each call returns a new serial; every callback holding an older serial finds a mismatch and
    // does nothing.
    return ++m_listSerial;
}

void HomePageViewController::refreshData()
{
    m_quietLoads = false; // the member asked
    const quint64 list = resetPaging();
    // Until a change of city is finished the list may still hold the old
    // city's stores, which must not stay under the new name.
    if (m_cityHandler->changeUnfinished())
        m_clearOnFailureList = list;
    // Waits kLoadDelay; a second pull or a city change in that time bumps the serial, and then
    // this call never runs.
    Scheduler::instance().after(kLoadDelay, this, [this, list] {
        if (list == m_listSerial)
            reloadLists(list);
    });
}

void HomePageViewController::reloadLists(quint64 list)
{
    requestHomeHeadlineWithComplition([this, list] {
        requestHomepageDataWithComplition(1, [this, list] {
            // Whichever reload brings the city's lists finishes its change.
            if (list == m_listSerial && m_loadedPage == 1)
                m_cityHandler->listsArrived();
        });
    });
}

void HomePageViewController::loadMoreData()
{
    // Nothing to follow on while the list is being replaced, or before it
    // has a first page (a pull-down brings that).
    if (m_resetting || m_loadedPage == 0) {
        // Stops the spinner the pull-up started, since no request will stop it.
        endFooterRefreshing();
        return;
    }
    // The page after the ones shown: a page that failed is asked for again.
    m_currentPage = m_loadedPage + 1;
    // With pages 1 and 2 shown this asks for page 3, even if an earlier request for page 3 failed.
    const int page = m_currentPage;
    const quint64 list = m_listSerial;
    Scheduler::instance().after(kLoadDelay, this, [this, page, list] {
        // A reload started during the delay makes this page belong to a list that no longer
        // exists.
        if (list == m_listSerial)
            requestHomepageDataWithComplition(page, {});
    });
}

void HomePageViewController::endHeaderRefreshing()
{
    // endRefreshing is called only on a header that is spinning.
    if (m_tableView && m_tableView->refreshHeader() && m_tableView->refreshHeader()->isRefreshing())
        m_tableView->refreshHeader()->endRefreshing();
}

void HomePageViewController::endFooterRefreshing()
{
    if (m_tableView && m_tableView->refreshFooter() && m_tableView->refreshFooter()->isRefreshing())
        m_tableView->refreshFooter()->endRefreshing();
}

void HomePageViewController::loadAgain()
{
    // A pull-down or a change of city is on it already.
    if (m_loadedPage > 0 || m_resetting)
        return;
    // Automatic reloads show no network tips; a page-1 answer or a pull by the member turns quiet
    // mode off.
    m_quietLoads = true;
    const quint64 list = resetPaging();
    requestHomeHeadlineWithComplition([this, list] {
        requestHomepageDataWithComplition(1, [this, list] {
            // Asks for hot cities only if the first chain never got them.
            if (list == m_listSerial && m_loadedPage == 1 && hotCityArray().isEmpty())
                requestHotCityWithComplition({});
        });
    });
}

void HomePageViewController::shopUnanswered()
{
    // Only an empty home asks on its own; a list that shows waits for a pull.
    if (m_loadedPage == 0)
        m_shopRetry->unanswered();
}

// --- requests ---------------------------------------------------------------

void HomePageViewController::getJson(const QString& path, const QVariantMap& parameters, NetSuccess success,
                                     NetFailure fail)
{
    // What the home asks again on its own tips nothing each time.
    NetRequest& gateway = NetRequest::getInstance();
    // In quiet mode the request goes out without a tip.
    if (m_quietLoads)
        gateway.getJsonWithoutTip(path, parameters, this, std::move(success), std::move(fail));
    else
        gateway.getJsonWithUrl(path, parameters, this, std::move(success), std::move(fail));
}

void HomePageViewController::requestHomeHeadlineWithComplition(std::function<void()> completion)
{
    // The serial is taken now, so a reply that arrives after a newer reload is recognised as
    // stale.
    const quint64 list = m_listSerial;
    getJson(
        kHeadlinePath, {},
        [this, list, completion = std::move(completion)](const NetReply& reply) {
            if (!statusIsOk(reply)) {
                // A bad status ends the chain but is not reported to the retry helper; only a
                // network failure is.
                headlineFailed(list);
                return;
            }
            // Shown at the table's next reload.
            m_headlineArray = Json::array(Json::at(reply, "data", "index1"));
            m_recommendArray = Json::array(Json::at(reply, "data", "index2"));
            // The completion runs only on success, so a failed headline never goes on to ask for
            // stores.
            if (completion)
                completion();
        },
        [this, list](const NetError&) {
            headlineFailed(list);
            shopUnanswered();
        });
}

void HomePageViewController::headlineFailed(quint64 list)
{
    // The chain stops here; the list it was to replace stays.
    if (list != m_listSerial || !m_resetting)
        return;
    // The stale stores of the old city go only when this list was marked for it.
    if (list == m_clearOnFailureList)
        clearStoreList();
    m_resetting = false;
    // Back to the last page shown: with pages 1 and 2 shown the current page is 2, and with none
    // it is 1.
    m_currentPage = qMax(1, m_loadedPage);
    endHeaderRefreshing();
}

void HomePageViewController::cityChangeStopped(quint64 list)
{
    // Ends a reset for the current list without touching the table or the spinners.
    if (list != m_listSerial)
        return;
    m_resetting = false;
    m_currentPage = qMax(1, m_loadedPage);
}

void HomePageViewController::clearStoreList()
{
    // Cleared first, so the same list is never cleared twice.
    m_clearOnFailureList = 0;
    m_storeArray = QJsonArray();
    // With nothing loaded, loadMoreData waits and loadAgain may run again.
    m_loadedPage = 0;
    m_tableView->reloadData();
}

void HomePageViewController::requestHomepageDataWithComplition(int page, std::function<void()> completion)
{
    const quint64 list = m_listSerial;
    // Distance is sent empty and the city ID goes as both region_ids and city_id; the page size
    // comes from kPageSize.
    const QVariantMap parameters{
        {QStringLiteral("ad_id"), QStringLiteral("14")},
        {QStringLiteral("p"), QString::number(page)},
        {QStringLiteral("psize"), QString::number(kPageSize)},
        {QStringLiteral("top_id"), QStringLiteral("1")},
        {QStringLiteral("sort"), QStringLiteral("1")},
        {QStringLiteral("lng"), m_currentLongitude},
        {QStringLiteral("lat"), m_currentLatitude},
        {QStringLiteral("distance"), QStringLiteral("")},
        {QStringLiteral("region_ids"), m_currentCityID},
        {QStringLiteral("recommended"), QStringLiteral("1")},
        {QStringLiteral("city_id"), m_currentCityID},
        {QStringLiteral("get_storelist"), QStringLiteral("10")},
    };
    getJson(
        kStorePagePath, parameters,
        [this, page, list, completion = std::move(completion)](const NetReply& reply) {
            // A bad status is a failed page, but it is not reported to the retry helper.
            if (!statusIsOk(reply)) {
                storePageFailed(page, list);
                return;
            }
            // A reply is judged by the page it was asked for: page 1 of the
            // current list replaces it, the page after the last one shown
            // is appended, anything else has been overtaken.
            if (list == m_listSerial && (page == 1 || page == m_loadedPage + 1))
                applyStorePage(page, reply);
            else if (list == m_listSerial)
                storePageFailed(page, list);
            else
                DTRACE(QStringLiteral("store page %1 of a replaced list dropped").arg(page));
            // The completion runs for any accepted reply, even one that was dropped; the next
            // steps in reloadLists and loadAgain check the serial themselves.
            if (completion)
                completion();
        },
        [this, page, list](const NetError&) {
            // Only a network failure counts as unanswered for the retry helper.
            storePageFailed(page, list);
            shopUnanswered();
        });
}

void HomePageViewController::applyStorePage(int page, const QJsonValue& reply)
{
    const QJsonValue data = Json::at(reply, "data");
    // Banners and categories come with every page and replace what was held.
    m_bannerArray = Json::array(Json::at(data, "advert_list"));
    // The old categories are kept so a later page can tell whether they changed.
    const QJsonArray previousItems = m_itemArray;
    m_itemArray = Json::array(Json::at(data, "cate_list"));
    // A store_num of zero or less shows the not-opened notice; getError shows at most one.
    if (Json::integer(Json::at(data, "store_num")) <= 0)
        getError();

    const QJsonArray stores = Json::array(Json::at(data, "store_list"));
    // The header is refreshed from the new arrays on every page.
    m_tableSource->setHeaderViewActionAndData();
    if (page == 1) {
        // A page 1 counts as an answer for the retry helper and ends quiet mode.
        m_shopRetry->answered();
        m_quietLoads = false;
        m_storeArray = stores;
        m_loadedPage = 1;
        m_resetting = false;
        // A page 1 replaces the whole list, so the table reloads everything.
        m_tableView->reloadData();
    } else {
        for (const QJsonValue& store : stores)
            m_storeArray.append(store);
        m_loadedPage = page;
        // Later pages rebuild the category cell only when the categories changed and are not
        // empty.
        if (m_itemArray != previousItems && !m_itemArray.isEmpty())
            m_tableSource->configureItemsCell();
        // Only the new store rows are added, leaving the rows already shown in place.
        m_tableView->appendRows(StoreSection, int(stores.size()));
    }
    m_currentPage = page;

    endHeaderRefreshing();
    if (RefreshAutoFooter* footer = m_tableView->refreshFooter()) {
        // With a page_total of 3, page 3 marks the footer as having no more data, while page 2
        // only stops it spinning.
        if (Json::integer(Json::at(data, "page_total")) <= page)
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
}

void HomePageViewController::storePageFailed(int page, quint64 list)
{
    // A reply for a replaced list leaves the new one's refreshing alone.
    if (list != m_listSerial)
        return;
    // Only a failed page 1 ends the reset; a failed later page leaves the list as it was.
    if (page == 1) {
        if (list == m_clearOnFailureList)
            clearStoreList();
        m_resetting = false;
    }
    // The list keeps what it shows; the next pull-up asks for the page after it.
    m_currentPage = qMax(1, m_loadedPage);
    endHeaderRefreshing();
    // Both spinners stop, since either pull may have led here.
    endFooterRefreshing();
}

void HomePageViewController::requestHotCityWithComplition(std::function<void()> completion)
{
    // The city handler does the request and keeps the result.
    m_cityHandler->requestHotCities(std::move(completion));
}

QStringList HomePageViewController::hotCityArray() const
{
    // Empty while no city handler exists.
    return m_cityHandler ? m_cityHandler->hotCities() : QStringList();
}

// --- not opened -------------------------------------------------------------

void HomePageViewController::getError()
{
    // One notice at a time, however many pages say so.
    if (notOpenedNotice())
        return;
    // One notice over the whole screen; this controller is its parent.
    auto* notice = new showError({{QStringLiteral("title"), QStringLiteral("此城市暂未开通")},
                                  {QStringLiteral("btnValue"), QStringLiteral("确定")},
                                  {QStringLiteral("typeCode"), QStringLiteral("home")}},
                                 this);
    notice->setGeometry(rect());
    notice->show();
    notice->raise();
    m_notOpenedNotice = notice;
}

// --- bar fade ---------------------------------------------------------------

qreal HomePageViewController::navigationBarTargetAlpha() const
{
    // Fully opaque when there is no bar.
    return m_navigationBar ? m_navigationBar->targetAlpha() : 1;
}

void HomePageViewController::scrollViewDidScroll()
{
    // The offset plus the top inset is the distance from the list's resting top, which is what
    // followScroll expects.
    m_navigationBar->followScroll(m_tableView->contentOffset().y() + m_tableView->contentInset().top());
}

// --- taps -------------------------------------------------------------------

void HomePageViewController::pushStoreDetail(const QJsonObject& entry)
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* detail = new StoreDetailViewController;
    // The detail screen gets the store's ID and name from the entry, and this screen's position.
    detail->setStoreId(Json::text(entry.value(QStringLiteral("store_id"))));
    detail->setStoreName(Json::text(entry.value(QStringLiteral("store_name"))));
    detail->setLatitude(m_currentLatitude);
    detail->setLongitude(m_currentLongitude);
    nav->pushViewController(detail, true);
}

void HomePageViewController::openCityPicker()
{
    m_cityHandler->openCityPicker();
}

void HomePageViewController::openSearch()
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* search = new SearchViewController;
    AppDelegate* app = AppDelegate::shared();
    // Takes the app-wide city ID; this screen's own copy is used only without an app delegate.
    search->setCurrentCityId(app ? app->currentCityID() : m_currentCityID);
    nav->pushViewController(search, true);
}

void HomePageViewController::openScanner()
{
    const CameraAuthorization::Status access = CameraAuthorization::status();
    // Only refused or restricted access stops here; any other status goes on to the scanner.
    if (access == CameraAuthorization::Status::Restricted || access == CameraAuthorization::Status::Denied) {
        auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("请允许使用相机"), QStringLiteral("取消"),
                                    {QStringLiteral("确定")}, [](int index) {
                                        // Index 1 is the one button after cancel; settings open
                                        // only where the platform allows it.
                                        if (index == 1 && CameraAuthorization::canOpenSettings())
                                            CameraAuthorization::openSettings();
                                    });
        // The tag marks this alert as the camera one.
        alert->setTag(kCameraAlertTag);
        alert->show();
        return;
    }
    if (NavigationController* nav = navigationController())
        nav->pushViewController(new QRCodeViewController, true);
}

void HomePageViewController::openCategory(const QString& cateId, const QString& cateName)
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* merchants = new BussinessViewController;
    merchants->setCateId(cateId);
    merchants->setCateName(cateName);
    // The current area is passed on as it is, including when it is empty.
    merchants->setCurrentArea(m_currentArea);
    nav->pushViewController(merchants, true);
}

void HomePageViewController::openWebPage(const QString& title, const QJsonObject& entry)
{
    const QString url = Json::text(entry.value(QStringLiteral("url")));
    NavigationController* nav = navigationController();
    // An entry without a url, or a screen outside a navigation stack, opens nothing.
    if (url.isEmpty() || !nav)
        return;
    auto* page = new ExplainWebViewController;
    page->setWebTitle(title);
    page->setUrlString(url);
    nav->pushViewController(page, true);
}
