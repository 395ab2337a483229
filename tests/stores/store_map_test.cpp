// The store map: which store a pin stands for (also after its view was
// reused), the callout and what deselecting opens, directions, and the way
// to the store from its detail.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/helpers/Location.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "platform/Config.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapAnnotationView.h"
#include "platform/map/MapView.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailHeaderView.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/map/BCalloutMapAnnotation.h"
#include "stores/map/BStoreAnnotationView.h"
#include "stores/map/BaiduMapViewController.h"
#include "stores/map/BusLineCell.h"
#include "stores/map/LineOfBusViewController.h"
#include "platform/services/TransitRouteSearch.h"
#include "platform/table/TableView.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

QJsonObject store(const QString& id, const QString& name, const QJsonValue& lat, const QJsonValue& lng)
{
    return QJsonObject{{"store_id", id}, {"store_name", name}, {"address", name + "地址"},
                       {"tel", "0755-8" + id}, {"lat_api", lat}, {"lng_api", lng}};
}

class StoreMapTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The fake shop server must be running before any screen asks it for store data.
        ASSERT_TRUE(testsupport::startShopServer(server));
        // Each URL handed to the opener is recorded in order, and the handler answers with
        // openerAnswers, so a test can act as if no application can open the link.
        UrlOpener::setHandler([this](const QUrl& url) {
            opened << url.toString();
            return openerAnswers;
        });
        // Using counter as the connection's context ties this counting to the fixture's lifetime.
        // Only replies whose path contains index.php are counted, which matches the server-side
        // count in apiRequests.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter,
                         [this](QNetworkReply* reply) {
                             if (reply->url().path().contains("index.php"))
                                 ++apiAnswered;
                         });
        // A visible window with a navigation controller gives open and the detail tests a stack to
        // push onto and a window in which tips are looked up.
        window = new Window;
        window->makeKeyAndVisible();
        nav = new BaseNavigationController(new BaseViewController);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // The store details opened on the way have had their answers.
        EXPECT_TRUE(waitUntil([&] { return apiAnswered >= apiRequests(); }));
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        UrlOpener::setHandler({});
        AppTest::TearDown();
    }

    // Counts the requests the server saw for index.php. TearDown waits until the client has
    // counted as many finished replies, so no answer arrives after the test.
    int apiRequests() const
    {
        int count = 0;
        for (const shopserver::Request& request : server.requests())
            count += request.path.contains("index.php") ? 1 : 0;
        return count;
    }

    // Pushes without animation, then processes events so pins and their views exist before the
    // caller inspects the map. The default position is given as strings with six decimals, as the
    // controller stores it.
    BaiduMapViewController* open(const QJsonArray& stores, bool pitchSelf, const QString& lat = "22.540000",
                                 const QString& lng = "114.050000")
    {
        auto* map = new BaiduMapViewController;
        map->setLatitude(lat);
        map->setLongitude(lng);
        map->setIsPitchSelf(pitchSelf);
        map->setStoreArray(stores);
        nav->pushViewController(map, false);
        QCoreApplication::processEvents();
        return map;
    }

    // Jumps every running animation under the window to its end, so pushes and callout moves
    // finish before the next check instead of needing a wait.
    void finishAnimations()
    {
        for (QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
        QCoreApplication::processEvents();
    }

    void tap(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // A null widget fails the test here, instead of crashing in the click.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        finishAnimations();
    }

    void tapBlank(BaiduMapViewController* map)
    {
        // Clicks 20 pixels from the left edge and 60 pixels above the bottom of the map view, a
        // spot these tests treat as free of pins, so the tap only deselects.
        QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, QPoint(20, map->mapView()->height() - 60));
        finishAnimations();
    }

    // Returns null when no callout annotation is set, or when the view the map has for it is not a
    // BStoreAnnotationView.
    static BStoreAnnotationView* calloutView(BaiduMapViewController* map)
    {
        if (!map->calloutMapAnnotation())
            return nullptr;
        return qobject_cast<BStoreAnnotationView*>(map->mapView()->viewForAnnotation(map->calloutMapAnnotation()));
    }

    ShopServer server;
    AppDelegate delegate;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
    QStringList opened;
    // Answer given by the opener handler; true unless a test sets it to false.
    bool openerAnswers = true;
    QObject counter;
    int apiAnswered = 0;
};

TEST_F(StoreMapTest, PinsStandForTheirStoresAlsoAfterReuse)
{
    // Positions with more digits than a float keeps reach the map whole.
    const QJsonArray stores{store("51", "近店", "22.5400001234", 114.0500001234),
                            store("61", "远店", 22.54, 114.25), store("70", "无坐标店", QJsonValue(), QJsonValue())};
    // With pitchSelf true the map centres on the user's own pin rather than on a store.
    BaiduMapViewController* map = open(stores, true);
    const QList<PointAnnotation*> pins = map->storeAnnotations();
    // The third store has null coordinates, so pins[0] is the near store and pins[1] is the far
    // one.
    ASSERT_EQ(pins.size(), 2); // the store without a position has no pin
    EXPECT_EQ(pins[0]->coordinate(), (MapCoordinate{22.5400001234, 114.0500001234}));
    ASSERT_NE(map->userAnnotation(), nullptr);
    EXPECT_EQ(map->userAnnotation()->title(), "您所在的位置");
    EXPECT_EQ(map->mapView()->centerCoordinate(), map->userAnnotation()->coordinate());
    EXPECT_EQ(map->mapView()->zoomLevel(), BaiduMapViewController::kZoomLevel);

    MapAnnotationView* nearView = map->mapView()->viewForAnnotation(pins[0]);
    ASSERT_NE(nearView, nullptr);
    EXPECT_EQ(nearView->accessibleName(), "近店");
    // The far store lies 0.2 degrees of longitude east of the centre, so it has no view until the
    // map moves there.
    EXPECT_EQ(map->mapView()->viewForAnnotation(pins[1]), nullptr); // out of sight

    // Off to the far store: the near pin's view is handed to it.
    map->mapView()->setCenterCoordinate(pins[1]->coordinate());
    MapAnnotationView* farView = map->mapView()->viewForAnnotation(pins[1]);
    // The same view object now serves the far pin. The tag, name and colour checks show it was
    // refreshed, not left describing the near store.
    EXPECT_EQ(farView, nearView);
    EXPECT_EQ(farView->tag(), 2);
    EXPECT_EQ(farView->accessibleName(), "远店");
    EXPECT_EQ(static_cast<PinAnnotationView*>(farView)->pinColor(), PinAnnotationView::PinColor::Purple);

    tap(farView);
    // Index 1 is the far store's position in the pin list.
    EXPECT_EQ(map->currentSelectedIndex(), 1);
    BStoreAnnotationView* callout = calloutView(map);
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->titleLabel()->text(), "商家名称:远店");
    EXPECT_EQ(callout->addressLabel()->text(), "商家地址:远店地址");
    // The phone number comes from the store helper: "0755-8" followed by id "61".
    EXPECT_EQ(callout->telLabel()->text(), "商家电话:0755-861");

    // A tap on the bubble deselects the pin, which opens that store.
    tap(callout);
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), "61");
    // Deselecting removes the callout annotation as well as pushing the detail.
    EXPECT_EQ(map->calloutMapAnnotation(), nullptr);
}

TEST_F(StoreMapTest, TheCalloutMovesBetweenPinsAndTheUsersPinOpensNothing)
{
    const QJsonArray stores{store("51", "甲店", 22.541, 114.051), store("52", "乙店", 22.539, 114.049)};
    BaiduMapViewController* map = open(stores, false);
    // Centred on the last store.
    EXPECT_EQ(map->mapView()->centerCoordinate(), (MapCoordinate{22.539, 114.049}));
    const QList<PointAnnotation*> pins = map->storeAnnotations();

    tap(map->mapView()->viewForAnnotation(pins[0]));
    // A second tap on the selected pin must not add a second callout.
    tap(map->mapView()->viewForAnnotation(pins[0])); // again: still one callout
    ASSERT_NE(map->calloutMapAnnotation(), nullptr);
    // The callout is tied to the first store.
    EXPECT_EQ(map->calloutMapAnnotation()->storeIndex(), 0);

    tap(map->mapView()->viewForAnnotation(pins[1]));
    // Selecting another pin deselects the first one without opening its store.
    EXPECT_EQ(nav->topViewController(), map); // moving on opens nothing
    ASSERT_NE(map->calloutMapAnnotation(), nullptr);
    EXPECT_EQ(map->calloutMapAnnotation()->coordinate(), pins[1]->coordinate());
    EXPECT_EQ(map->mapView()->centerCoordinate(), pins[1]->coordinate());
    // Counts the callout annotations on the map. There must be exactly one, so the old callout was
    // removed and not left behind.
    int callouts = 0;
    for (MapAnnotation* annotation : map->mapView()->annotations())
        callouts += dynamic_cast<BCalloutMapAnnotation*>(annotation) ? 1 : 0;
    EXPECT_EQ(callouts, 1);

    // The user's own pin: its title, no store callout, and nothing opens
    // when it is let go (not the last store's detail).
    tap(map->mapView()->viewForAnnotation(map->userAnnotation()));
    EXPECT_EQ(map->calloutMapAnnotation(), nullptr);
    // The user's pin gets index 2, one past the two stores, so deselecting it matches no store.
    EXPECT_EQ(map->currentSelectedIndex(), 2);
    EXPECT_TRUE(map->mapView()->titleBubble()->isVisible());
    EXPECT_EQ(map->mapView()->titleBubble()->text(), "您所在的位置");
    // Deselecting the user's pin must neither push a detail nor leave its title bubble showing.
    tapBlank(map);
    EXPECT_EQ(nav->topViewController(), map);
    EXPECT_FALSE(map->mapView()->titleBubble()->isVisible());

    // A store pin let go by a tap beside it opens its store.
    tap(map->mapView()->viewForAnnotation(pins[0]));
    tapBlank(map);
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), "51");
}

TEST_F(StoreMapTest, DirectionsGoToTheMapsApplicationInItsDatum)
{
    const QJsonArray stores{store("51", "粤香茶餐厅", 22.535302, 114.04467)};
    BaiduMapViewController* map = open(stores, false);
    tap(map->mapView()->viewForAnnotation(map->storeAnnotations().at(0)));
    BStoreAnnotationView* callout = calloutView(map);
    ASSERT_NE(callout, nullptr);

    // The store's coordinates are taken as Baidu datum. The expected URL holds them converted with
    // locationMarsFromBaidu and written with six decimals.
    Location baidu;
    baidu.latitude = 22.535302;
    baidu.longitude = 114.04467;
    const Location mars = baidu.locationMarsFromBaidu();
    const QString lat = QString::number(mars.latitude, 'f', 6);
    const QString lng = QString::number(mars.longitude, 'f', 6);

    QTest::mouseClick(callout->driveButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // With no directions template set, the drive button opens a geo: URI that repeats the position
    // in the query with the store name.
    EXPECT_EQ(opened.last(), QStringLiteral("geo:%1,%2?q=%1,%2(粤香茶餐厅)").arg(lat, lng));
    EXPECT_EQ(nav->topViewController(), map);

    // A settings file with placeholders for position and mode replaces the geo: URI. The bus
    // button must fill mode with transit.
    QFile file(Config::instance().home() + "/settings.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"mapsDirectionsUrl", "https://maps.example.com/dir?to={lat},{lng}&mode={mode}"}})
                   .toJson());
    file.close();
    Config::instance().reloadSettings();
    QTest::mouseClick(callout->busButton(), Qt::LeftButton);
    EXPECT_EQ(opened.last(), QStringLiteral("https://maps.example.com/dir?to=%1,%2&mode=transit").arg(lat, lng));

    // Nothing to open it: the customer is told.
    openerAnswers = false;
    QTest::mouseClick(callout->driveButton(), Qt::LeftButton);
    EXPECT_EQ(opened.last(), QStringLiteral("https://maps.example.com/dir?to=%1,%2&mode=driving").arg(lat, lng));
    EXPECT_TRUE(Helper::visibleTips(window).contains("未找到可以打开路线的地图应用"));
    // Removing the file and reloading restores the default settings for later tests.
    QFile::remove(Config::instance().home() + "/settings.json");
    Config::instance().reloadSettings();
}

TEST_F(StoreMapTest, TheWayToTheStoreOpensTheMapOnTheStoreAfterTheFix)
{
    QFile file(Config::instance().home() + "/settings.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The device position comes from the settings here, so the fix is known without a location
    // service.
    file.write(QJsonDocument(QJsonObject{{"deviceLatitude", 22.55}, {"deviceLongitude", 114.06}}).toJson());
    file.close();
    Config::instance().reloadSettings();

    auto* detail = new StoreDetailViewController;
    detail->setStoreId("51");
    nav->pushViewController(detail, false);
    // The header and its location button only exist once the store's details have come from the
    // server.
    ASSERT_TRUE(waitUntil([&] { return !detail->storeDetailInfoDict().isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return detail->headerView() != nullptr; }));
    QTest::mouseClick(detail->headerView()->locationButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), detail); // not before the fix
    // The detail shows it is loading while it waits for the position fix.
    EXPECT_TRUE(detail->isLoading());
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != detail; }));
    auto* map = qobject_cast<BaiduMapViewController*>(nav->topViewController());
    ASSERT_NE(map, nullptr);
    // The device position reaches the map as strings with six decimals.
    EXPECT_EQ(map->latitude(), "22.550000");
    EXPECT_EQ(map->longitude(), "114.060000");
    // With pitchSelf false the map centres on the store, not on the device position 22.55, 114.06.
    EXPECT_FALSE(map->isPitchSelf());
    ASSERT_EQ(map->storeArray().size(), 1);
    EXPECT_EQ(map->storeArray().at(0)["store_id"].toString(), "51");
    finishAnimations();
    // Animations are finished first, so the centre is read after the map has settled on the store.
    EXPECT_EQ(map->mapView()->centerCoordinate(), (MapCoordinate{22.535302, 114.04467}));
    // Loading ends once the map has been pushed.
    EXPECT_FALSE(detail->isLoading());
    QFile::remove(Config::instance().home() + "/settings.json");
    Config::instance().reloadSettings();
}

TEST_F(StoreMapTest, BusLinesListTheRoutesOrLeaveWhenNoSearchStarts)
{
    // This desktop has no route service: the screen says so and leaves.
    auto* lines = new LineOfBusViewController;
    nav->pushViewController(lines, false);
    // With no handler set, the search does not start. The failure tip shows, loading is off, and
    // the screen pops itself.
    EXPECT_TRUE(Helper::visibleTips(window).contains("路线查询失败"));
    EXPECT_FALSE(lines->isLoading());
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != lines; }));
    finishAnimations();
    clock().advance(3);

    // With one, each route is a section of its steps, in 深圳市.
    QString askedCity;
    // The reply callback is kept, so the test answers later, as an asynchronous search would.
    std::function<void(const QList<TransitRouteSearch::Route>&)> answer;
    // Returning true tells the screen the search started, so it stays and waits.
    TransitRouteSearch::setHandler([&](const TransitRouteSearch::Request& request, auto reply) {
        askedCity = request.city;
        answer = reply;
        return true;
    });
    lines = new LineOfBusViewController;
    nav->pushViewController(lines, false);
    EXPECT_EQ(askedCity, "深圳市");
    EXPECT_TRUE(lines->isLoading());
    // Two routes are given: the first has two steps, the second has one.
    answer({{{{"步行至车公庙站"}, {"乘坐地铁1号线"}}}, {{{"乘坐M390路"}}}});
    EXPECT_FALSE(lines->isLoading());
    // Each route's steps are joined with a comma into one line.
    EXPECT_EQ(lines->busLineArray(), (QStringList{"步行至车公庙站,乘坐地铁1号线", "乘坐M390路"}));
    ASSERT_EQ(lines->tableView()->numberOfSections(), 2);
    // Section 1, row 0 is the second route's line.
    auto* cell = qobject_cast<BusLineCell*>(lines->tableView()->cellForRow({1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contentLabel()->text(), "乘坐M390路");

    // No route at all is told as such.
    answer({});
    EXPECT_TRUE(Helper::visibleTips(window).contains("没有可乘的公交信息"));
    // Clearing the handler stops the captured locals of this test from being used by later tests.
    TransitRouteSearch::setHandler({});
}

} // namespace
