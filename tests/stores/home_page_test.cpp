// The home page over loopback HTTP: its start-up chain, store paging, saved
// city, bar fade and "city not opened" notice.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/controls/showError.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/table/RefreshComponent.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/home/HomeItemsCell.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageCell.h"
#include "stores/home/HomePageViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Route keys as the test server records them.
const QString kHeadlines = "home/advertIndex12";
const QString kStorePage = "home";
const QString kHotCities = "hatch/get_hatch_city";

QJsonObject headlinesReply()
{
    // A successful headlines reply with one headline in index1 and an empty index2.
    return QJsonObject{{"status", 1},
                       {"data", QJsonObject{{"index1", QJsonArray{QJsonObject{{"title", "头条"}, {"url", ""}}}},
                                            {"index2", QJsonArray{}}}}};
}

// A store page of `count` stores whose ids start with `prefix`.
QJsonObject storePageReply(const QString& prefix, int count, int pageTotal, int storeNum = 30)
{
    // Store ids are the prefix followed by the index, e.g. prefix "s" with count 3 gives "s0",
    // "s1", "s2"; names follow the same numbering.
    QJsonArray stores;
    for (int i = 0; i < count; ++i)
        stores.append(QJsonObject{{"store_id", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                  {"store_name", QStringLiteral("店%1").arg(i)}});
    return QJsonObject{{"status", 1},
                       {"data", QJsonObject{{"advert_list", QJsonArray{}},
                                            {"cate_list", QJsonArray{}},
                                            {"store_num", storeNum},
                                            {"store_list", stores},
                                            {"page_total", pageTotal}}}};
}

// A transport failure. (A dropped connection would be retried once by the
// network stack and then reach the demo.)
Reply broken()
{
    // An empty body with HTTP status 500.
    return Reply::json(QJsonObject{}, 500);
}

class HomePageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        // API replies only (pictures load beside them).
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter,
                         [this](QNetworkReply* reply) {
                             // Only replies whose URL path contains index.php count as API
                             // answers; settle() waits on this counter.
                             if (reply->url().path().contains("index.php"))
                                 ++apiAnswered;
                         });
    }

    void TearDown() override
    {
        window.clear();
        AppTest::TearDown();
    }

    // A fresh home page on screen in its own window, as the root of a stack.
    HomePageViewController* open()
    {
        // The previous page's window is deleted first; on the first call the pointer is null and
        // delete does nothing.
        delete window.data();
        window = new Window;
        window->makeKeyAndVisible();
        auto* home = new HomePageViewController;
        window->setRootViewController(new BaseNavigationController(home));
        // Runs pending events once so the page's start-up work can begin before the test
        // continues.
        QCoreApplication::processEvents();
        return home;
    }

    // Opens the page and waits for the whole start-up chain.
    HomePageViewController* openLoaded()
    {
        HomePageViewController* home = open();
        // The hot city list is the chain's last step, so once it is filled the whole chain has
        // run.
        EXPECT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
        return home;
    }

    // Waits until `count` API replies have been handled, then gives a chained
    // request the time to reach the server.
    void settle(int count)
    {
        // Waits for at least `count` API replies, then idles 150 ms so a request chained on the
        // last reply can reach the server.
        EXPECT_TRUE(waitUntil([&] { return apiAnswered >= count; }));
        waitUntil([] { return false; }, 150);
    }

    QStringList storeIds(HomePageViewController* home)
    {
        QStringList ids;
        for (const QJsonValue& store : home->storeArray())
            ids << store["store_id"].toString();
        return ids;
    }

    static RefreshAutoFooter* footer(HomePageViewController* home) { return home->tableView()->refreshFooter(); }
    static RefreshHeader* header(HomePageViewController* home) { return home->tableView()->refreshHeader(); }

    void pullDown(HomePageViewController* home)
    {
        // A 100 px drag must set the header refreshing; the load itself waits kLoadDelay on the
        // test clock, which the advance then covers.
        home->tableView()->simulatePull(100);
        ASSERT_TRUE(header(home)->isRefreshing());
        clock().advance(HomePageViewController::kLoadDelay);
    }

    void pullUp(HomePageViewController* home)
    {
        footer(home)->beginRefreshing();
        clock().advance(HomePageViewController::kLoadDelay);
    }

    ShopServer server;
    AppDelegate delegate;
    QPointer<Window> window;
    QObject counter;
    // Count of API replies handled, raised by the finished connection set up in SetUp.
    int apiAnswered = 0;
};

TEST_F(HomePageTest, FirstStartLoadsHeadlinesStorePageAndHotCitiesInTurn)
{
    HomePageViewController* home = openLoaded();

    // Image requests are skipped; the API calls must arrive exactly in the order headlines, store
    // page, hot cities.
    QStringList order;
    for (const auto& request : server.requests())
        if (!request.routeKey.startsWith("/images/"))
            order << request.routeKey;
    EXPECT_EQ(order, (QStringList{kHeadlines, kStorePage, kHotCities}));

    // The first store page for the default 深圳市: page 1 of 7 stores, queried at the default point,
    // with region_ids and city_id both set to 2765.
    const shopserver::Params expected{
        {"token", ""},        {"app", "home"},    {"ad_id", "14"},         {"p", "1"},
        {"psize", "7"},       {"top_id", "1"},    {"sort", "1"},           {"lng", "114.027127"},
        {"lat", "22.532482"}, {"distance", ""},   {"region_ids", "2765"},  {"recommended", "1"},
        {"city_id", "2765"},  {"get_storelist", "10"}};
    EXPECT_EQ(server.lastRequest(kStorePage).query, expected);
    EXPECT_EQ(server.lastRequest(kHeadlines).query,
              (shopserver::Params{{"token", ""}, {"app", "home"}, {"act", "advertIndex12"}}));

    EXPECT_EQ(home->hotCityArray(), (QStringList{"深圳市", "广州市", "东莞市"}));
    EXPECT_EQ(home->storeArray().size(), 7);
    // One table row per store in the store section.
    EXPECT_EQ(home->tableView()->numberOfRows(HomePageViewController::StoreSection), 7);
    EXPECT_FALSE(home->headlineArray().isEmpty());
    EXPECT_FALSE(home->bannerArray().isEmpty());
    auto* grid = qobject_cast<HomeItemsCell*>(home->tableView()->cellForRow({0, 0}));
    ASSERT_NE(grid, nullptr);
    // The grid in section 0 shows at most 8 items, fewer when there are fewer.
    EXPECT_EQ(grid->visibleItemCount(), qMin(8, int(home->itemArray().size())));
    // Section 2 holds the stores; its first row shows the first store's name.
    auto* firstStore = qobject_cast<HomePageCell*>(home->tableView()->cellForRow({2, 0}));
    ASSERT_NE(firstStore, nullptr);
    EXPECT_EQ(firstStore->storeNameLabel()->text(), home->storeArray().at(0)["store_name"].toString());
    // The default server has more pages, so the footer stays ready to load.
    EXPECT_EQ(footer(home)->state(), RefreshComponent::State::Idle);
    EXPECT_EQ(home->notOpenedNotice(), nullptr);
    EXPECT_EQ(home->navigationBar()->cityName(), "深圳市");
}

TEST_F(HomePageTest, EachStepStartsOnlyOnThePreviousOnesSuccess)
{
    // The held headlines reply keeps the chain at step one.
    server.script(kHeadlines, Reply::json(headlinesReply()).held());
    HomePageViewController* home = open();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kHeadlines) == 1; }));
    waitUntil([] { return false; }, 150);
    // While the headlines are held, no store page is asked for.
    EXPECT_EQ(server.requestCount(kStorePage), 0);

    server.script(kStorePage, Reply::json(storePageReply("s", 7, 3)).held());
    server.release(kHeadlines);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kStorePage) == 1; }));
    waitUntil([] { return false; }, 150);
    // Likewise, no hot cities request while the store page is held.
    EXPECT_EQ(server.requestCount(kHotCities), 0);

    server.release(kStorePage);
    ASSERT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
    EXPECT_EQ(home->storeArray().size(), 7);
}

TEST_F(HomePageTest, AFailureStopsTheChainAndALaterPullDownDoesNotRestartIt)
{
    const QJsonObject refused{{"status", 0}, {"msg", "失败"}};
    struct Case {
        const char* name;
        QString failingKey;
        Reply reply;
        int headlines, storePages, hotCities; // requests after the start
        int storesShown;
    };
    // A failure at any step stops the later ones. A "code" of 1, or data that is not a list,
    // counts as a failed hot city reply, even with the store list already shown.
    const Case cases[] = {
        {"headlines failing", kHeadlines, broken(), 1, 0, 0, 0},
        {"headlines refused", kHeadlines, Reply::json(refused), 1, 0, 0, 0},
        {"store page failing", kStorePage, broken(), 1, 1, 0, 0},
        {"store page refused", kStorePage, Reply::json(refused), 1, 1, 0, 0},
        {"hot cities failing", kHotCities, broken(), 1, 1, 1, 7},
        {"hot cities refused", kHotCities, Reply::json(QJsonObject{{"code", 1}, {"data", QJsonArray{"深圳市"}}}), 1, 1, 1, 7},
        {"hot cities not a list", kHotCities, Reply::json(QJsonObject{{"code", 0}, {"data", QJsonObject{{"a", "深圳市"}}}}), 1, 1, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.clearScripts();
        apiAnswered = 0;
        // Only the first request on the failing route fails; the pull-down later gets normal
        // replies.
        server.scriptOnce(c.failingKey, c.reply);

        HomePageViewController* home = open();
        // Waits for as many replies as requests the case expects before checking the counts.
        settle(c.headlines + c.storePages + c.hotCities);
        EXPECT_EQ(server.requestCount(kHeadlines), c.headlines);
        EXPECT_EQ(server.requestCount(kStorePage), c.storePages);
        EXPECT_EQ(server.requestCount(kHotCities), c.hotCities);
        EXPECT_TRUE(home->hotCityArray().isEmpty());
        EXPECT_EQ(home->storeArray().size(), c.storesShown);

        // A pull-down (the demo answering now) loads the lists, but the hot
        // cities belong to the start-up only.
        pullDown(home);
        ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
        // The pull-down adds exactly two replies, headlines and page 1.
        settle(c.headlines + c.storePages + c.hotCities + 2);
        EXPECT_EQ(server.requestCount(kHeadlines), c.headlines + 1);
        EXPECT_EQ(server.requestCount(kStorePage), c.storePages + 1);
        EXPECT_EQ(server.requestCount(kHotCities), c.hotCities);
        EXPECT_EQ(home->storeArray().size(), 7);
        EXPECT_TRUE(home->hotCityArray().isEmpty());
    }
}

TEST_F(HomePageTest, HotCitiesWithoutCodeAreTaken)
{
    // A reply with no "code" at all is accepted. The null entry is dropped and the number 12 is
    // kept as the text "12".
    server.script(kHotCities, Reply::json(QJsonObject{{"data", QJsonArray{"广州市", QJsonValue(), 12}}}));
    HomePageViewController* home = openLoaded();
    EXPECT_EQ(home->hotCityArray(), (QStringList{"广州市", "12"}));
}

TEST_F(HomePageTest, PullUpAppendsPagesAndPullDownStartsAgain)
{
    HomePageViewController* home = openLoaded();
    // The first store row is kept so the test can check that appending reuses it.
    QWidget* firstRow = home->tableView()->cellForRow({2, 0});

    // The pull-up waits its half second on the scheduler.
    footer(home)->beginRefreshing();
    // At 0.4 s the pull-up's half-second delay has not passed, so only the start-up store request
    // exists.
    clock().advance(0.4);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.requestCount(kStorePage), 1);
    clock().advance(0.1);
    // 0.4 plus 0.1 reaches the delay; page 2 adds 7 more stores to 7 for 14.
    ASSERT_TRUE(waitUntil([&] { return home->storeArray().size() == 14; }));
    EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "2");
    EXPECT_EQ(home->tableView()->numberOfRows(2), 14);
    EXPECT_EQ(home->tableView()->cellForRow({2, 0}), firstRow); // appended, not rebuilt
    EXPECT_EQ(footer(home)->state(), RefreshComponent::State::Idle);

    // A failed page is asked for again, not skipped.
    const Reply failures[] = {broken(), Reply::json(QJsonObject{{"status", 0}})};
    for (const Reply& failure : failures) {
        server.scriptOnce(kStorePage, failure);
        const int before = server.requestCount(kStorePage);
        pullUp(home);
        ASSERT_TRUE(waitUntil([&] { return !footer(home)->isRefreshing(); }));
        EXPECT_EQ(server.requestCount(kStorePage), before + 1);
        // Every retry asks for page 3 again, while currentPage stays at 2 until a page succeeds.
        EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "3");
        EXPECT_EQ(home->storeArray().size(), 14);
        EXPECT_EQ(home->currentPage(), 2);
    }
    pullUp(home);
    ASSERT_TRUE(waitUntil([&] { return home->storeArray().size() == 21; }));
    EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "3");

    // The demo city has 25 recommended stores: page 4 is its last.
    pullUp(home);
    // Pages 1 to 3 give 21 stores and page 4 the last 4, making 25; the footer then reports no
    // more data.
    ASSERT_TRUE(waitUntil([&] { return home->storeArray().size() == 25; }));
    EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "4");
    EXPECT_EQ(footer(home)->state(), RefreshComponent::State::NoMoreData);
    QStringList ids = storeIds(home);
    // No store appears twice across pages.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 25);

    // Pull-down: the headlines, then page 1 replaces the list; the footer
    // can load again.
    const int headlines = server.requestCount(kHeadlines);
    pullDown(home);
    ASSERT_TRUE(waitUntil([&] { return home->storeArray().size() == 7; }));
    EXPECT_EQ(server.requestCount(kHeadlines), headlines + 1);
    EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "1");
    EXPECT_FALSE(header(home)->isRefreshing());
    EXPECT_EQ(footer(home)->state(), RefreshComponent::State::Idle);
    EXPECT_EQ(home->tableView()->numberOfRows(2), 7);

    // A pull-down whose headlines fail stops there, keeps the list and
    // stops spinning.
    server.scriptOnce(kHeadlines, broken());
    const int pages = server.requestCount(kStorePage);
    pullDown(home);
    ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
    EXPECT_EQ(server.requestCount(kStorePage), pages);
    EXPECT_EQ(home->storeArray().size(), 7);
}

TEST_F(HomePageTest, PageTotalDecidesWhetherMoreCanLoad)
{
    struct Case {
        int pageTotal;
        RefreshComponent::State footerState;
    };
    // Only a page_total above 1 leaves something after page 1: 0 and 1 both end the list, 2 lets
    // the footer load again.
    const Case cases[] = {{0, RefreshComponent::State::NoMoreData},
                          {1, RefreshComponent::State::NoMoreData},
                          {2, RefreshComponent::State::Idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageTotal);
        server.script(kStorePage, Reply::json(storePageReply("s", 7, c.pageTotal)));
        HomePageViewController* home = openLoaded();
        EXPECT_EQ(footer(home)->state(), c.footerState);
    }
}

TEST_F(HomePageTest, RepliesForAReplacedListAreDropped)
{
    HomePageViewController* home = openLoaded();

    // A pull-up is out when the user pulls down: page 1 comes back first,
    // the late page 2 must not land behind it.
    server.scriptOnce(kStorePage, Reply::json(storePageReply("late", 7, 4)).held());
    pullUp(home);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kStorePage) == 1; }));
    pullDown(home);
    // The pull-down stops the pending pull-up at once.
    EXPECT_FALSE(footer(home)->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
    const QStringList fresh = storeIds(home);
    EXPECT_EQ(fresh.size(), 7);
    server.release(kStorePage);
    waitUntil([&] { return server.heldCount() == 0; });
    // One more reply, the late page, must be handled before checking that it was dropped.
    settle(apiAnswered + 1);
    EXPECT_EQ(storeIds(home), fresh);
    EXPECT_EQ(home->tableView()->numberOfRows(2), 7);

    // While a pull-down is under way a pull-up asks for nothing: its page
    // would follow the list about to be replaced.
    server.scriptOnce(kStorePage, Reply::json(storePageReply("new", 7, 4)).held());
    pullDown(home);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kStorePage) == 1; }));
    const int pages = server.requestCount(kStorePage);
    // A pull-up during a pull-down is refused on the spot: the footer does not spin and no request
    // goes out.
    pullUp(home);
    EXPECT_FALSE(footer(home)->isRefreshing());
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.requestCount(kStorePage), pages);
    server.release(kStorePage);
    ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
    // The held page 1 with ids "new0" and up replaces the list.
    EXPECT_EQ(storeIds(home).first(), "new0");

    // The next pull-up follows the new list.
    pullUp(home);
    ASSERT_TRUE(waitUntil([&] { return home->storeArray().size() == 14; }));
    // After the replacement, paging starts again from page 2.
    EXPECT_EQ(server.lastRequest(kStorePage).param("p"), "2");
}

TEST_F(HomePageTest, SavedCityIsUsedOnlyWhenComplete)
{
    struct Case {
        const char* name;
        QVariantMap saved;
        QString city, cityId, lat, lng;
    };
    // The defaults used when the saved city is incomplete.
    const QString sz = "深圳市", szId = "2765", szLat = "22.532482", szLng = "114.027127";
    const QVariantMap guangzhou{{"lastCity", "广州市"},
                                {"lastCityID", "2755"},
                                {"lastLatitude", "23.129110"},
                                {"lastLongitude", "113.264385"}};
    auto without = [&](const QString& key) {
        QVariantMap m = guangzhou;
        m.remove(key);
        return m;
    };
    auto emptied = [&](const QString& key) {
        QVariantMap m = guangzhou;
        m[key] = "";
        return m;
    };
    // In every listed case with a key missing or empty, all four values fall back to the defaults;
    // saved and default values are never mixed.
    const Case cases[] = {
        {"nothing saved", {}, sz, szId, szLat, szLng},
        {"all saved", guangzhou, "广州市", "2755", "23.129110", "113.264385"},
        {"no city name", without("lastCity"), sz, szId, szLat, szLng},
        {"empty city name", emptied("lastCity"), sz, szId, szLat, szLng},
        {"no city id", without("lastCityID"), sz, szId, szLat, szLng},
        {"no latitude", without("lastLatitude"), sz, szId, szLat, szLng},
        {"no longitude", without("lastLongitude"), sz, szId, szLat, szLng},
        {"empty longitude", emptied("lastLongitude"), sz, szId, szLat, szLng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString key : {"lastCity", "lastCityID", "lastLatitude", "lastLongitude"})
            UserDefaults::standard().removeObjectForKey(key);
        for (auto it = c.saved.begin(); it != c.saved.end(); ++it)
            UserDefaults::standard().setObject(it.key(), it.value());
        server.clearRequests();
        // The application's area is seeded so the test can check that opening the home page leaves
        // it untouched.
        delegate.setCurrentArea("旧区");

        HomePageViewController* home = open();
        EXPECT_EQ(home->navigationBar()->cityName(), c.city);
        EXPECT_EQ(delegate.currentCity(), c.city);
        EXPECT_EQ(delegate.currentCityID(), c.cityId);
        EXPECT_EQ(delegate.currentLatitude(), c.lat);
        EXPECT_EQ(delegate.currentLongitude(), c.lng);
        // The area id is set to an empty, non-null string, while the home page's own area stays
        // null.
        EXPECT_TRUE(delegate.currentAreaId().isEmpty());
        EXPECT_FALSE(delegate.currentAreaId().isNull());
        EXPECT_EQ(delegate.currentArea(), "旧区"); // not the home page's to write
        EXPECT_TRUE(home->currentArea().isNull());

        // The first store page uses whichever city and position won: the saved ones when complete,
        // else the defaults.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kStorePage) == 1; }));
        const auto request = server.lastRequest(kStorePage);
        EXPECT_EQ(request.param("region_ids"), c.cityId);
        EXPECT_EQ(request.param("city_id"), c.cityId);
        EXPECT_EQ(request.param("lat"), c.lat);
        EXPECT_EQ(request.param("lng"), c.lng);
    }
}

TEST_F(HomePageTest, BarFadesWithTheScroll)
{
    HomePageViewController* home = openLoaded();
    HomeNavigationBar* bar = home->navigationBar();
    EXPECT_EQ(bar->transparent(), "yes");
    EXPECT_EQ(home->navigationBarTargetAlpha(), 1);

    struct Step {
        double y;
        double bgAlpha;
        const char* transparent;
        double barAlpha;
    };
    // Each step scrolls on from the one before, starting at rest (0).
    const Step steps[] = {
        {32, 0.5, "yes", 1},         // under 64: the white grows with the scroll
        {64, 0.5, "yes", 1},         // exactly 64: nothing changes
        {65, 1, "no", 1},            // past 64 going down the list: opaque
        {100, 1, "no", 1},
        {80, 1, "no", 1},            // past 64 going back up: unchanged
        {48, 0.75, "yes", 1},        // back under 64
        {0, 0, "yes", 1},
        {-10, 0, "yes", 0},          // pulled past the top: the bar fades out
        {-5, 0, "yes", 0},           // still above the top: stays out
        {16, 0.25, "yes", 1},        // back into the list: fades in
        {200, 1, "no", 1},
        {-20, 1, "no", 0},           // one jump above the top: only the fade
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        home->tableView()->setContentOffset(QPointF(0, s.y));
        EXPECT_NEAR(bar->bgColor().alphaF(), s.bgAlpha, 0.01);
        // Only the alpha changes; the colour stays white.
        EXPECT_EQ(bar->bgColor().rgb() & 0xffffff, 0xffffffu);
        EXPECT_EQ(bar->transparent(), s.transparent);
        EXPECT_EQ(home->navigationBarTargetAlpha(), s.barAlpha);
        // A faded-out bar ignores the mouse, so touches reach the list below it.
        EXPECT_EQ(bar->testAttribute(Qt::WA_TransparentForMouseEvents), s.barAlpha == 0);
    }
}

TEST_F(HomePageTest, NotOpenedNoticeShowsOnceAtATime)
{
    // 东莞市 with id 2786 is saved complete, so it is used at start and its store page brings the
    // notice.
    UserDefaults::standard().setObject("lastCity", "东莞市");
    UserDefaults::standard().setObject("lastCityID", "2786");
    UserDefaults::standard().setObject("lastLatitude", "23.020536");
    UserDefaults::standard().setObject("lastLongitude", "113.751765");
    HomePageViewController* home = openLoaded();
    ASSERT_EQ(showError::visibleNotices(home).size(), 1);
    showError* notice = home->notOpenedNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->recommendCode()->text(), "此城市暂未开通");
    EXPECT_EQ(notice->acceptCLick()->text(), "确定");
    // The notice covers the whole home page.
    EXPECT_EQ(notice->geometry(), home->rect());

    // Another reply saying so while it is up adds nothing.
    pullDown(home);
    ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
    EXPECT_EQ(showError::visibleNotices(home).size(), 1);

    // Closed, the next such reply shows it again.
    notice->acceptCLick()->click();
    EXPECT_EQ(showError::visibleNotices(home).size(), 0);
    EXPECT_EQ(home->notOpenedNotice(), nullptr);
    pullDown(home);
    ASSERT_TRUE(waitUntil([&] { return !header(home)->isRefreshing(); }));
    EXPECT_EQ(showError::visibleNotices(home).size(), 1);
}

TEST_F(HomePageTest, PlatformBarIsHiddenOnlyWhileTheHomePageShows)
{
    HomePageViewController* home = open();
    NavigationController* nav = home->navigationController();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The page draws its own 64-pixel bar across the window, with the table filling the whole page
    // beneath it.
    EXPECT_EQ(home->navigationBar()->geometry(), QRect(0, 0, Window::kWidth, 64));
    EXPECT_EQ(home->tableView()->geometry(), home->rect());
    EXPECT_TRUE(home->tableView()->isVisible());
    EXPECT_TRUE(home->navigationBar()->isVisible());

    // A pushed screen gets the platform bar back; returning to the home page hides it again.
    nav->pushViewController(new ViewController, false);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewController(false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

} // namespace

TEST_F(HomePageTest, ATenThousandStoreReplyMakesRowsOnlyForWhatIsOnScreen)
{
    // One page of 10000 stores, so page_total 1 also ends paging.
    server.script(kStorePage, Reply::json(storePageReply("s", 10000, 1, 10000)));
    HomePageViewController* home = openLoaded();
    ASSERT_EQ(home->storeArray().size(), 10000);
    TableView* table = home->tableView();
    EXPECT_EQ(table->numberOfRows(HomePageViewController::StoreSection), 10000);
    auto storeRows = [&] { return table->contentView()->findChildren<HomePageCell*>().size(); };
    // Only the rows on screen get widgets: at most 6 for 10000 stores.
    EXPECT_LE(storeRows(), 6);

    // The far end is reached, shows its own store and costs no more rows.
    auto* last = qobject_cast<HomePageCell*>(
        testsupport::scrollToRow(table, {HomePageViewController::StoreSection, 9999}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->storeNameLabel()->text(), QStringLiteral("店9999"));
    // Reaching the far end adds at most two more row widgets.
    EXPECT_LE(storeRows(), 8);
    EXPECT_EQ(footer(home)->state(), RefreshComponent::State::NoMoreData);
}
