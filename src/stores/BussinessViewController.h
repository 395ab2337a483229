#pragma once
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

#include "core/shell/TabRootViewController.h"
#include "platform/location/LocationService.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/merchants/MerchantFilterLists.h"
#include "stores/merchants/MerchantStoreList.h"
#include "stores/merchants/YMDropMenuView.h"

class HomeBarControl;
class QPushButton;
class TableView;

// The merchants tab ("商家"): the paged stores of the browsed city under the
// category / district / sort filter, a search box in the bar and a map
// button. The tab shell makes one as its second tab's root; the home page
// pushes more, each with a category and the district name set.
class BussinessViewController : public TabRootViewController,
                                public TableViewDataSource,
                                public YMDropMenuViewDataSource,
                                public YMDropMenuViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRowHeight = 92;
    // Pull-down and pull-up wait this long before they ask the server.
    static constexpr double kLoadDelay = 0.5;
    // Where the map opens when neither the device nor the list knows a position.
    static constexpr double kDefaultLatitude = 22.532482;
    static constexpr double kDefaultLongitude = 114.027127;

    explicit BussinessViewController(QWidget* parent = nullptr);
    ~BussinessViewController() override;

    // Set by the home page before the push.
    void setCateId(const QString& cateId) { m_cateId = cateId; }
    void setCateName(const QString& cateName) { m_cateName = cateName; }
    void setCurrentArea(const QString& currentArea) { m_currentArea = currentArea; }

    QString topId() const { return m_topId; }
    QString cateId() const { return m_cateId; }
    QString cateName() const { return m_cateName; }
    QString currentArea() const { return m_currentArea; }
    QString currentCity() const { return m_currentCity; }
    QString currentCityId() const { return m_currentCityId; }
    QString currentAreaId() const { return m_currentAreaId; }
    QString currentRegionId() const { return m_currentRegionId; }
    QString currentLatitude() const { return m_currentLatitude; }
    QString currentLongitude() const { return m_currentLongitude; }
    QString sort() const { return m_sort; }
    int distance() const { return m_distance; }
    bool showDistance() const { return m_showDistance; }
    // The page last asked for, and how many pages the list holds.
    int currentPage() const { return m_stores->currentPage(); }
    int loadedPage() const { return m_stores->loadedPage(); }
    int totalPage() const { return m_stores->totalPage(); }

    const QJsonArray& storeList() const { return m_stores->stores(); }
    const QList<CategoryRecord>& itemList() const { return m_filters->itemList(); }
    const QList<CategoryRecord>& subItemList() const { return m_filters->subItemList(); }
    const QList<AreaRecord>& areaList() const { return m_filters->areaList(); }
    const QList<SortRecord>& sortList() const { return m_filters->sortList(); }

    TableView* tableView() const { return m_tableView; }
    YMDropMenuView* menuView() const { return m_menuView; }
    HomeBarControl* searchBox() const { return m_searchBox; }
    QPushButton* mapButton() const { return m_mapButton; }

    // The 13 parameters of the store-list request for a page.
    QVariantMap storeListParameters(int page) const;

    // The refresh header's and footer's actions, and "changeCity".
    void refreshData();
    void loadMoreData();
    void changeCity();
    // The bar's map button: a location fix, then the map.
    void mapAction();
    void openSearch();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

    // The menu's data source and delegate.
    int dropMenuViewNumberWithIndexPath(YMDropMenuView* menu, const std::optional<YMIndexPath>& indexPath) override;
    QString dropMenuViewTitleWithIndexPath(YMDropMenuView* menu, const YMIndexPath& indexPath) override;
    void dropMenuViewDidSelectWithIndexPath(YMDropMenuView* menu, const YMIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initNavigationBar();
    void initMenuView();
    void initTableView();
    void initData();

    // What a list was asked with: the filter, the city and position, and
    // the menu's titles and picks that name them.
    struct ListQuery {
        QString topId;
        QString cateId;
        QString sort;
        QString city;
        QString cityId;
        QString areaId;
        QString regionId;
        QString latitude;
        QString longitude;
        int distance = 0;
        bool showDistance = false;
        std::array<QString, YMDropMenuView::ColumnCount> titles;
        std::array<int, YMDropMenuView::ColumnCount> rows{};
        std::array<int, YMDropMenuView::ColumnCount> items{};
    };
    ListQuery currentQuery() const;

    // A new list from its top, as the filter stands now.
    void requestFirstPage();
    // Page 1 of the current list as the filter stands now.
    void requestStoreList(std::function<void()> completion);
    void listShown(const ListQuery& query);
    // The list shown stays when another's first page fails: the filter and
    // the menu go back to what it was asked with.
    void firstPageFailed();

    // Puts back the column's title of the list asked for after a pick that
    // changed nothing.
    void keepTitleOfList(int column);

    void pushStoreDetail(const QJsonObject& store);
    // `located`: centred on the fix; else on the listed stores or the city.
    void pushMap(bool located);

    QString m_topId;
    QString m_cateId;
    QString m_cateName;
    QString m_currentArea;
    QString m_currentCity;
    QString m_currentCityId;
    QString m_currentAreaId;
    QString m_currentRegionId;
    QString m_currentLatitude;
    QString m_currentLongitude;
    QString m_sort;
    int m_distance = 0;
    bool m_showDistance = false;

    MerchantStoreList* m_stores;
    MerchantFilterLists* m_filters;
    // The last first page asked for, and the list shown.
    ListQuery m_asked;
    std::optional<ListQuery> m_shown;

    TableView* m_tableView = nullptr;
    YMDropMenuView* m_menuView = nullptr;
    HomeBarControl* m_searchBox = nullptr;
    QPushButton* m_mapButton = nullptr;
    QPointer<LocationService> m_locationService;
};
