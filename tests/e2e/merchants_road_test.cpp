// Finding a store the way a customer does: from a category tile of the home
// page to the merchants of that category, narrowed to a street, nearest
// first, then on the map, whose callout opens the store. Real loopback HTTP
// against the demo shop; time moves only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "app/MainViewController.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapAnnotationView.h"
#include "platform/map/MapView.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomeItem.h"
#include "stores/home/HomeItemsCell.h"
#include "stores/home/HomePageViewController.h"
#include "stores/map/BCalloutMapAnnotation.h"
#include "stores/map/BaiduMapViewController.h"
#include "stores/merchants/YMDropMenuView.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

class MerchantsRoadTest : public testsupport::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // The customer stands in 福田区.
        QFile file(Config::instance().home() + "/settings.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"deviceLatitude", 22.5375}, {"deviceLongitude", 114.0470}}).toJson());
        file.close();
        Config::instance().reloadSettings();
    }

    // The row of the menu list that shows `title`.
    static QWidget* rowTitled(TableView* list, const QString& title)
    {
        for (int row = 0; row < list->numberOfRows(0); ++row) {
            QWidget* cell = list->cellForRow({0, row});
            if (cell && cell->accessibleName() == title)
                return cell;
        }
        return nullptr;
    }

};

TEST_F(MerchantsRoadTest, FromACategoryTileThroughTheFilterAndTheMapToAStore)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    // The home page's category tiles.
    auto* home = qobject_cast<HomePageViewController*>(nav->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
    ASSERT_TRUE(settled());
    auto* tiles = qobject_cast<HomeItemsCell*>(home->tableView()->cellForRow({0, 0}));
    ASSERT_NE(tiles, nullptr);
    HomeItem* food = tiles->item(0);
    ASSERT_EQ(food->cateName(), "餐饮");
    ASSERT_TRUE(tap(food));

    // The merchants of that category.
    auto* merchants = waitForScreen<BussinessViewController>();
    ASSERT_NE(merchants, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !merchants->sortList().isEmpty(); }));
    ASSERT_TRUE(settled());
    YMDropMenuView* menu = merchants->menuView();
    EXPECT_EQ(menu->title(YMDropMenuView::CategoryColumn), "餐饮");
    EXPECT_EQ(menu->title(YMDropMenuView::DistrictColumn), "全城");
    EXPECT_EQ(server.lastRequest("store/get_store_list").param("cate_id"), food->cateId());
    for (const QJsonValue& store : merchants->storeList())
        EXPECT_NE(store["store_name"].toString(), "星光KTV");

    // A street of a district.
    const QString kList = "store/get_store_list";
    int lists = server.requestCount(kList);
    ASSERT_TRUE(tap(menu->titleButton(YMDropMenuView::DistrictColumn)));
    ASSERT_TRUE(tap(rowTitled(menu->centerTableView1(), "福田区")));
    ASSERT_TRUE(tap(rowTitled(menu->centerTableView2(), "福田街道")));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kList) == lists + 1; }));
    ASSERT_TRUE(settled());
    letAnimationsEnd();
    EXPECT_EQ(menu->title(YMDropMenuView::DistrictColumn), "福田街道");
    QStringList names;
    for (const QJsonValue& store : merchants->storeList())
        names << store["store_name"].toString();
    EXPECT_TRUE(names.contains("粤香茶餐厅"));
    EXPECT_FALSE(names.contains("川味小馆"));

    // Nearest first.
    ASSERT_TRUE(tap(menu->titleButton(YMDropMenuView::SortColumn)));
    lists = server.requestCount(kList);
    ASSERT_TRUE(tap(rowTitled(menu->rightTableView1(), "离我最近")));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kList) == lists + 1; }));
    ASSERT_TRUE(settled());
    letAnimationsEnd();
    const shopserver::Request sent = server.lastRequest(kList);
    EXPECT_EQ(sent.param("sort"), "distance");
    EXPECT_EQ(sent.param("area_id"), "2766");
    EXPECT_EQ(sent.param("region_ids"), "276601");
    ASSERT_FALSE(merchants->storeList().isEmpty());
    const QJsonObject nearest = merchants->storeList().at(0).toObject();

    // The map, once the device has said where it is.
    ASSERT_TRUE(tap(merchants->mapButton()));
    auto* map = waitForScreen<BaiduMapViewController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->latitude(), "22.537500");
    EXPECT_EQ(map->storeArray(), merchants->storeList());
    letAnimationsEnd();

    // The pins stand close together: the customer zooms in on them.
    ASSERT_FALSE(map->storeAnnotations().isEmpty());
    MapView* mapView = map->mapView();
    mapView->zoomBy(2, mapView->pointForCoordinate(map->storeAnnotations().at(0)->coordinate()));

    // The nearest store's pin, its callout, and the callout opens the store.
    MapAnnotationView* pin = map->mapView()->viewForAnnotation(map->storeAnnotations().at(0));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->accessibleName(), nearest["store_name"].toString());
    ASSERT_TRUE(tap(pin));
    ASSERT_NE(map->calloutMapAnnotation(), nullptr);
    MapAnnotationView* callout = map->mapView()->viewForAnnotation(map->calloutMapAnnotation());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->accessibleName(), nearest["store_name"].toString());
    ASSERT_TRUE(tap(callout));
    auto* detail = waitForScreen<StoreDetailViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), nearest["store_id"].toString());
    ASSERT_TRUE(waitUntil([&] { return !detail->storeDetailInfoDict().isNull(); }));
    EXPECT_EQ(detail->title(), nearest["store_name"].toString());
}

} // namespace
