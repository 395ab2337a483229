/*
 * Checks five small views: the RollView carousel, ZoomScrollView, the AddressPickerView sheet, the
 * ShopTrolleyButtonView badge and the IconImageView avatar. The fixture shows a key window in each
 * SetUp for the views to live in. It builds solid-colour pictures whose colour is read back from
 * one pixel, so which picture shows on which page compares as a list of colours. Carousel timing
 * runs on clock(), advanced by hand in seconds. Taps arrive through a recording delegate, real
 * mouse clicks or the accessibility tree.
 */
#include "support/TestSupport.h"

#include "common/views/AddressPickerView.h"
#include "common/views/IconImageView.h"
#include "common/views/RollView.h"
#include "common/views/ShopTrolleyButtonView.h"
#include "common/views/ZoomScrollView.h"
#include "platform/image/ImageView.h"
#include "platform/overlay/PickerView.h"

#include <QLabel>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QPointingDevice>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;

namespace {

// A 20 by 20 pixmap filled with a single colour.
QPixmap solid(const QColor& color)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(color);
    return pixmap;
}

// Reads the pixel at (5, 5), inside the fill. A null pixmap gives an invalid QColor, which matches
// none of the test colours.
QColor colourOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(5, 5);
}

// Records every index passed to pageViewClicked, in order.
class Taps : public CycleScrollViewDelegate {
public:
    void pageViewClicked(int index) override { told << index; }
    QList<int> told;
};

class SpareViewsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
    }
    // Colours repeat every five pictures, so picture i takes colour i mod 5. With five pictures,
    // each colour appears once.
    QList<QPixmap> pictures(int count)
    {
        static const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        QList<QPixmap> result;
        for (int i = 0; i < count; ++i)
            result << solid(colours.at(i % colours.size()));
        return result;
    }
    // Colours of the pictures on the carousel's pages, in the order picturesOnShow lists them.
    QList<QColor> shown(const RollView& roll)
    {
        QList<QColor> colours;
        for (const QPixmap& p : roll.picturesOnShow())
            colours << colourOf(p);
        return colours;
    }
    QWidget* window = nullptr;
};

} // namespace

TEST_F(SpareViewsTest, CarouselWrapsBothWaysAndShowsOneDotPerPicture)
{
    RollView roll(QRect(0, 0, 300, 150), RollView::Horizontal, pictures(5), window);
    roll.show();
    // Indices count from 1. At rest the middle page shows picture 1 (red), between the last (cyan)
    // and the second (green). The offset is one 300-wide page in.
    EXPECT_EQ(roll.currentIndex(), 1);
    EXPECT_EQ(roll.dotCount(), 5) << "one dot per picture, not always three";
    EXPECT_EQ(shown(roll), (QList<QColor>{Qt::cyan, Qt::red, Qt::green}));
    EXPECT_EQ(roll.contentOffset(), 300) << "at rest on the middle page";

    // Untouched it turns backwards every 3 seconds.
    clock().advance(2);
    EXPECT_EQ(roll.currentIndex(), 1);
    // The timed turn goes backwards, wrapping from 1 to 5. Dots count from 0, so picture 5 is dot
    // 4.
    clock().advance(1);
    EXPECT_EQ(roll.currentIndex(), 5);
    EXPECT_EQ(roll.currentDot(), 4);
    EXPECT_EQ(shown(roll), (QList<QColor>{Qt::yellow, Qt::cyan, Qt::red}));

    // Dragged forwards, it keeps going forwards.
    roll.setContentOffset(450);
    roll.scrollToPage(2);
    EXPECT_EQ(roll.currentIndex(), 1);
    EXPECT_EQ(roll.autoScrollSense(), 1);
    clock().advance(3);
    EXPECT_EQ(roll.currentIndex(), 2);
    EXPECT_EQ(roll.currentDot(), 1);

    // A touch restarts the count to the next turn.
    clock().advance(2);
    // Moving the offset two seconds in restarts the three-second count. Two more seconds then
    // leave the index at 2.
    roll.setContentOffset(320);
    clock().advance(2);
    EXPECT_EQ(roll.currentIndex(), 2);

    Taps taps;
    roll.tapCurrent(); // no delegate yet: nothing happens
    roll.setDelegate(&taps);
    // The child button at position 1 stands for the current page, so the click reports index 2.
    // Pressing the accessible element for picture 2 reports it again.
    QTest::mouseClick(roll.findChildren<QAbstractButton*>().at(1), Qt::LeftButton);
    EXPECT_EQ(taps.told, QList<int>{2});
    EXPECT_TRUE(testsupport::pressAccessible(window, QStringLiteral("第2张图片")));
    EXPECT_EQ(taps.told, (QList<int>{2, 2}));
}

TEST_F(SpareViewsTest, CarouselEdgeCases)
{
    {
        // No pictures: nothing to show, nothing turning, taps go nowhere.
        RollView empty(QRect(0, 0, 300, 150), RollView::Horizontal, {}, window);
        // With no pictures, no timer is queued. tapCurrent and scrollToPage leave the index at 0
        // and call nobody.
        Taps taps;
        empty.setDelegate(&taps);
        EXPECT_EQ(clock().pendingCount(), 0);
        empty.tapCurrent();
        empty.scrollToPage(2);
        EXPECT_EQ(empty.currentIndex(), 0);
        EXPECT_TRUE(taps.told.isEmpty());
    }
    {
        // One picture turns onto itself.
        RollView single(QRect(0, 0, 300, 150), RollView::Horizontal, pictures(1), window);
        // One picture fills all three pages, and a timed turn lands back on index 1.
        clock().advance(3);
        EXPECT_EQ(single.currentIndex(), 1);
        EXPECT_EQ(shown(single), (QList<QColor>{Qt::red, Qt::red, Qt::red}));
    }
    {
        // Vertical: the index turns, the dot stays.
        RollView vertical(QRect(0, 0, 300, 150), RollView::Vertical, pictures(3), window);
        // A vertical carousel scrolls by the 150 height, so page 2 sits at offset 150. The index
        // turns while the dot stays 0.
        vertical.scrollToPage(2);
        EXPECT_EQ(vertical.currentIndex(), 2);
        EXPECT_EQ(vertical.currentDot(), 0);
        EXPECT_EQ(vertical.contentOffset(), 150);
    }
    // Its timer goes with the view.
    clock().advance(1);
    ASSERT_EQ(clock().pendingCount(), 0);
    // With earlier carousels gone, nothing is pending. A new one queues exactly one timer, and
    // deleting it leaves none after a full turn's time.
    auto* gone = new RollView(QRect(0, 0, 300, 150), RollView::Horizontal, pictures(3), window);
    EXPECT_EQ(clock().pendingCount(), 1);
    delete gone;
    clock().advance(3);
    EXPECT_EQ(clock().pendingCount(), 0);
}

TEST_F(SpareViewsTest, ZoomViewCoversTheWindowAndZoomsAroundADoubleTap)
{
    window->resize(400, 700);
    // The frame is replaced by the window's size. The image view is 2.5 by 2.2 times the view,
    // shown at 0.4: 400 x 2.5 x 0.4 = 400 and 700 x 2.2 x 0.4 = 616. 0.4 is also the minimum
    // scale.
    ZoomScrollView zoom(QRect(10, 10, 50, 50), window);
    EXPECT_EQ(zoom.size(), QSize(400, 700)) << "the frame given is replaced by the window's";
    EXPECT_EQ(zoom.imageView()->size(), QSize(400, 616)) << "2.5 x 2.2 of the view, at scale 0.4";
    EXPECT_DOUBLE_EQ(zoom.zoomScale(), 0.4);
    EXPECT_DOUBLE_EQ(zoom.minimumZoomScale(), 0.4);

    // Half again around the tapped point, which stays in the middle.
    zoom.handleDoubleTap(QPointF(500, 770));
    EXPECT_NEAR(zoom.zoomScale(), 0.6, 1e-9);
    EXPECT_NEAR(zoom.contentOffset().x(), 500 * 0.6 - 200, 1e-6);
    EXPECT_NEAR(zoom.contentOffset().y(), 770 * 0.6 - 350, 1e-6);
    zoom.handleDoubleTap(QPointF(500, 770));
    EXPECT_NEAR(zoom.zoomScale(), 0.9, 1e-9);
    zoom.handleDoubleTap(QPointF(500, 770));
    EXPECT_DOUBLE_EQ(zoom.zoomScale(), 1.0) << "never past the natural size";
    // Near an edge the picture stays inside the view.
    zoom.handleDoubleTap(QPointF(0, 0));
    EXPECT_EQ(zoom.contentOffset(), QPointF(0, 0));
}

TEST_F(SpareViewsTest, ZoomViewPansAndZoomsAroundTheFingers)
{
    window->resize(400, 700);
    ZoomScrollView zoom(QRect(), window);
    zoom.show();
    // The picture's point under a place of the view.
    auto under = [&](const QPointF& at) { return (zoom.contentOffset() + at) / zoom.zoomScale(); };
    // Sends a native zoom gesture to the image view at a view point. As the steps show, a value of
    // 1.0 takes 0.4 to 0.8.
    auto pinch = [&](double value, const QPointF& at) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at,
                                  zoom.mapToGlobal(at), zoom.mapToGlobal(at), value, QPointF(), 0);
        QApplication::sendEvent(zoom.imageView(), &event);
    };
    // On the picture, which moves under the finger: each point is where
    // the view's point is on the picture at that moment.
    auto onPicture = [&](const QPoint& at) { return zoom.imageView()->mapFrom(&zoom, at); };
    // Press, four equal moves and a release on the image view. Each view point is mapped through
    // onPicture at that moment, because the picture moves while it pans.
    auto drag = [&](const QPoint& from, const QPoint& to) {
        QTest::mousePress(zoom.imageView(), Qt::LeftButton, {}, onPicture(from));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(zoom.imageView(), onPicture(from + (to - from) * step / 4));
        QTest::mouseRelease(zoom.imageView(), Qt::LeftButton, {}, onPicture(to));
    };

    // Fitted to the width, nothing to pan.
    drag(QPoint(200, 300), QPoint(100, 100));
    EXPECT_EQ(zoom.contentOffset(), QPointF(0, 0));

    struct Step {
        const char* name;
        std::function<void()> act;
        double scale;
        QPointF offset;
    };
    // Each step starts from the one before. The pinch keeps (100, 200) fixed, so the offset
    // becomes (100, 200) x 2 - (100, 200) = (100, 200). The drag from (300, 400) to (200, 250)
    // then adds (100, 150). The pinch of -0.9 would fall below 0.4 and is held there.
    const QList<Step> steps = {
        // Twice as large around (100, 200): the picture's point there stays.
        {"pinch out", [&] { pinch(1.0, QPointF(100, 200)); }, 0.8, QPointF(100, 200)},
        {"drag pans by the finger's way", [&] { drag(QPoint(300, 400), QPoint(200, 250)); }, 0.8, QPointF(200, 350)},
        {"drag stops at the picture's edge", [&] { drag(QPoint(100, 100), QPoint(350, 600)); }, 0.8, QPointF(0, 0)},
        {"a tap changes nothing", [&] { QTest::mouseClick(zoom.imageView(), Qt::LeftButton, {}, QPoint(50, 50)); },
         0.8, QPointF(0, 0)},
        {"never past the natural size", [&] { pinch(5.0, QPointF(0, 0)); }, 1.0, QPointF(0, 0)},
        {"never below the fit", [&] { pinch(-0.9, QPointF(0, 0)); }, 0.4, QPointF(0, 0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_NEAR(zoom.zoomScale(), step.scale, 1e-9);
        EXPECT_NEAR(zoom.contentOffset().x(), step.offset.x(), 1e-6);
        EXPECT_NEAR(zoom.contentOffset().y(), step.offset.y(), 1e-6);
    }

    // The wheel zooms around the pointer: in, then out by the same notch.
    zoom.zoomTo(0.8, QPointF(0, 0));
    const QPointF pointer(200, 350);
    const QPointF picturePoint = under(pointer);
    auto wheel = [&](int delta) {
        QWheelEvent event(pointer, zoom.mapToGlobal(pointer), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&zoom, &event);
    };
    wheel(120);
    EXPECT_GT(zoom.zoomScale(), 0.9);
    EXPECT_NEAR(under(pointer).x(), picturePoint.x(), 1e-6);
    EXPECT_NEAR(under(pointer).y(), picturePoint.y(), 1e-6);
    wheel(-120);
    EXPECT_NEAR(zoom.zoomScale(), 0.8, 1e-9);
}

TEST_F(SpareViewsTest, AddressPickerHandsTheRowOverOnlyOnSure)
{
    struct Case {
        const char* name;
        int spinTo;
        bool sure;
        QList<int> told;
    };
    // A spinTo of -1 leaves the picker untouched, so sure reports row 0. Cancel reports nothing.
    const std::vector<Case> cases = {
        {"sure after turning", 2, true, {2}},
        {"sure untouched", -1, true, {0}},
        {"cancel", 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> told;
        bool openWhenTold = true;
        auto* sheet = new AddressPickerView({"南山区", "福田区", "罗湖区"});
        // Records the row and whether any picker is still visible when the callback runs.
        sheet->setSelectedIndexBack([&](int index) {
            told << index;
            openWhenTold = !AddressPickerView::visiblePickers(window).isEmpty();
        });
        sheet->show();
        ASSERT_EQ(AddressPickerView::visiblePickers(window).size(), 1);
        EXPECT_EQ(sheet->addressPickerView()->rowCount(), 3);
        if (c.spinTo >= 0)
            sheet->addressPickerView()->spinToRow(c.spinTo);
        QTest::mouseClick(c.sure ? sheet->sureButton() : sheet->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(AddressPickerView::visiblePickers(window).isEmpty());
        EXPECT_EQ(told, c.told);
        if (!told.isEmpty())
            EXPECT_FALSE(openWhenTold) << "the sheet goes before the callback";
    }
    // Nobody listening: sure only closes.
    auto* sheet = new AddressPickerView({"南山区"});
    sheet->showInView(window);
    QTest::mouseClick(sheet->sureButton(), Qt::LeftButton);
    EXPECT_TRUE(AddressPickerView::visiblePickers(window).isEmpty());
}

TEST_F(SpareViewsTest, CartBadgeShowsTheCountAndHidesAtZero)
{
    auto* cart = new ShopTrolleyButtonView(window);
    cart->show();
    // The badge is hidden at 0 and shown at 12. Readers hear the count under the badge's
    // accessible name.
    EXPECT_EQ(cart->pos(), QPoint(5, 6));
    EXPECT_FALSE(cart->shoppingTrolleyNumView()->isVisible());
    cart->setShoppingTrolleyNum(12);
    EXPECT_TRUE(cart->shoppingTrolleyNumView()->isVisible());
    EXPECT_EQ(cart->shoppingTrolleyNumLabel()->text(), "12");
    EXPECT_EQ(testsupport::accessibleFigure(window, QStringLiteral("购物车数量")), "12");
    cart->setShoppingTrolleyNum(0);
    EXPECT_FALSE(cart->shoppingTrolleyNumView()->isVisible());

    QTest::mouseClick(cart->button(), Qt::LeftButton); // nobody listening: nothing happens
    int taps = 0;
    cart->setShoppingTrolleyButtonClicked([&] { ++taps; });
    // A press through accessibility clicks shortly after, so the count is awaited rather than read
    // at once.
    EXPECT_TRUE(testsupport::pressAccessible(window, QStringLiteral("购物车"), QAccessible::Button));
    EXPECT_TRUE(testsupport::waitUntil([&] { return taps == 1; })) << "a pressed button clicks shortly after";
}

TEST_F(SpareViewsTest, AvatarIsARoundPictureInAWhiteRing)
{
    IconImageView avatar(solid(Qt::blue));
    avatar.resize(60, 60);
    avatar.setSelected(true);
    EXPECT_TRUE(avatar.isSelected());
    EXPECT_EQ(avatar.contentMode(), ImageView::ContentMode::AspectFill);
    // Renders onto a transparent 60 by 60 image. The centre must be the picture, a corner must
    // stay transparent, and a pixel on the top edge must be the white ring.
    QImage drawn(60, 60, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    avatar.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(drawn.pixelColor(30, 30), QColor(Qt::blue)) << "the picture inside";
    EXPECT_EQ(drawn.pixelColor(2, 2).alpha(), 0) << "nothing in the corners";
    EXPECT_EQ(drawn.pixelColor(30, 1), QColor(Qt::white)) << "the ring on the edge";
}
