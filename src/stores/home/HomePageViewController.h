#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/network/NetReply.h"
#include "core/shell/TabRootViewController.h"

class HomeCityHandler;
class HomeNavigationBar;
class HomePageHeaderView;
class HomeTableSource;
class ShopRetry;
class TableView;
class showError;

// The first tab: the city being browsed, its banners, the category grid,
// the headline ticker, the recommendation pictures and a paged list of
// recommended stores. It hides the stack's bar and shows its own over the
// table, see-through over the banner and white once the list has scrolled.
// A home left empty because the shop gave no answer loads again by itself
// when the shop is back (see ShopRetry).
class HomePageViewController : public TabRootViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 7;
    // Pull-down and pull-up wait this long before they ask the server.
    static constexpr double kLoadDelay = 0.5;
    // Alert tag of "请允许使用相机".
    static constexpr int kCameraAlertTag = 1;

    enum Section { ItemsSection = 0, RecommendSection = 1, StoreSection = 2, SectionCount = 3 };

    explicit HomePageViewController(QWidget* parent = nullptr);
    ~HomePageViewController() override;

    QString currentCity() const { return m_currentCity; }
    QString currentCityID() const { return m_currentCityID; }
    QString currentArea() const { return m_currentArea; }
    QString currentAreaId() const { return m_currentAreaId; }
    QString currentLatitude() const { return m_currentLatitude; }
    QString currentLongitude() const { return m_currentLongitude; }
    // The device's city, once found; empty until then.
    QString locationCity() const { return m_locationCity; }
    // The city logic: picker, location, change of city.
    HomeCityHandler* cityHandler() const { return m_cityHandler; }
    // The store page last asked for; 1 after every reset.
    int currentPage() const { return m_currentPage; }
    // How many store pages the list holds.
    int loadedPage() const { return m_loadedPage; }

    const QJsonArray& bannerArray() const { return m_bannerArray; }
    const QJsonArray& itemArray() const { return m_itemArray; }
    const QJsonArray& headlineArray() const { return m_headlineArray; }
    const QJsonArray& recommendArray() const { return m_recommendArray; }
    const QJsonArray& storeArray() const { return m_storeArray; }
    // Hot city names, for the city picker; empty until they have loaded.
    QStringList hotCityArray() const;

    TableView* tableView() const { return m_tableView; }
    HomePageHeaderView* headerView() const { return m_headerView; }
    HomeNavigationBar* navigationBar() const { return m_navigationBar; }
    // The "city not opened" notice while it is up.
    showError* notOpenedNotice() const;
    // The bar's opacity once its fade has run.
    qreal navigationBarTargetAlpha() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class HomeCityHandler;
    friend class HomeTableSource;

    void initData();
    void initNavigationBar();
    void initTableView();

    // Starts the list again from page 1; answers the new list's serial.
    quint64 resetPaging();
    // The pull-down header's and the load-more footer's actions.
    void refreshData();
    void loadMoreData();
    // Headlines, then store page 1 of list `list`.
    void reloadLists(quint64 list);

    void requestHomeHeadlineWithComplition(std::function<void()> completion);
    // Store page `page` of the current city; `page` 1 replaces the list,
    // the next page appends to it.
    void requestHomepageDataWithComplition(int page, std::function<void()> completion);
    void requestHotCityWithComplition(std::function<void()> completion);
    void getJson(const QString& path, const QVariantMap& parameters, NetSuccess success, NetFailure fail);
    // The first load again, while the home is still empty.
    void loadAgain();
    void shopUnanswered();

    void headlineFailed(quint64 list);
    // A change of city stopped before its lists were asked for.
    void cityChangeStopped(quint64 list);
    // The lists of a new city could not be had: the old city's stores go.
    void clearStoreList();
    void applyStorePage(int page, const QJsonValue& reply);
    void storePageFailed(int page, quint64 list);
    void endHeaderRefreshing();
    void endFooterRefreshing();

    void getError();
    void scrollViewDidScroll();

    // Screens that later parts of the app open from here.
    void pushStoreDetail(const QJsonObject& entry);
    void openCityPicker();
    void openSearch();
    void openScanner();
    void openCategory(const QString& cateId, const QString& cateName);
    void openWebPage(const QString& title, const QJsonObject& entry);

    QString m_currentCity;
    QString m_currentCityID;
    QString m_currentArea;
    QString m_currentAreaId;
    QString m_currentLatitude;
    QString m_currentLongitude;
    QString m_locationCity;
    int m_currentPage = 1;
    int m_loadedPage = 0;
    // Every reset makes a new list; replies for an older one are dropped.
    quint64 m_listSerial = 0;
    // From a reset until its first page has answered (or its chain stopped).
    bool m_resetting = false;
    // The list of a new city, emptied should its first page fail.
    quint64 m_clearOnFailureList = 0;
    HomeCityHandler* m_cityHandler = nullptr;
    ShopRetry* m_shopRetry = nullptr;
    // The home's loads since the shop went away: asked again unasked, untipped.
    bool m_quietLoads = false;
    std::unique_ptr<HomeTableSource> m_tableSource;

    QJsonArray m_bannerArray;
    QJsonArray m_itemArray;
    QJsonArray m_headlineArray;
    QJsonArray m_recommendArray;
    QJsonArray m_storeArray;

    TableView* m_tableView = nullptr;
    HomePageHeaderView* m_headerView = nullptr;
    HomeNavigationBar* m_navigationBar = nullptr;
    QPointer<showError> m_notOpenedNotice;
};
