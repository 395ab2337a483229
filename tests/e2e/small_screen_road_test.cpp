// The app on a screen shorter than the phone (800 x 600): the window takes
// what the screen has, and the tab bar and a store's 电话/客服/买单 bar stay
// within reach.
#include "support/RoadTest.h"

#include "app/MainViewController.h"
#include "core/AppDelegate.h"
#include "common/controls/CustomButton.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"

using testsupport::waitUntil;

namespace {

// Builds on RoadTest's launched app. reachable() returns an AssertionResult rather than a bool, so
// a failure prints the control's name, its vertical span in the window and the window's height.
class SmallScreenRoadTest : public testsupport::RoadTest {
protected:
    // Shown, and whole within the window.
    ::testing::AssertionResult reachable(QWidget* control)
    {
        // A null or hidden control fails first, because a hidden control may still have a
        // rectangle inside the window.
        if (!control || !control->isVisible())
            return ::testing::AssertionFailure() << "not shown";
        // mapTo gives the control's top-left corner in window coordinates, however deeply the
        // control is nested. Together with its own size, this is the control's footprint in the
        // window.
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        // The whole footprint must lie inside the window: a bar spanning y 540..579 in a 560-high
        // window fails.
        if (!window->rect().contains(inWindow))
            return ::testing::AssertionFailure() << describe(control).toStdString() << " at "
                                                 << inWindow.y() << ".." << inWindow.bottom() << " of "
                                                 << window->height();
        return ::testing::AssertionSuccess();
    }
};

} // namespace

// The width stays 375 in every case. Both cut cases lose 40 from the available height (600 to 560,
// and 572 to 532 with the panel's offset), a screen below every layout gets the minimum height,
// and an empty rect falls back to the phone size.
TEST(WindowFit, ThePhoneSizeWhereItFitsElseTheScreensHeight)
{
    struct Case {
        const char* name;
        QRect available;
        QSize size;
    };
    const QList<Case> cases = {
        {"a large screen", QRect(0, 0, 1920, 1080), QSize(375, 667)},
        // The frame takes its own share of the screen's height.
        {"just enough", QRect(0, 0, 1024, 667 + Window::kFrameAllowance), QSize(375, 667)},
        {"800 x 600", QRect(0, 0, 800, 600), QSize(375, 560)},
        {"a panel at the top", QRect(0, 28, 800, 572), QSize(375, 532)},
        {"smaller than any layout", QRect(0, 0, 640, 400), QSize(375, Window::kMinHeight)},
        {"no screen known", QRect(), QSize(375, 667)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Window::fittedSize(c.available), c.size);
    }
}

TEST_F(SmallScreenRoadTest, TheTabBarAndTheStoresBarAreWithinReach)
{
    launch(0);
    // This is the table's 800 x 600 case, so the size checked next is that case's 375 x 560.
    window->fitTo(QRect(0, 0, 800, 600));
    wait();
    EXPECT_EQ(window->size(), QSize(375, 560));
    EXPECT_TRUE(reachable(main->tabBar()));

    auto* store = new StoreDetailViewController;
    store->setStoreId(QStringLiteral("51"));
    nav->pushViewController(store, false);
    ASSERT_EQ(waitForScreen<StoreDetailViewController>(), store);
    // An enabled pay button marks the store as loaded, so its bottom bar is laid out before it is
    // measured.
    waitUntil([&] { return store->payButton()->isEnabled(); });
    wait();
    EXPECT_TRUE(reachable(store->phoneButton()));
    EXPECT_TRUE(reachable(store->serviceButton()));
    EXPECT_TRUE(reachable(store->payButton()));
}
