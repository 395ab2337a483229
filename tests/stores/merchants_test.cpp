// The merchants tab over loopback HTTP against the demo shop: the store-list
// parameters each filter pick sends, a city change, paging and the map.
#include "support/FakePositionSource.h"
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "common/lists/CollectionCell.h"
#include "core/network/Json.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/location/LocationService.h"
#include "platform/map/MapView.h"
#include "platform/table/RefreshComponent.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/map/BaiduMapViewController.h"
#include "stores/merchants/YMDropMenuView.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/search/SearchViewController.h"

#include <QAbstractAnimation>
#include <algorithm>
#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Route keys of the store list, the category tree and the nearby areas. The first test expects the
// screen to ask for them in this order when it opens.
const QString kStoreList = "store/get_store_list";
const QString kCategories = "home/get_cat";
const QString kAreas = "home/get_area_near";

// Each test runs the merchants tab against a local shop server. The delegate is set to city 2765
// at a fixed position. Answered API replies are counted beside the server's request log, so
// settle() can tell when every reply has been handled.
class MerchantsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        // Every finished reply whose path holds index.php counts as answered. counter is the
        // connection's context object, so the connection ends when the fixture is destroyed.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter,
                         [this](QNetworkReply* reply) {
                             if (reply->url().path().contains("index.php"))
                                 ++apiAnswered;
                         });
        delegate.setCurrentCity("深圳市");
        delegate.setCurrentCityID("2765");
        // With no area set, the first list covers the whole city and the district column starts
        // with the whole-city title.
        delegate.setCurrentAreaId("");
        delegate.setCurrentLatitude("22.532482");
        delegate.setCurrentLongitude("114.027127");
    }

    void TearDown() override
    {
        // Replies still under way are waited out first. clear() only sets the QPointer to null; it
        // does not delete the window.
        settle();
        window.clear();
        AppTest::TearDown();
    }

    // The tab as the shell makes it, with its first page and filter lists in.
    BussinessViewController* open(BussinessViewController* screen = new BussinessViewController)
    {
        window = new Window;
        window->makeKeyAndVisible();
        window->setRootViewController(new BaseNavigationController(screen));
        QCoreApplication::processEvents();
        // The sort list arrives with the filter lists, so a non-empty one means the first page and
        // the menus are in. EXPECT is used here because gtest ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(waitUntil([&] { return !screen->sortList().isEmpty(); }));
        return screen;
    }

    // Counts the API requests the server has received, using the same path test as apiAnswered, so
    // the two numbers can be compared.
    int apiRequests() const
    {
        int count = 0;
        for (const shopserver::Request& request : server.requests())
            count += request.path.contains("index.php") ? 1 : 0;
        return count;
    }

    // Every API request the server does not hold has been answered and handled.
    void settle()
    {
        // The condition is never true, so this waits the full 50 it is given. That leaves time for
        // requests fired by the last action to reach the server before counting.
        waitUntil([] { return false; }, 50);
        // Held requests are excused on both sides. At most heldCount replies may still be open,
        // and every other request needs a handled reply: for example, 7 requests with 1 held need
        // 6 answered.
        EXPECT_TRUE(waitUntil([&] {
            return testsupport::openApiReplies() <= server.heldCount() && apiAnswered >= apiRequests() - server.heldCount();
        }));
        QCoreApplication::processEvents();
    }

    void finishAnimations()
    {
        // Jumps every running animation under the window to its end, so menus open and close
        // without waiting real time.
        for (QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
        QCoreApplication::processEvents();
    }

    // Taps row `row` of a list of the menu, opening its column first.
    void pick(BussinessViewController* screen, int column, bool second, int row)
    {
        YMDropMenuView* menu = screen->menuView();
        // The title is clicked only while the column is closed. A second pick in an open column,
        // such as a street after its district, taps straight into the list.
        if (!menu->isOpen(column)) {
            QTest::mouseClick(menu->titleButton(column), Qt::LeftButton);
            finishAnimations();
        }
        // Column 0 holds categories with a sub-category list, column 1 districts with a second
        // list, and column 2 the sorts with a single list. second selects the second list.
        TableView* list = column == 0 ? (second ? menu->leftTableView2() : menu->leftTableView1())
                        : column == 1 ? (second ? menu->centerTableView2() : menu->centerTableView1())
                                      : menu->rightTableView1();
        // Rows can fill after a reply, so the wait is for the row's cell to exist.
        ASSERT_TRUE(waitUntil([&] { return list->cellForRow({0, row}) != nullptr; })) << "row " << row;
        QWidget* cell = list->cellForRow({0, row});
        const int before = apiRequests();
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        // A pick that asks the server has reached it before we wait for the answer.
        waitUntil([&] { return apiRequests() > before; }, 400);
        settle();
        finishAnimations();
    }

    // The row of the list that shows `name`: first lists, then the second
    // list of the column's current row.
    static int rowNamed(BussinessViewController* screen, int column, bool second, const QString& name)
    {
        QStringList names;
        // currSelectRow is the row picked in the column's first list. A district's second list is
        // read under that row, and -1 or an out-of-range row gives no names.
        const int row = screen->menuView()->currSelectRow(column);
        if (column == 0 && !second)
            for (const CategoryRecord& record : screen->itemList())
                names << record.cateName;
        if (column == 0 && second)
            for (const CategoryRecord& record : screen->subItemList())
                names << record.cateName;
        if (column == 1 && !second)
            for (const AreaRecord& record : screen->areaList())
                names << record.regionName;
        if (column == 1 && second && row >= 0 && row < screen->areaList().size())
            for (const AreaBlock& block : screen->areaList().at(row).block)
                names << block.regionName;
        if (column == 2)
            for (const SortRecord& record : screen->sortList())
                names << record.sortName;
        // indexOf gives -1 for a name that is not shown, and pickNamed turns that into a failure.
        return int(names.indexOf(name));
    }

    void pickNamed(BussinessViewController* screen, int column, bool second, const QString& name)
    {
        // Second lists can fill after a reply, so only they are waited for. First lists are
        // already in when open() returns.
        if (second)
            ASSERT_TRUE(waitUntil([&] { return rowNamed(screen, column, second, name) >= 0; })) << name.toStdString();
        const int row = rowNamed(screen, column, second, name);
        ASSERT_GE(row, 0) << name.toStdString();
        pick(screen, column, second, row);
    }

    // These are the names of the listed stores. They are used to check that a given store is
    // listed and to print the list when a check fails.
    QStringList storeNames(BussinessViewController* screen) const
    {
        QStringList names;
        for (const QJsonValue& store : screen->storeList())
            names << store["store_name"].toString();
        return names;
    }

    // Writes a device position into the settings file under the config home and reloads the
    // settings. The map test then expects this position, printed with six decimals.
    void placeDevice(double latitude, double longitude)
    {
        QFile file(Config::instance().home() + "/settings.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"deviceLatitude", latitude}, {"deviceLongitude", longitude}}).toJson());
        file.close();
        Config::instance().reloadSettings();
    }

    ShopServer server;
    AppDelegate delegate;
    QPointer<Window> window;
    QObject counter;
    // Replies with index.php in their path handled so far, counted by the connection made in
    // SetUp.
    int apiAnswered = 0;
};

TEST_F(MerchantsTest, EachPickSendsItsParameters)
{
    BussinessViewController* screen = open();
    // Only API requests are kept, in the order the server got them.
    QStringList order;
    for (const auto& request : server.requests())
        if (request.path.contains("index.php"))
            order << request.routeKey;
    EXPECT_EQ(order, (QStringList{kStoreList, kCategories, kAreas}));
    EXPECT_EQ(server.lastRequest(kAreas).param("city"), "深圳市");
    // The whole first query: position and city from the delegate, every filter empty, distance 0,
    // page 1 and page size 10.
    EXPECT_EQ(server.lastRequest(kStoreList).query,
              (shopserver::Params{{"token", ""}, {"app", "store"}, {"act", "get_store_list"},
                                  {"lng", "114.027127"}, {"lat", "22.532482"}, {"top_id", ""}, {"cate_id", ""},
                                  {"sort", ""}, {"city_id", "2765"}, {"area_id", ""}, {"region_ids", ""},
                                  {"distance", "0"}, {"recommended", ""}, {"store_id", ""}, {"p", "1"},
                                  {"psize", "10"}}));
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::DistrictColumn), "全城");
    EXPECT_EQ(screen->storeList().size(), 10);

    struct Step {
        const char* name;
        int column;
        bool second;
        QString row;             // the row's title
        shopserver::Params sent; // what the store list then sends, beside p and city
        QString oneStore;        // a store the list then holds
    };
    // The steps share one screen and run in order, so each starts from the filters the previous
    // one left. A step with no parameters is a pick that only opens a second list.
    const Step steps[] = {
        {"all categories", 0, false, "全部",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "0"}, {"sort", ""}}, {}},
        {"a parent only opens its sub-categories", 0, false, "餐饮", {}, {}},
        {"hot pot under food", 0, true, "火锅",
         {{"top_id", "1"}, {"cate_id", "103"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "0"}, {"sort", ""}}, "潮汕牛肉火锅"},
        {"all food again", 0, false, "全部",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "0"}, {"sort", ""}}, {}},
        {"a district only opens its streets", 1, false, "福田区", {}, {}},
        {"a street of 福田区", 1, true, "华富街道",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", "2766"}, {"region_ids", "276602"}, {"distance", "0"}, {"sort", ""}}, "禾悦小厨"},
        {"nearby only opens its distances", 1, false, "附近", {}, {}},
        {"within 3 km", 1, true, "3千米",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "3000"}, {"sort", ""}}, "粤香茶餐厅"},
        {"nearest first", 2, false, "离我最近",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "3000"}, {"sort", "distance"}}, "粤香茶餐厅"},
        {"the whole city", 1, false, "全城",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "0"}, {"sort", "distance"}}, "洁净干洗店"},
        {"best rated", 2, false, "评分最高",
         {{"top_id", "0"}, {"cate_id", "0"}, {"area_id", ""}, {"region_ids", ""}, {"distance", "0"}, {"sort", "grade"}}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = server.requestCount(kStoreList);
        pickNamed(screen, step.column, step.second, step.row);
        // When a step sends nothing, no store-list request may go out and the column stays open.
        if (step.sent.isEmpty()) {
            EXPECT_EQ(server.requestCount(kStoreList), before);
            EXPECT_TRUE(screen->menuView()->isOpen(step.column)); // its second list shows
            continue;
        }
        ASSERT_EQ(server.requestCount(kStoreList), before + 1);
        const shopserver::Request sent = server.lastRequest(kStoreList);
        // Only the listed parameters are compared. Page and city are checked on their own for
        // every step.
        for (auto it = step.sent.begin(); it != step.sent.end(); ++it)
            EXPECT_EQ(sent.param(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(sent.param("p"), "1");
        EXPECT_EQ(sent.param("city_id"), "2765");
        // A pick that sends closes its column and puts the row's name in the column's title.
        EXPECT_FALSE(screen->menuView()->isOpen(step.column));
        EXPECT_EQ(screen->menuView()->title(step.column), step.row);
        if (!step.oneStore.isEmpty())
            EXPECT_TRUE(storeNames(screen).contains(step.oneStore)) << storeNames(screen).join(",").toStdString();
    }
    // Nearest first, then best rated: the demo's best store leads.
    EXPECT_EQ(screen->storeList().at(0)["mark_all"].toDouble(), 5.0);
}

TEST_F(MerchantsTest, PushedFromACategoryShowsItAndSendsItsId)
{
    auto* screen = new BussinessViewController;
    // The category and area are preset before the tab opens. The first request then sends cate_id
    // 2 with an empty top_id, and both columns show the preset names.
    screen->setCateId("2");
    screen->setCateName("休闲娱乐");
    screen->setCurrentArea("南山区");
    open(screen);
    EXPECT_EQ(server.lastRequest(kStoreList).param("cate_id"), "2");
    EXPECT_EQ(server.lastRequest(kStoreList).param("top_id"), "");
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::CategoryColumn), "休闲娱乐");
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::DistrictColumn), "南山区");
    EXPECT_TRUE(storeNames(screen).contains("星光KTV"));
    EXPECT_FALSE(storeNames(screen).contains("粤香茶餐厅"));
}

TEST_F(MerchantsTest, ChangeCityFollowsTheHomePageAndReloadsItsDistricts)
{
    BussinessViewController* screen = open();
    pickNamed(screen, 1, false, "福田区");
    pickNamed(screen, 1, true, "福田街道");
    // A street in the first city gives the city change an old street to drop.
    ASSERT_EQ(server.lastRequest(kStoreList).param("region_ids"), "276601");

    delegate.setCurrentCity("广州市");
    delegate.setCurrentCityID("2755");
    delegate.setCurrentLatitude("23.129162");
    delegate.setCurrentLongitude("113.264434");
    const int lists = server.requestCount(kStoreList);
    const int areas = server.requestCount(kAreas);
    // The delegate's new values are set before the notification, since the screen reads them when
    // the notification comes.
    NotificationCenter::defaultCenter().postNotification("changeCity");
    // Both a new list request and a new area request must have gone out. Without this, settle
    // could pass before the notification's requests are sent.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kStoreList) > lists && server.requestCount(kAreas) > areas; }));
    settle();

    const shopserver::Request sent = server.lastRequest(kStoreList);
    EXPECT_EQ(sent.param("city_id"), "2755");
    EXPECT_EQ(sent.param("area_id"), "");
    EXPECT_EQ(sent.param("region_ids"), ""); // not the old city's street
    EXPECT_EQ(sent.param("lat"), "23.129162");
    EXPECT_EQ(server.lastRequest(kAreas).param("city"), "广州市");
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::DistrictColumn), "全城");
    EXPECT_TRUE(storeNames(screen).contains("西关早茶楼"));
    QStringList districts;
    for (const AreaRecord& area : screen->areaList())
        districts << area.regionName;
    EXPECT_TRUE(districts.contains("天河区"));
    EXPECT_FALSE(districts.contains("福田区"));
    // No district row is picked in the new city.
    EXPECT_EQ(screen->menuView()->currSelectRow(YMDropMenuView::DistrictColumn), -1);
}

// Another pick is another list: it shows from its top, not where the last
// one was left.
TEST_F(MerchantsTest, ANewPickShowsItsListFromTheTop)
{
    BussinessViewController* screen = open();
    TableView* list = screen->tableView();
    // The list is scrolled to the bottom first, so a kept offset would show up in the final check.
    list->setContentOffset(QPointF(0, list->maximumOffsetY()));
    ASSERT_GT(list->contentOffset().y(), list->minimumOffsetY()) << "the demo list is longer than the screen";
    pickNamed(screen, 2, false, "离我最近");
    settle();
    EXPECT_EQ(list->contentOffset().y(), list->minimumOffsetY());
}

TEST_F(MerchantsTest, PagesFollowOnAndAFailedPageIsAskedForAgain)
{
    BussinessViewController* screen = open();
    RefreshAutoFooter* footer = screen->tableView()->refreshFooter();
    // 34 stores at 10 per page make pages of 10, 10, 10 and 4, hence 4 pages.
    ASSERT_EQ(screen->totalPage(), 4); // the demo's 34 stores of 深圳市

    // A pull-up starts the footer refresh. The screen waits kLoadDelay on the test clock before
    // asking, so the clock is advanced by that much and the request is awaited.
    auto pullUp = [&] {
        const int before = server.requestCount(kStoreList);
        footer->beginRefreshing();
        clock().advance(BussinessViewController::kLoadDelay);
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kStoreList) > before; }));
        settle();
    };
    pullUp();
    EXPECT_EQ(server.lastRequest(kStoreList).param("p"), "2");
    EXPECT_EQ(screen->storeList().size(), 20);
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 20);

    // The 500 for page 3 keeps the 20 stores and returns the footer to idle rather than
    // no-more-data, so the next pull-up asks for page 3 again.
    server.scriptOnce(kStoreList, Reply::json(QJsonObject{}, 500));
    pullUp();
    EXPECT_EQ(server.lastRequest(kStoreList).param("p"), "3");
    EXPECT_EQ(screen->storeList().size(), 20);
    EXPECT_EQ(footer->state(), RefreshComponent::State::Idle);

    pullUp();
    EXPECT_EQ(server.lastRequest(kStoreList).param("p"), "3"); // not skipped
    pullUp();
    // The last page brings the remaining 4 stores: 20 + 10 + 4 = 34, and the footer reports no
    // more data.
    EXPECT_EQ(server.lastRequest(kStoreList).param("p"), "4");
    EXPECT_EQ(screen->storeList().size(), 34);
    EXPECT_EQ(footer->state(), RefreshComponent::State::NoMoreData);

    // A pull-down after a street pick starts again from page 1 of the whole
    // city: the street goes with the district.
    pickNamed(screen, 2, false, "评分最高");
    pickNamed(screen, 1, false, "罗湖区");
    pickNamed(screen, 1, true, "东门街道");
    ASSERT_EQ(server.lastRequest(kStoreList).param("region_ids"), "276702");
    const int before = server.requestCount(kStoreList);
    // simulatePull(100) drags the list down to start the header refresh, which also waits
    // kLoadDelay before asking.
    screen->tableView()->simulatePull(100);
    clock().advance(BussinessViewController::kLoadDelay);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kStoreList) > before; }));
    settle();
    const shopserver::Request sent = server.lastRequest(kStoreList);
    EXPECT_EQ(sent.param("p"), "1");
    EXPECT_EQ(sent.param("area_id"), "");
    EXPECT_EQ(sent.param("region_ids"), "");
    EXPECT_EQ(sent.param("sort"), "grade"); // the sort order stays
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::DistrictColumn), "全城");
    EXPECT_EQ(screen->storeList().size(), 10);
}

// A list belongs to one set of parameters, and the column titles name
// them. Each step is a user's move; after it, the store-list requests it
// sent (a part of their parameters each), the rows shown and the titles.
TEST_F(MerchantsTest, TheListAndItsTitlesFollowOneSetOfParameters)
{
    BussinessViewController* screen = open();
    YMDropMenuView* menu = screen->menuView();
    // One refused reply, reused by every scripted failure below.
    const Reply refused = Reply::json(QJsonObject{}, 500);

    // These helpers do not wait for a request, because some steps send none. settle alone waits
    // out whatever did go out.
    auto pullUp = [&] {
        screen->tableView()->refreshFooter()->beginRefreshing();
        clock().advance(BussinessViewController::kLoadDelay);
        settle();
    };
    auto pullDown = [&] {
        screen->tableView()->simulatePull(100);
        clock().advance(BussinessViewController::kLoadDelay);
        settle();
    };
    auto closeMenu = [&] {
        QTest::mouseClick(menu->bgButton(), Qt::LeftButton);
        finishAnimations();
    };
    auto toGuangzhou = [&] {
        delegate.setCurrentCity("广州市");
        delegate.setCurrentCityID("2755");
        delegate.setCurrentLatitude("23.129162");
        delegate.setCurrentLongitude("113.264434");
        NotificationCenter::defaultCenter().postNotification("changeCity");
        settle();
    };
    // The gateway's tip of a refused reply holds taps while it shows.
    auto refuseNext = [&](const QString& route, const std::function<void()>& act) {
        server.scriptOnce(route, refused);
        act();
        // Two seconds on the test clock and finished animations take the tip away, so the next
        // step's taps land.
        clock().advance(2);
        finishAnimations();
    };
    // The figures a step can check: rows in the sub-category list or the street list, the picked
    // sort row, and how many districts carry the first city's district name. That count is 1 while
    // the old areas stay and 0 after the new city's load.
    auto subCategories = [&] { return menu->leftTableView2()->numberOfRows(0); };
    auto streets = [&] { return menu->centerTableView2()->numberOfRows(0); };
    auto sortPicked = [&] { return menu->currSelectRow(YMDropMenuView::SortColumn); };
    auto futian = [&] {
        int found = 0;
        for (const AreaRecord& area : screen->areaList())
            found += area.regionName == "福田区" ? 1 : 0;
        return found;
    };

    struct Step {
        const char* name;
        std::function<void()> act;
        QList<shopserver::Params> sent; // the store-list requests, in order
        int rows;                       // shown after the step
        QString oneStore;               // one of them, when given
        QString categoryTitle;
        QString districtTitle;
        std::function<int()> menuFigure = {}; // the rows of one of the menu's lists, or a pick
        int menuFigureIs = 0;
        QString sortTitle = {}; // checked when given
    };
    // One screen runs every step in order. Each expectation follows from where the earlier steps
    // left the screen, so moving or inserting a step changes what the later ones must expect.
    const Step steps[] = {
        {"a pull-up continues the list", pullUp, {{{"p", "2"}, {"sort", ""}}}, 20, {}, "分类", "全城"},
        // The shop paused at a pick: the list shown stays, and the menu names
        // it again, so that nothing looks as if the new sort had no stores.
        {"a new sort whose first page fails keeps the list shown",
         [&] { refuseNext(kStoreList, [&] { pickNamed(screen, 2, false, "离我最近"); }); },
         {{{"p", "1"}, {"sort", "distance"}}}, 20, {}, "分类", "全城", sortPicked, -1, "排序"},
        {"a pull-up then continues it", pullUp, {{{"p", "3"}, {"sort", ""}}}, 30, {}, "分类", "全城", {}, 0, "排序"},
        {"a pull-down is the retry of the list shown", pullDown, {{{"p", "1"}, {"sort", ""}}}, 10, {}, "分类", "全城",
         {}, 0, "排序"},
        {"the new sort again", [&] { pickNamed(screen, 2, false, "离我最近"); },
         {{{"p", "1"}, {"sort", "distance"}}}, 10, {}, "分类", "全城", {}, 0, "离我最近"},
        {"a failed pull-down of the same list keeps it",
         [&] { refuseNext(kStoreList, pullDown); },
         {{{"p", "1"}, {"sort", "distance"}}}, 10, {}, "分类", "全城", {}, 0, "离我最近"},
        {"a sort back whose first page fails keeps the sort shown",
         [&] { refuseNext(kStoreList, [&] { pickNamed(screen, 2, false, "评分最高"); }); },
         {{{"p", "1"}, {"sort", "grade"}}}, 10, {}, "分类", "全城", sortPicked, 1, "离我最近"},
        {"a district alone changes nothing",
         [&] {
             // The district opens its streets. Closing the menu without a street leaves the list's
             // parameters as they were.
             pickNamed(screen, 1, false, "福田区");
             closeMenu();
         },
         {}, 10, {}, "分类", "全城"},
        {"so a pull-up continues the whole city, nearest first", pullUp,
         {{{"p", "2"}, {"area_id", ""}, {"region_ids", ""}, {"sort", "distance"}}}, 20, {}, "分类", "全城"},
        {"a street filters with its district",
         [&] {
             pickNamed(screen, 1, false, "福田区");
             pickNamed(screen, 1, true, "华富街道");
         },
         {{{"p", "1"}, {"area_id", "2766"}, {"region_ids", "276602"}}}, 5, "禾悦小厨", "分类", "华富街道"},
        {"a street of another district whose first page fails keeps the street shown",
         [&] {
             // Both picks run inside the refusal, but only the street sends, so that request is
             // the one that gets the 500.
             refuseNext(kStoreList, [&] {
                 pickNamed(screen, 1, false, "罗湖区");
                 pickNamed(screen, 1, true, "东门街道");
             });
         },
         {{{"p", "1"}, {"area_id", "2767"}, {"region_ids", "276702"}}}, 5, "禾悦小厨", "分类", "华富街道"},
        {"so a sort asks with that street", [&] { pickNamed(screen, 2, false, "离我最近"); },
         {{{"p", "1"}, {"area_id", "2766"}, {"region_ids", "276602"}, {"sort", "distance"}}}, 5, "禾悦小厨", "分类",
         "华富街道"},
        {"a pull-down takes the streets away with the district", pullDown,
         {{{"p", "1"}, {"area_id", ""}, {"region_ids", ""}}}, 10, {}, "分类", "全城", streets, 0},
        {"a city whose first page fails keeps the list shown",
         [&] { refuseNext(kStoreList, toGuangzhou); },
         {{{"p", "1"}, {"city_id", "2755"}}}, 10, {}, "分类", "全城", futian, 1},
        {"a pull-up then continues the city shown", pullUp, {{{"p", "2"}, {"city_id", "2765"}}}, 20, {}, "分类",
         "全城"},
        {"a pull-down loads the new city", pullDown, {{{"p", "1"}, {"city_id", "2755"}}}, 10, "西关早茶楼", "分类", "全城",
         futian, 0},
        {"a district picked in the city picker names the column",
         [&] {
             // A district set on the delegate, as the city picker sets it, is read at the next
             // pull-down.
             delegate.setCurrentArea("天河区");
             delegate.setCurrentAreaId("2756");
             pullDown();
         },
         {{{"p", "1"}, {"city_id", "2755"}, {"area_id", "2756"}}}, 2, "天河优品超市", "分类", "天河区"},
        {"a parent only opens its sub-categories",
         [&] { pickNamed(screen, 0, false, "餐饮"); }, {}, 2, {}, "分类", "天河区", subCategories, 6},
        {"another parent shows none of the last one's",
         [&] {
             // The second parent's sub-category reply is held open, so none of its rows show and
             // the first parent's rows are cleared.
             server.scriptOnce(kCategories,
                               Reply::json(QJsonObject{{"status", 1},
                                                       {"data", QJsonArray{QJsonObject{{"cate_id", "201"},
                                                                                       {"cate_name", "KTV"}}}}})
                                   .held());
             pickNamed(screen, 0, false, "休闲娱乐");
         },
         {}, 2, {}, "分类", "天河区", subCategories, 0},
        {"a parent whose sub-categories fail shows none",
         [&] {
             // The held reply is released and settles before the next failure is scripted.
             server.releaseAll();
             settle();
             refuseNext(kCategories, [&] { pickNamed(screen, 0, false, "餐饮"); });
         },
         {}, 2, {}, "分类", "天河区", subCategories, 0},
        {"a late reply for an older parent is dropped",
         [&] {
             // The first parent's reply is held while a second parent is picked. When it is
             // released late it is dropped, and the list shows the second parent's 4 rows.
             server.scriptOnce(kCategories,
                               Reply::json(QJsonObject{{"status", 1},
                                                       {"data", QJsonArray{QJsonObject{{"cate_id", "301"},
                                                                                       {"cate_name", "洗衣护理"}}}}})
                                   .held());
             pickNamed(screen, 0, false, "生活服务");
             pickNamed(screen, 0, false, "酒店");
             server.releaseAll();
             settle();
         },
         {}, 2, {}, "分类", "天河区", subCategories, 4},
        {"a sub-category whose first page fails keeps the category shown",
         [&] { refuseNext(kStoreList, [&] { pickNamed(screen, 0, true, "商务酒店"); }); },
         {{{"p", "1"}, {"top_id", "4"}, {"cate_id", "401"}}}, 2, "天河优品超市", "分类", "天河区"},
        {"a sub-category sends its own parent", [&] { pickNamed(screen, 0, true, "商务酒店"); },
         {{{"p", "1"}, {"top_id", "4"}, {"cate_id", "401"}}}, 0, {}, "商务酒店", "天河区"},
    };
    // For each step, only the store-list requests it caused are compared, counted from before it
    // ran. The inner guard compares only requests that exist, so a count mismatch is reported
    // without reading past the end.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = server.requestCount(kStoreList);
        step.act();
        settle();
        const QList<shopserver::Request> all = server.requestsFor(kStoreList);
        EXPECT_EQ(all.size() - before, step.sent.size());
        for (int i = 0; i < step.sent.size() && before + i < all.size(); ++i) {
            const shopserver::Params& expected = step.sent.at(i);
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_EQ(all.at(before + i).param(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(screen->storeList().size(), step.rows) << storeNames(screen).join(",").toStdString();
        EXPECT_EQ(screen->tableView()->numberOfRows(0), step.rows);
        if (!step.oneStore.isEmpty())
            EXPECT_TRUE(storeNames(screen).contains(step.oneStore)) << storeNames(screen).join(",").toStdString();
        EXPECT_EQ(menu->title(YMDropMenuView::CategoryColumn), step.categoryTitle);
        EXPECT_EQ(menu->title(YMDropMenuView::DistrictColumn), step.districtTitle);
        if (step.menuFigure)
            EXPECT_EQ(step.menuFigure(), step.menuFigureIs);
        if (!step.sortTitle.isEmpty())
            EXPECT_EQ(menu->title(YMDropMenuView::SortColumn), step.sortTitle);
    }
}

TEST_F(MerchantsTest, TheMapOpensOnTheFixWithTheListedStores)
{
    // The device position is set before the tab opens, so it is the fix the map waits for.
    placeDevice(22.5431, 114.0579);
    BussinessViewController* screen = open();
    NavigationController* nav = screen->navigationController();
    QTest::mouseClick(screen->mapButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), screen); // not before the fix
    // The map is pushed only once a position fix is in, so right after the tap the list screen is
    // still on top.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != screen; }));
    auto* map = qobject_cast<BaiduMapViewController*>(nav->topViewController());
    ASSERT_NE(map, nullptr);
    // The fix reaches the map as text with six decimals: 22.5431 becomes 22.543100.
    EXPECT_EQ(map->latitude(), "22.543100");
    EXPECT_EQ(map->longitude(), "114.057900");
    EXPECT_TRUE(map->isPitchSelf());
    EXPECT_EQ(map->storeArray(), screen->storeList());
    EXPECT_FALSE(screen->isLoading());

    // The list measures from the fix from now on.
    nav->popViewController(false);
    pickNamed(screen, 2, false, "离我最近");
    // After the fix, the list's lat parameter is the fix's value rather than the delegate's
    // 22.532482.
    EXPECT_EQ(server.lastRequest(kStoreList).param("lat"), "22.543100");
}

// Where the desktop's position source answers nothing, the first map of
// the run waits for it to time out; the next one opens at once.
TEST_F(MerchantsTest, OnlyTheFirstMapWaitsForASilentPositionSource)
{
    // The desktop position source never answers, so only LocationService's timeout ends the first
    // wait.
    LocationService::setDesktopSourceFactory(
        [](QObject* parent) { return new testsupport::FakePositionSource(testsupport::FakePositionSource::Kind::Silent, parent); });
    BussinessViewController* screen = open();
    NavigationController* nav = screen->navigationController();
    struct Opening {
        const char* name;
        double waited; // seconds on the clock until the map shows
    };
    const Opening openings[] = {
        {"first", LocationService::kSourceTimeout},
        {"second", 0},
        {"third", 0},
    };
    // Each opening measures clock time from the tap. Up to 20 half-second steps, 10 seconds in
    // all, are tried, stopping once the map is pushed.
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        const double start = clock().now();
        QTest::mouseClick(screen->mapButton(), Qt::LeftButton);
        waitUntil([&] { return nav->topViewController() != screen; }, 500);
        for (int step = 0; step < 20 && nav->topViewController() == screen; ++step) {
            clock().advance(0.5);
            waitUntil([&] { return nav->topViewController() != screen; }, 20);
        }
        ASSERT_NE(qobject_cast<BaiduMapViewController*>(nav->topViewController()), nullptr);
        // Time passes only in half-second steps, so the first opening matches kSourceTimeout
        // exactly only when that timeout is a multiple of 0.5.
        EXPECT_DOUBLE_EQ(clock().now() - start, opening.waited);
        EXPECT_FALSE(screen->isLoading());
        nav->popViewController(false);
    }
}

TEST_F(MerchantsTest, SearchBoxAndRowsOpenTheirScreens)
{
    BussinessViewController* screen = open();
    NavigationController* nav = screen->navigationController();
    QTest::mouseClick(screen->searchBox(), Qt::LeftButton);
    auto* search = qobject_cast<SearchViewController*>(nav->topViewController());
    ASSERT_NE(search, nullptr);
    // The search screen receives the delegate's city id.
    EXPECT_EQ(search->currentCityId(), "2765");
    nav->popViewController(false);

    QWidget* row = screen->tableView()->cellForRow({0, 1});
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), screen->storeList().at(1)["store_id"].toString());
    // The detail screen receives the delegate's latitude, 22.532482.
    EXPECT_EQ(detail->latitude(), "22.532482");
}

} // namespace

// Without a fix (the device fallback answers), the map centres on the
// stores listed, not on the fallback the list was measured from.
TEST_F(MerchantsTest, WithoutAFixTheMapCentresOnTheListedStores)
{
    // This position source fails, so no fix is obtained before the map opens.
    LocationService::setDesktopSourceFactory(
        [](QObject* parent) { return new testsupport::FakePositionSource(testsupport::FakePositionSource::Kind::Fails, parent); });
    BussinessViewController* screen = open();
    NavigationController* nav = screen->navigationController();
    // The bounds start inverted so that the first store with a position sets all four. Stores at
    // 0,0 count as having no position and are skipped.
    double south = 90, north = -90, west = 180, east = -180;
    for (const QJsonValue& store : screen->storeList()) {
        const double lat = Json::real(store["lat_api"]);
        const double lng = Json::real(store["lng_api"]);
        if (lat == 0 && lng == 0)
            continue;
        south = std::min(south, lat);
        north = std::max(north, lat);
        west = std::min(west, lng);
        east = std::max(east, lng);
    }
    // If south is still 90, no listed store had a position.
    ASSERT_LT(south, 90) << "the demo list has stores with positions";
    QTest::mouseClick(screen->mapButton(), Qt::LeftButton);
    for (int step = 0; step < 20 && nav->topViewController() == screen; ++step) {
        clock().advance(0.5);
        waitUntil([&] { return nav->topViewController() != screen; }, 20);
    }
    auto* map = qobject_cast<BaiduMapViewController*>(nav->topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isPitchSelf());
    EXPECT_EQ(map->userAnnotation(), nullptr) << "no pin says where the member is";
    const MapCoordinate centre = map->mapView()->centerCoordinate();
    // The centre is the middle of the box: for example, latitudes 22.50 and 22.56 give 22.53.
    EXPECT_NEAR(centre.latitude, (south + north) / 2, 1e-9);
    EXPECT_NEAR(centre.longitude, (west + east) / 2, 1e-9);
}

// A filter changed while the shop is slow: the loading cue shows until the
// list under the new title is that filter's.
TEST_F(MerchantsTest, AFilterChangedWhileTheShopIsSlowShowsTheCueUntilItsListCame)
{
    BussinessViewController* screen = open();
    settle();
    EXPECT_FALSE(screen->isLoading());
    // The next store-list reply is held, so the request for the new sort stays open.
    server.holdDemoAnswers(kStoreList, 1);
    pickNamed(screen, 2, false, "离我最近");
    EXPECT_EQ(screen->menuView()->title(YMDropMenuView::SortColumn), "离我最近");
    EXPECT_EQ(server.heldCount(kStoreList), 1);
    EXPECT_TRUE(screen->isLoading()) << "the list under the new title is still the old filter's";
    server.releaseAll();
    settle();
    EXPECT_FALSE(screen->isLoading());
    // storeListParameters(1) gives the parameters page 1 would be sent with now. The request that
    // went through carries the same sort.
    EXPECT_EQ(server.lastRequest(kStoreList).param("sort"), screen->storeListParameters(1).value("sort").toString());
}

// A store's discount on this tab reads as the home list reads it: an
// unreadable one shows as none, never "NaN折".
TEST_F(MerchantsTest, TheListShowsADiscountAsTheHomeListDoes)
{
    struct Case {
        const char* name;
        QJsonValue sent;
        QString shown;
    };
    const QList<Case> cases = {
        {"a decimal text", "8.5", QStringLiteral("8.5折")},
        {"a number", 9, QStringLiteral("9折")},
        {"NaN", "NaN", QString()},
        {"-Infinity", "-Infinity", QString()},
        {"past any discount", 1e308, QString()},
        {"hexadecimal", "0x1A", QString()},
        {"missing", QJsonValue(), QString()},
    };
    QJsonValue sent;
    // The filter rewrites every store in each store-list demo reply. The case's value replaces
    // store_disvalue, or the field is removed when the value is null, as in the missing case.
    // Other routes pass through unchanged.
    server.setDemoReplyFilter([&](const shopserver::Request& request, Reply& reply) {
        if (request.routeKey != kStoreList)
            return;
        QJsonObject object = QJsonDocument::fromJson(reply.body).object();
        QJsonArray stores = object.value("data").toArray();
        for (qsizetype i = 0; i < stores.size(); ++i) {
            QJsonObject store = stores.at(i).toObject();
            if (sent.isNull())
                store.remove("store_disvalue");
            else
                store.insert("store_disvalue", sent);
            stores.replace(i, store);
        }
        object.insert("data", stores);
        reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    });
    BussinessViewController* screen = open();
    // Each case refreshes the same screen, advances the clock one second so the delayed load runs,
    // then reads the first row's discount label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent = c.sent;
        screen->refreshData();
        clock().advance(1);
        settle();
        ASSERT_FALSE(screen->storeList().isEmpty());
        auto* cell = qobject_cast<CollectionCell*>(screen->tableView()->cellForRow({0, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->discountLabel()->text(), c.shown);
    }
    // The filter captures the local sent by reference. Clearing it before the test body ends keeps
    // later replies, such as those awaited in TearDown's settle, from reading it.
    server.setDemoReplyFilter({});
}
