// The home page's city: a picked city's chain (id, headlines, store page,
// saved keys, "changeCity"), its overlap guard and failures, a picked
// district, and the located city's offer to switch.
#include "support/FakePositionSource.h"
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/controls/showError.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/location/LocationService.h"
#include "platform/overlay/AlertView.h"
#include "platform/table/RefreshComponent.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/city/ZQCityPickerController.h"
#include "stores/home/HomeCityHandler.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageViewController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Route keys under which the test server records requests. After a pick the chain runs kCityId,
// which turns the picked name into an id, then kHeadlines, then kStorePage; kHotCities belongs to
// start-up only.
const QString kCityId = "home/get_area_id";
const QString kHeadlines = "home/advertIndex12";
const QString kStorePage = "home";
const QString kHotCities = "hatch/get_hatch_city";

// Searches every group of CityData::groups() and returns the first city whose name matches. An
// unknown name falls through to a default-constructed ZQCity, so a misspelled name becomes an
// empty pick rather than a test error.
ZQCity city(const QString& name)
{
    for (const ZQCityGroup& group : CityData::groups())
        for (const ZQCity& c : group.arrayCitys)
            if (c.cityName == name)
                return c;
    return {};
}

// Fixture for the city tests. It starts the shop server and counts "changeCity" notifications. Its
// helpers place the device, open an already located home page, pick a city and wait for a pick's
// chain to end.
class HomeCityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The server has to be up before any page opens, because open() waits for the whole
        // start-up chain to run against it.
        ASSERT_TRUE(testsupport::startShopServer(server));
        // Every "changeCity" notification raises changeCity. Tests set it back to 0 when
        // notifications from opening the page must not count.
        NotificationCenter::defaultCenter().addObserver(&observer, "changeCity", [this](const QVariant&) { ++changeCity; });
    }

    void TearDown() override
    {
        // clear() only nulls the guarded pointer; it does not delete the window.
        window.clear();
        AppTest::TearDown();
        // Settings are reloaded after the base teardown so that Config no longer holds the
        // position placeDevice wrote in memory.
        Config::instance().reloadSettings();
    }

    // Where the device is, as a user sets it in settings.json.
    void placeDevice(double latitude, double longitude)
    {
        // The file is rewritten whole with only the two position keys, so any other setting in it
        // is gone for the rest of the test.
        QFile file(Config::instance().home() + "/settings.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"deviceLatitude", latitude}, {"deviceLongitude", longitude}}).toJson());
        file.close();
        // Config reads the file only on reload; without this the next open() would still see the
        // old position.
        Config::instance().reloadSettings();
    }

    // The home page with its start-up chain done and the device located.
    HomePageViewController* open()
    {
        // Each call makes a new window. The QPointer member reads null once that window is
        // deleted.
        window = new Window;
        window->makeKeyAndVisible();
        auto* home = new HomePageViewController;
        window->setRootViewController(new BaseNavigationController(home));
        // The hot city list is the last step of the start-up chain, so a non-empty list means the
        // chain has finished.
        EXPECT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
        // The position is sought only a moment after the first paint.
        EXPECT_TRUE(home->locationCity().isEmpty());
        // The position lookup starts only after the test clock passes the window's settle time, so
        // nothing is located until this advance.
        clock().advance(Window::kStartSettleSeconds);
        EXPECT_TRUE(waitUntil([&] { return !home->locationCity().isEmpty(); }));
        // Start-up requests are dropped so that apiOrder and lastRequest see only what the test
        // does afterwards.
        server.clearRequests();
        return home;
    }

    QStringList apiOrder()
    {
        // Lists the route keys of the recorded requests in arrival order. Image fetches are left
        // out because their timing depends on pictures loading beside the API calls.
        QStringList order;
        for (const auto& request : server.requests())
            if (!request.routeKey.startsWith("/images/"))
                order << request.routeKey;
        return order;
    }

    void pick(HomePageViewController* home, const QString& name)
    {
        // Calls the handler's picker callback directly with a null picker, skipping the picker UI.
        // The ZQCity comes from the name lookup above.
        home->cityHandler()->cityPickerControllerDidSelectCity(nullptr, city(name));
    }

    bool chainDone(HomePageViewController* home, const QString& cityId)
    {
        // loadedPage is already 1 after start-up, so it is the saved "lastCityID" that tells the
        // new city's finished chain apart from the old one.
        return waitUntil([&] { return UserDefaults::standard().stringForKey("lastCityID") == cityId && home->loadedPage() == 1; });
    }

    ShopServer server;
    AppDelegate delegate;
    // A guarded pointer, so a window deleted inside a test reads as null here instead of dangling.
    QPointer<Window> window;
    // Owner under which the "changeCity" observer is registered.
    QObject observer;
    int changeCity = 0;
};

TEST_F(HomeCityTest, PickedCityRunsTheWholeChain)
{
    // This point locates the device in 深圳市, the city shown at start, so no offer to switch
    // appears.
    placeDevice(22.532482, 114.027127);
    HomePageViewController* home = open();
    EXPECT_EQ(home->locationCity(), "深圳市");
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());

    // Through the bar and the picker, as a user does it.
    QTest::mouseClick(home->navigationBar()->cityArea(), Qt::LeftButton);
    // Tapping the bar's city area has pushed the picker on top of the home page's stack.
    auto* picker = qobject_cast<ZQCityPickerController*>(home->navigationController()->topViewController());
    ASSERT_NE(picker, nullptr);
    // The picker gets the located city's id and the home page's own hot city list.
    EXPECT_EQ(picker->locationCityID(), "2765");
    EXPECT_EQ(picker->hotCitys(), home->hotCityArray());
    picker->didSelctedCity(city("广州市"));

    // The bar and the application's name change at once.
    EXPECT_EQ(home->navigationBar()->cityName(), "广州市");
    EXPECT_EQ(delegate.currentCity(), "广州市");
    // The new city is "2755"; chainDone waits for it to be saved and for page 1 to load.
    ASSERT_TRUE(chainDone(home, "2755"));

    QStringList order = apiOrder();
    // The picker asks for the picked city's districts on its own route, interleaved with the
    // chain, so those requests are removed before the order check.
    order.removeAll("home/get_area"); // the picker's districts
    // Only the first three entries are compared; anything later, such as image-free follow-ups,
    // does not matter here.
    EXPECT_EQ(order.mid(0, 3), (QStringList{kCityId, kHeadlines, kStorePage}));
    EXPECT_EQ(server.lastRequest(kCityId).param("city"), "广州市");
    EXPECT_EQ(server.lastRequest(kStorePage).param("city_id"), "2755");
    // Both city_id and region_ids carry the new id: a picked city queries the whole city, not a
    // district.
    EXPECT_EQ(server.lastRequest(kStorePage).param("region_ids"), "2755");
    EXPECT_EQ(home->currentCityID(), "2755");
    EXPECT_EQ(delegate.currentCityID(), "2755");
    // A picked city leaves the application with no district id.
    EXPECT_EQ(delegate.currentAreaId(), "");
    const UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("lastCity"), "广州市");
    // The saved position strings are the home page's current ones, written once the chain
    // succeeds.
    EXPECT_EQ(defaults.stringForKey("lastLatitude"), home->currentLatitude());
    EXPECT_EQ(defaults.stringForKey("lastLongitude"), home->currentLongitude());
    EXPECT_EQ(changeCity, 1);
    // 2755 is an open city, so no "not opened" notice is shown.
    EXPECT_EQ(home->notOpenedNotice(), nullptr);
    EXPECT_FALSE(home->storeArray().isEmpty());
}

TEST_F(HomeCityTest, OnlyTheLatestPickApplies)
{
    placeDevice(22.532482, 114.027127);
    HomePageViewController* home = open();
    // The first pick's id is late; a second pick overtakes it.
    server.scriptOnce(kCityId, Reply::json(QJsonObject{{"status", 1}, {"data", "2786"}}).held());
    pick(home, "东莞市");
    // Waiting until the first request is actually held guarantees the second pick is the later
    // one.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kCityId) == 1; }));
    pick(home, "广州市");
    ASSERT_TRUE(chainDone(home, "2755"));
    // The stale id arrives only after 广州市's chain has completed.
    server.release(kCityId);
    // The predicate never holds, so this just runs the event loop for 200 ms and lets the stale
    // reply be handled.
    waitUntil([] { return false; }, 200);

    EXPECT_EQ(home->currentCity(), "广州市");
    EXPECT_EQ(home->currentCityID(), "2755");
    EXPECT_EQ(delegate.currentCityID(), "2755");
    EXPECT_EQ(home->navigationBar()->cityName(), "广州市");
    // Every store page request, including any sent after the release, must carry 广州市's id.
    for (const auto& request : server.requestsFor(kStorePage))
        EXPECT_EQ(request.param("city_id"), "2755");
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastCity"), "广州市");
    EXPECT_EQ(changeCity, 1);
}

TEST_F(HomeCityTest, FailuresKeepNameAndIdTogether)
{
    placeDevice(22.532482, 114.027127);
    struct Case {
        const char* name;
        QString failing;     // route that fails
        QString shownCity;   // the bar and the application afterwards
        QString shownId;
        bool listEmptied;
    };
    const QList<Case> cases = {
        // No id for the new city: the city before stays, name and id.
        {"id refused", kCityId, "深圳市", "2765", false},
        // The id came but the lists did not: the old city's stores go.
        {"headlines fail", kHeadlines, "广州市", "2755", true},
        {"store page fails", kStorePage, "广州市", "2755", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the saved city makes every open() start from the 深圳市 defaults. That is why the
        // "id refused" case can expect 深圳市 and 2765, and why lastCity can be checked as empty
        // below.
        UserDefaults::standard().removeObjectForKey("lastCity");
        UserDefaults::standard().removeObjectForKey("lastCityID");
        UserDefaults::standard().removeObjectForKey("lastLatitude");
        UserDefaults::standard().removeObjectForKey("lastLongitude");
        // Scripts from the previous case are dropped; script() then makes the failing route fail
        // for every request in this case, not just the first.
        server.clearScripts();
        HomePageViewController* home = open();
        ASSERT_FALSE(home->storeArray().isEmpty());
        changeCity = 0;
        server.script(c.failing, Reply::json(QJsonObject{{"status", 0}, {"msg", "no"}}));
        pick(home, "广州市");
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(c.failing) >= 1; }));
        // After the failing request, a further 200 ms lets any follow-up request or state change
        // happen before checking.
        waitUntil([] { return false; }, 200);

        EXPECT_EQ(home->navigationBar()->cityName(), c.shownCity);
        EXPECT_EQ(home->currentCity(), c.shownCity);
        EXPECT_EQ(home->currentCityID(), c.shownId);
        EXPECT_EQ(delegate.currentCity(), c.shownCity);
        EXPECT_EQ(delegate.currentCityID(), c.shownId);
        // Once an id is known the old city's stores are removed even though the new lists never
        // arrived.
        EXPECT_EQ(home->storeArray().isEmpty(), c.listEmptied);
        // The city is saved only when its whole chain succeeds, so a failure at any step leaves
        // lastCity unset.
        EXPECT_TRUE(UserDefaults::standard().stringForKey("lastCity").isEmpty());
        EXPECT_EQ(changeCity, 0);
    }
}

TEST_F(HomeCityTest, APickIsFinishedByWhicheverReloadBringsItsLists)
{
    placeDevice(22.532482, 114.027127);
    const Reply refused = Reply::json(QJsonObject{{"status", 0}, {"msg", "no"}});
    // A successful reply with empty headline lists, held back so the pick's headlines are still
    // outstanding when the pull-down starts.
    const Reply lateHeadlines =
        Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"index1", QJsonArray()}, {"index2", QJsonArray()}}}})
            .held();
    struct Case {
        const char* name;
        QString route;   // the pick's own reload meets this reply
        Reply reply;
        bool pullEarly;  // pulled down while the pick's headlines are out
    };
    const QList<Case> cases = {
        {"pulled down before the headlines came", kHeadlines, lateHeadlines, true},
        // The change stays open under the new city until a reload succeeds.
        {"headlines failed, then a pull-down", kHeadlines, refused, false},
        {"store page failed, then a pull-down", kStorePage, refused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"lastCity", "lastCityID", "lastLatitude", "lastLongitude"})
            UserDefaults::standard().removeObjectForKey(key);
        server.clearScripts();
        HomePageViewController* home = open();
        changeCity = 0;
        // scriptOnce means only the pick's own reload meets this reply; the later pull-down gets
        // normal replies.
        server.scriptOnce(c.route, c.reply);
        pick(home, "广州市");
        if (c.pullEarly) {
            ASSERT_TRUE(waitUntil([&] { return server.heldCount(kHeadlines) == 1; }));
        } else {
            // Non-early cases: wait for the bad reply to be served, then give the failed chain 200
            // ms to settle.
            ASSERT_TRUE(waitUntil([&] { return server.requestCount(c.route) >= 1; }));
            waitUntil([] { return false; }, 200);
            // After the failure, lastCity is unset and no notification has been sent, yet the bar
            // already shows 广州市 with no stores.
            EXPECT_TRUE(UserDefaults::standard().stringForKey("lastCity").isEmpty());
            EXPECT_EQ(changeCity, 0);
            EXPECT_EQ(home->navigationBar()->cityName(), "广州市");
            EXPECT_TRUE(home->storeArray().isEmpty());
        }

        home->tableView()->refreshHeader()->beginRefreshing();
        // Half a second on the test clock covers the refresh header's delay before it reloads.
        clock().advance(0.5);
        // The pull-down's reload, not the pick's, is what completes the change to 2755.
        ASSERT_TRUE(chainDone(home, "2755"));
        // The held headlines from the early case come back only now. The checks below show they
        // neither save again nor notify a second time.
        server.releaseAll();
        waitUntil([] { return false; }, 200);

        const UserDefaults& defaults = UserDefaults::standard();
        EXPECT_EQ(defaults.stringForKey("lastCity"), "广州市");
        EXPECT_EQ(defaults.stringForKey("lastLatitude"), home->currentLatitude());
        EXPECT_EQ(defaults.stringForKey("lastLongitude"), home->currentLongitude());
        EXPECT_EQ(changeCity, 1);
        EXPECT_EQ(delegate.currentCityID(), "2755");
        EXPECT_FALSE(home->storeArray().isEmpty());
        for (const auto& request : server.requestsFor(kStorePage))
            EXPECT_EQ(request.param("city_id"), "2755");

        // A later pull-down has nothing left to finish.
        home->tableView()->refreshHeader()->beginRefreshing();
        clock().advance(0.5);
        ASSERT_TRUE(waitUntil([&] { return !home->tableView()->refreshHeader()->isRefreshing(); }));
        EXPECT_EQ(changeCity, 1);
    }
}

TEST_F(HomeCityTest, PickedDistrictChangesOnlyTheBarAndTheApplication)
{
    placeDevice(22.532482, 114.027127);
    HomePageViewController* home = open();
    // Number of API requests after open(). Choosing a district must not send any further ones.
    const int requests = int(apiOrder().size());
    struct Case {
        const char* name;
        QString area;
        QString id;
        QString bar;
    };
    // A district shows its own name on the bar. "全城" with an empty id shows the city name instead,
    // yet still records "全城" as the area.
    for (const Case& c : QList<Case>{{"a district", "南山区", "2768", "南山区"}, {"the whole city", "全城", "", "深圳市"}}) {
        SCOPED_TRACE(c.name);
        // The area reaches the handler as a map with the keys region_name and region_id.
        home->cityHandler()->cityPickerControllerDidSelectArea(nullptr, {{"region_name", c.area}, {"region_id", c.id}});
        EXPECT_EQ(home->navigationBar()->cityName(), c.bar);
        EXPECT_EQ(home->currentArea(), c.area);
        EXPECT_EQ(delegate.currentArea(), c.area);
        EXPECT_EQ(delegate.currentAreaId(), c.id);
    }
    // 100 ms for any request a district choice might send.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(apiOrder().size(), requests);
    EXPECT_EQ(changeCity, 0);
}

TEST_F(HomeCityTest, NotOpenedCityShowsItsNotice)
{
    placeDevice(22.532482, 114.027127);
    HomePageViewController* home = open();
    pick(home, "东莞市");
    // 东莞市 resolves to 2786. The server's store page for that id brings the notice and an empty
    // store list.
    ASSERT_TRUE(chainDone(home, "2786"));
    ASSERT_NE(home->notOpenedNotice(), nullptr);
    EXPECT_TRUE(home->storeArray().isEmpty());
}

TEST_F(HomeCityTest, LocatedCityElsewhereOffersTheSwitchOnce)
{
    placeDevice(23.13, 113.27); // 广州
    HomePageViewController* home = open();
    EXPECT_EQ(home->locationCity(), "广州市");
    EXPECT_EQ(delegate.locationCity(), "广州市");
    // The located point is kept as text with six decimals: 23.13 becomes "23.130000".
    EXPECT_EQ(home->currentLatitude(), "23.130000");
    EXPECT_EQ(home->currentLongitude(), "113.270000");
    // The application keeps its position until the switch.
    EXPECT_EQ(delegate.currentLatitude(), "22.532482");
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->message(), "您的位置发生了改变,是否切换到广州市?");
    EXPECT_EQ(alerts[0]->buttonTitles(), (QStringList{"取消", "确认"}));
    // The tag marks this alert as the handler's location offer.
    EXPECT_EQ(alerts[0]->tag(), HomeCityHandler::kLocationAlertTag);

    // Confirming switches the bar and the application's position at once; the city's chain then
    // runs as for a pick.
    ASSERT_TRUE(alerts[0]->tapButton("确认"));
    EXPECT_EQ(home->navigationBar()->cityName(), "广州市");
    EXPECT_EQ(delegate.currentLatitude(), "23.130000");
    ASSERT_TRUE(chainDone(home, "2755"));
    // The new city's store page is queried from the located point, not the saved one.
    EXPECT_EQ(server.lastRequest(kStorePage).param("lat"), "23.130000");
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastLatitude"), "23.130000");
    EXPECT_EQ(delegate.currentCityID(), "2755");
    // A switch by location tells the merchants tab nothing.
    EXPECT_EQ(changeCity, 0);
    // The offer is dismissed by the tap and no other alert follows.
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

// A position source slow to answer: the home page's lists do not wait for
// it, and the offer to switch, once it can be made, waits for the home page
// rather than covering the screen the user has opened since.
TEST_F(HomeCityTest, ALateOfferToSwitchWaitsForTheHomePage)
{
    // Seconds on the test clock before the fake source answers; it answers with a point in 广州市.
    constexpr double kAnswersAfter = 3;
    // The factory makes LocationService build this fake as its desktop position source.
    LocationService::setDesktopSourceFactory([](QObject* parent) {
        return new testsupport::FakePositionSource(testsupport::FakePositionSource::Kind::Answers, parent,
                                                   kAnswersAfter, QGeoCoordinate(23.13, 113.27));
    });
    window = new Window;
    window->makeKeyAndVisible();
    auto* home = new HomePageViewController;
    window->setRootViewController(new BaseNavigationController(home));
    ASSERT_TRUE(waitUntil([&] { return home->loadedPage() == 1; }));
    // The first lists load at clock time 0, before the settle time has even passed, so loading
    // never waits on location.
    EXPECT_EQ(clock().now(), 0); // the first lists came before any position
    EXPECT_TRUE(home->locationCity().isEmpty());

    NavigationController* nav = home->navigationController();
    auto* other = new ViewController;
    // Another screen covers the home page before the position arrives.
    nav->pushViewController(other, false);
    // Passes the settle time and then the source's answer delay, so the position arrives while the
    // other screen is on top.
    clock().advance(Window::kStartSettleSeconds + kAnswersAfter);
    ASSERT_TRUE(waitUntil([&] { return home->locationCity() == "广州市"; }));
    waitUntil([] { return false; }, 50);
    // Located while covered, the offer is held back instead of shown.
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());

    nav->popViewController(false);
    // Returning to the home page shows the pending offer.
    ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(AlertView::visibleAlerts()[0]->message(), "您的位置发生了改变,是否切换到广州市?");
    ASSERT_TRUE(AlertView::tapButton(nullptr, "取消"));

    // Once per run.
    nav->pushViewController(new ViewController, false);
    nav->popViewController(false);
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(HomeCityTest, LocatedCityElsewhereCancelledKeepsTheCity)
{
    placeDevice(23.13, 113.27);
    HomePageViewController* home = open();
    // Cancelling the offer leaves the shown city alone and sends no id lookup.
    ASSERT_TRUE(AlertView::tapButton(nullptr, "取消"));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(home->currentCity(), "深圳市");
    EXPECT_EQ(server.requestCount(kCityId), 0);
    // The picker shows the located city.
    EXPECT_EQ(home->cityHandler()->transformCityId(), "2755");
}

TEST_F(HomeCityTest, LocatedInTheShownCityOnlySavesThePosition)
{
    // 22.6, 114.1 still falls in 深圳市, the shown city, so there is no offer; only the new position
    // is saved and passed to the application.
    placeDevice(22.6, 114.1);
    HomePageViewController* home = open();
    EXPECT_EQ(home->locationCity(), "深圳市");
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastLatitude"), "22.600000");
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastLongitude"), "114.100000");
    EXPECT_EQ(delegate.currentLatitude(), "22.600000");
}

} // namespace

// The fallback is the start city's centre, not a position: from it the
// home page once offered 深圳市 to a member who had chosen another city.
TEST_F(HomeCityTest, TheSwitchIsOfferedFromAFixOrASetPositionNeverFromTheFallback)
{
    struct Case {
        const char* name;
        bool setPosition;   // the user set the device's position
        bool desktopAnswers; // else the desktop source fails, and the fallback answers
        QString located;
    };
    const Case cases[] = {
        {"the fallback", false, false, ""},
        // The same point as the fallback, from a real source.
        {"a set position", true, false, "深圳市"},
        {"a fix", false, true, "深圳市"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationService::forgetRun();
        const bool answers = c.desktopAnswers;
        // Whether it answers or fails, the fake source reports the handler's default point. The
        // cases differ only in where the point comes from, not where it is.
        LocationService::setDesktopSourceFactory([answers](QObject* parent) {
            using Kind = testsupport::FakePositionSource::Kind;
            return new testsupport::FakePositionSource(answers ? Kind::Answers : Kind::Fails, parent, 0,
                                                       QGeoCoordinate(HomeCityHandler::kDefaultLatitude,
                                                                      HomeCityHandler::kDefaultLongitude));
        });
        // A set position writes the default point to settings.json. Otherwise the file is removed
        // and Config reloads only if there was one to remove.
        if (c.setPosition)
            placeDevice(HomeCityHandler::kDefaultLatitude, HomeCityHandler::kDefaultLongitude);
        else if (QFile::remove(Config::instance().home() + "/settings.json"))
            Config::instance().reloadSettings();
        // The saved city is 广州市, so the page starts there and a located 深圳市 is a different city.
        const QVariantMap guangzhou{{"lastCity", "广州市"},
                                    {"lastCityID", "2755"},
                                    {"lastLatitude", "23.129110"},
                                    {"lastLongitude", "113.264385"}};
        for (auto it = guangzhou.begin(); it != guangzhou.end(); ++it)
            UserDefaults::standard().setObject(it.key(), it.value());

        window = new Window;
        window->makeKeyAndVisible();
        auto* home = new HomePageViewController;
        window->setRootViewController(new BaseNavigationController(home));
        ASSERT_TRUE(waitUntil([&] { return home->loadedPage() == 1; }));
        EXPECT_EQ(home->currentCity(), "广州市");
        // Advances past the settle time plus the source timeout, so even a failing source has
        // given up by now.
        clock().advance(Window::kStartSettleSeconds + LocationService::kSourceTimeout);
        // Bounded to 300 ms. In the fallback case it times out, with locationCity still empty.
        waitUntil([&] { return !home->locationCity().isEmpty(); }, 300);
        EXPECT_EQ(home->locationCity(), c.located);
        const QList<AlertView*> alerts = AlertView::visibleAlerts();
        if (c.located.isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_EQ(home->cityHandler()->transformCityId(), "") << "the picker names no located city";
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0]->message(), "您的位置发生了改变,是否切换到深圳市?");
            // Cancelling keeps 广州市, as checked next.
            alerts[0]->tapButton("取消");
        }
        EXPECT_EQ(home->currentCity(), "广州市");
        // Each case ends by deleting its window, so the next case opens a fresh page; the QPointer
        // then reads null for TearDown.
        delete window.data();
    }
}

// A city id is bounded as a row's text is: a 5 MB one neither takes the
// memory of every later request nor keeps the city's store list from going.
TEST_F(HomeCityTest, AnOverlongCityIdIsBoundedAndTheStoresAreStillAsked)
{
    placeDevice(22.532482, 114.027127);
    HomePageViewController* home = open();
    // An id of 5 MiB of '7' characters, sent back as the answer to the pick's id lookup.
    const QString huge(5 * 1024 * 1024, QLatin1Char('7'));
    server.scriptOnce(kCityId, Reply::json(QJsonObject{{"status", 1}, {"data", huge}}));
    // Store page requests made so far; the pick must add at least one.
    const int pages = server.requestCount(kStorePage);
    pick(home, "广州市");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kStorePage) > pages; }, 10000)) << "the stores were never asked";
    // Both the kept id and the id sent to the server are at most 256 characters.
    EXPECT_LE(home->currentCityID().size(), 256);
    EXPECT_LE(server.lastRequest(kStorePage).param("city_id").size(), 256);
}
