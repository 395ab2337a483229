// Our map view: the Web Mercator projection, zooming about a point, the
// scale bar, tile addresses, and annotation views kept for reuse.
#include "support/TestSupport.h"

#include "platform/map/MapAnnotation.h"
#include "platform/map/MapAnnotationView.h"
#include "platform/map/MapProjection.h"
#include "platform/map/MapView.h"

#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

using testsupport::AppTest;

namespace {

// Round trip: worldPixel followed by coordinate at the same zoom must give back each case's
// coordinate within 1e-9 degrees. The cases include the fractional zoom 14.5 and points in each
// hemisphere.
TEST(MapProjectionTest, RoundTripsAndKnownPoints)
{
    struct Case {
        const char* name;
        MapCoordinate where;
        double zoom;
    };
    const Case cases[] = {
        {"a store in 深圳市 at the map's zoom", {22.535302, 114.04467}, 14},
        {"the same between two levels", {22.535302, 114.04467}, 14.5},
        {"the deepest level", {23.129162, 113.264434}, 19},
        {"the widest level", {-33.8688, 151.2093}, 3},
        {"the origin", {0, 0}, 10},
        {"west of Greenwich and south", {-22.9068, -43.1729}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapCoordinate back = MapProjection::coordinate(MapProjection::worldPixel(c.where, c.zoom), c.zoom);
        EXPECT_NEAR(back.latitude, c.where.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.where.longitude, 1e-9);
    }
    // The world's square at zoom 0 is one 256-pixel tile.
    EXPECT_EQ(MapProjection::worldPixel({0, 0}, 0), QPointF(128, 128));
    // At zoom 0, latitude kMaxLatitude with longitude -180 is the top-left corner of the square,
    // so y is 0 at the north edge.
    EXPECT_NEAR(MapProjection::worldPixel({MapProjection::kMaxLatitude, -180}, 0).y(), 0, 1e-6);
    // Longitude -180 is the west edge, so x is 0 there.
    EXPECT_NEAR(MapProjection::worldPixel({0, -180}, 0).x(), 0, 1e-9);
    // Beyond the square's edge latitudes are held at it.
    EXPECT_EQ(MapProjection::worldPixel({89.9, 0}, 2), MapProjection::worldPixel({MapProjection::kMaxLatitude, 0}, 2));
    // On the equator at zoom 0, one pixel covers about 156543 m. At latitude 60, cos 60 = 0.5, and
    // going to zoom 1 halves the figure again, which gives a quarter.
    EXPECT_NEAR(MapProjection::metersPerPixel(0, 0), 156543.034, 1e-3);
    EXPECT_NEAR(MapProjection::metersPerPixel(60, 1), 156543.034 / 4, 1e-3);
}

// Delegate that takes a view from the map's "pin" reuse pool when one is there, and builds a new
// PinAnnotationView otherwise. It counts each build in made, so tests can tell reuse from
// creation.
class Pins : public MapViewDelegate {
public:
    int made = 0;
    MapAnnotationView* viewForAnnotation(MapView* map, MapAnnotation* annotation) override
    {
        // The static_cast relies on every view queued under "pin" being a PinAnnotationView.
        auto* view = static_cast<PinAnnotationView*>(map->dequeueReusableAnnotationView("pin"));
        if (!view) {
            view = new PinAnnotationView("pin");
            ++made;
        }
        // The title is set every time a view is handed out, so a reused view takes the name of its
        // new annotation.
        view->setAccessibleName(annotation->title());
        return view;
    }
};

class MapViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The map is 375x600 inside a shown key window, so its middle is at x 187.5.
        host = testsupport::showKeyWindow();
        map = new MapView(host);
        map->setGeometry(0, 0, 375, 600);
        map->setDelegate(&pins);
        map->setCenterCoordinate({22.54, 114.05});
        map->show();
    }

    // The map gets a raw pointer, while the fixture's vector owns the annotation, so it outlives
    // every use within the test.
    PointAnnotation* add(const QString& title, MapCoordinate where)
    {
        auto annotation = std::make_unique<PointAnnotation>();
        annotation->setTitle(title);
        annotation->setCoordinate(where);
        map->addAnnotation(annotation.get());
        annotations.push_back(std::move(annotation));
        return annotations.back().get();
    }

    QWidget* host = nullptr;
    MapView* map = nullptr;
    Pins pins;
    std::vector<std::unique_ptr<PointAnnotation>> annotations;
};

TEST_F(MapViewTest, ZoomKeepsThePointUnderTheCursorAndTheScaleFollows)
{
    map->setZoomLevel(14);
    EXPECT_EQ(map->scaleText(), "500米");
    const QPointF anchor(300, 100);
    const MapCoordinate under = map->coordinateForPoint(anchor);
    // zoomBy(2, anchor) goes from level 14 to 16 and keeps the coordinate under (300, 100) at that
    // spot; the check allows 0.01 px.
    map->zoomBy(2, anchor);
    EXPECT_EQ(map->zoomLevel(), 16);
    const QPointF again = map->pointForCoordinate(under);
    EXPECT_NEAR(again.x(), anchor.x(), 0.01);
    EXPECT_NEAR(again.y(), anchor.y(), 0.01);
    EXPECT_EQ(map->scaleText(), "200米");
    // The scale bar is expected to stay at most 100 px long.
    EXPECT_LE(map->scaleLength(), 100);
    // Asking for level 40 clamps the zoom to kMaxZoomLevel.
    map->setZoomLevel(40);
    EXPECT_EQ(map->zoomLevel(), MapView::kMaxZoomLevel);
    map->setZoomLevel(8);
    EXPECT_EQ(map->scaleText(), "50公里");

    // A drag moves the ground with the pointer.
    map->setZoomLevel(14);
    const MapCoordinate before = map->centerCoordinate();
    // The ground follows the pointer, so a 100 px drag to the right moves the centre west. The old
    // centre then lands at 187.5 + 100 = 287.5.
    map->panBy(QPointF(100, 0));
    EXPECT_LT(map->centerCoordinate().longitude, before.longitude);
    EXPECT_NEAR(map->pointForCoordinate(before).x(), map->width() / 2.0 + 100, 0.01);
}

TEST_F(MapViewTest, TileAddressesFollowTheTemplate)
{
    // With no template set, tileUrl returns an empty string.
    EXPECT_TRUE(map->tileUrl(1, 2, 3).isEmpty()); // the plain grid by default
    map->setTileUrlTemplate("https://tiles.example.com/{z}/{x}/{y}.png");
    // Arguments come in the order x, y, zoom, but the template places them as {z}/{x}/{y}, so
    // (13388, 7123, 14) gives 14/13388/7123.
    EXPECT_EQ(map->tileUrl(13388, 7123, 14), "https://tiles.example.com/14/13388/7123.png");
}

TEST_F(MapViewTest, ViewsLeavingTheScreenAreReusedForOthers)
{
    map->setZoomLevel(14);
    PointAnnotation* here = add("here", {22.54, 114.05});
    PointAnnotation* far = add("far", {22.54, 114.25}); // some 20 km east
    MapAnnotationView* hereView = map->viewForAnnotation(here);
    ASSERT_NE(hereView, nullptr);
    // An annotation off screen has no view, and no view is built for it, so made stays 1.
    EXPECT_EQ(map->viewForAnnotation(far), nullptr);
    EXPECT_EQ(pins.made, 1);

    // Re-centring pushes "here" off screen. Its view goes back to the pool, and "far" takes that
    // view out again instead of building a new one.
    map->setCenterCoordinate(far->coordinate());
    EXPECT_EQ(map->viewForAnnotation(here), nullptr);
    EXPECT_EQ(map->viewForAnnotation(far), hereView); // the same widget, now the other's
    EXPECT_EQ(hereView->annotation(), far);
    EXPECT_EQ(hereView->accessibleName(), "far");
    EXPECT_EQ(pins.made, 1);
    // Its tip sits on its coordinate.
    const QPointF tip = map->pointForCoordinate(far->coordinate());
    // QRect::center of an even width lands one pixel left of the middle. For example, width 30 at
    // left 85 gives (85 + 114) / 2 = 99 for a tip at 100.
    EXPECT_EQ(hereView->geometry().center().x(), qRound(tip.x()) - 1 + (hereView->width() % 2));
    // bottom() is the last row, so bottom() + 1 is the edge just below the view, which must meet
    // the tip.
    EXPECT_NEAR(hereView->geometry().bottom() + 1, tip.y(), 1);

    // Removing "far" returns its view to the pool, so the count is 1, and only "here" is left
    // among the annotations.
    map->removeAnnotation(far);
    EXPECT_EQ(map->reusableViewCount("pin"), 1);
    EXPECT_EQ(map->annotations(), QList<MapAnnotation*>{here});
}

} // namespace
