// The store introduction: the description page, the album asked for only
// when its tab is first chosen, and the photo viewer.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/PhotoViewer.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailHeaderView.h"
#include "stores/detail/StoreDetailInfo.h"
#include "stores/intro/AblumImageCell.h"
#include "stores/intro/IntroductionViewController.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The gallery route key. Every request count and last-request lookup in these tests goes through
// it, so album fetches are counted by route.
const QString kGallery = "store/get_store_gallery";

// Each test gets a running shop server, a visible window, and a navigation controller whose root
// is a plain base screen. An introduction pushed onto it therefore has a screen below it for back
// to return to.
class IntroductionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // ASSERT inside SetUp stops the test when the server cannot start, because every album
        // check depends on the gallery route being served.
        ASSERT_TRUE(testsupport::startShopServer(server));
        window = new Window;
        window->makeKeyAndVisible();
        // The root screen goes in first so the introduction is never the root. Back in the viewer
        // test then has a real screen to pop to.
        nav = new BaseNavigationController(new BaseViewController);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // Album cells start remote image loads that finish on their own. Waiting until the loader
        // has none pending keeps a late image from reaching a screen after AppTest::TearDown has
        // run.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    // Pushes a fresh introduction screen for the given store record without animation, then runs
    // pending events once so that its layout and first show are done before the checks read sizes,
    // visibility or titles.
    IntroductionViewController* open(const QJsonObject& record)
    {
        auto* intro = new IntroductionViewController;
        intro->setStoreInfo(StoreDetailInfo(record));
        nav->pushViewController(intro, false);
        QCoreApplication::processEvents();
        return intro;
    }

    // Chooses the album tab and waits for whatever it asked for.
    void chooseAlbum(IntroductionViewController* intro)
    {
        QTest::mouseClick(intro->albumButton(), Qt::LeftButton);
        // If the album is already loaded, or a reply has failed, isLoading is already false and
        // the wait returns at once. The failing steps below rely on this.
        waitUntil([&] { return !intro->isLoading(); });
    }

    ShopServer server;
    AppDelegate delegate;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
};

TEST_F(IntroductionTest, TheAlbumIsAskedForOnceWhenFirstChosen)
{
    // Sixty copies of a short sentence make a text taller than the scroll view, so the height
    // comparison below has something to scroll.
    const QString text = QString("一家老字号茶餐厅。").repeated(60);
    IntroductionViewController* intro = open(QJsonObject{{"store_id", "51"}, {"description", text}});
    EXPECT_EQ(intro->title(), "商户介绍");
    EXPECT_EQ(intro->contentLabel()->text(), text);
    EXPECT_TRUE(intro->contentScrollView()->isVisible());
    // A long text scrolls, with 30 to spare below it.
    EXPECT_EQ(intro->contentScrollView()->widget()->height(), intro->contentLabel()->height() + 30);
    EXPECT_GT(intro->contentScrollView()->widget()->height(), intro->contentScrollView()->height());
    // Before the album tab is chosen there is no grid and no gallery request. Opening the screen
    // alone asks for nothing.
    EXPECT_EQ(intro->ablumImageCollectionView(), nullptr);
    EXPECT_EQ(server.requestCount(kGallery), 0);

    // A failed load leaves no overlay and no grid; the next choice asks again.
    server.scriptOnce(kGallery, Reply::json(QJsonObject{}, 500));
    chooseAlbum(intro);
    EXPECT_EQ(server.requestCount(kGallery), 1);
    EXPECT_FALSE(intro->isLoading());
    EXPECT_EQ(intro->ablumImageCollectionView(), nullptr);
    // Even after a failed load the album tab counts as chosen, so the description is hidden. Only
    // the grid is absent.
    EXPECT_FALSE(intro->contentScrollView()->isVisible());

    // A reply with HTTP 200 and status 0 is a failure too, just like the 500. The grid stays
    // absent and the next choice asks a third time.
    server.scriptOnce(kGallery, Reply::json(QJsonObject{{"status", 0}, {"msg", "稍后再试"}}));
    chooseAlbum(intro);
    EXPECT_EQ(server.requestCount(kGallery), 2);
    EXPECT_FALSE(intro->isLoading());
    EXPECT_EQ(intro->ablumImageCollectionView(), nullptr);

    // With nothing scripted, the server answers from its demo data, which has between 6 and 12
    // photos. The request carries store id 51 taken from the record.
    chooseAlbum(intro);
    EXPECT_EQ(server.requestCount(kGallery), 3);
    EXPECT_EQ(server.lastRequest(kGallery).param("store_id"), "51");
    EXPECT_EQ(intro->title(), "商户相册");
    CollectionView* grid = intro->ablumImageCollectionView();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    const int photos = int(intro->ablumImageList().size());
    EXPECT_GE(photos, 6);
    EXPECT_LE(photos, 12);
    ASSERT_EQ(grid->numberOfItems(), photos);
    // Two to a row, each half the screen less 5 wide and 160 high.
    EXPECT_EQ(grid->frameForItem(0).size(), QSize(intro->width() / 2 - 5, 160));
    // Items 0 and 1 share a row top, and item 2 starts a lower row, which shows the two-column
    // layout.
    EXPECT_EQ(grid->frameForItem(1).top(), grid->frameForItem(0).top());
    EXPECT_GT(grid->frameForItem(2).top(), grid->frameForItem(0).top());
    // The caption is read through the album cell's own label, so the cast must succeed for the
    // grid's first cell.
    auto* first = qobject_cast<AblumImageCell*>(grid->cellForItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->imageNameLabel()->text(), "门店外观");

    // Back and forth between the tabs asks for nothing more.
    QTest::mouseClick(intro->introductionButton(), Qt::LeftButton);
    // Switching to the description hides the grid but keeps it. Choosing the album again shows
    // that same grid without a fourth request.
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(intro->contentScrollView()->isVisible());
    chooseAlbum(intro);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(server.requestCount(kGallery), 3);
}

// A tab pressed from the keyboard hands the focus to the page it shows, so
// that a reader hears it and reviews it, not the page before.
TEST_F(IntroductionTest, ATabPressedFromTheKeyboardFocusesItsPage)
{
    IntroductionViewController* intro = open(QJsonObject{{"store_id", "51"}, {"description", "一家老字号茶餐厅。"}});
    struct Step {
        const char* name;
        bool album;
    };
    const Step steps[] = {
        {"the album, once it has come", true},
        {"the description", false},
        {"the album again, loaded already", true},
    };
    // One screen serves all three steps, so the third step finds the album already loaded. Each
    // step focuses a tab the way keyboard navigation does and presses it. It then checks where the
    // focus landed: the first cell for the album, the label for the description.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QPushButton* tab = step.album ? intro->albumButton() : intro->introductionButton();
        KeyboardNavigation::giveFocus(tab);
        ASSERT_TRUE(KeyboardNavigation::instance()->pressFocused());
        // Only the first album step has a gallery load to wait for. The other steps find nothing
        // loading and go straight on.
        ASSERT_TRUE(waitUntil([&] { return !intro->isLoading(); }));
        // The focus move can be queued behind the handling of the reply, so one more pass of
        // events runs before the focus widget is read.
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (step.album) {
            ASSERT_NE(intro->ablumImageCollectionView(), nullptr);
            EXPECT_EQ(focus, intro->ablumImageCollectionView()->cellForItem(0));
        } else {
            EXPECT_EQ(focus, intro->contentLabel());
        }
    }
}

// A caption is cut as every row's text is: a megabyte of it is neither laid
// out nor given to readers as the photo's name.
TEST_F(IntroductionTest, ALongCaptionIsCut)
{
    // Four characters repeated 262,144 times give a caption of 1,048,576 characters.
    const QString caption = QString("门店外观").repeated(256 * 1024);
    // script, unlike scriptOnce, answers every gallery request with this one-photo reply.
    server.script(kGallery, Reply::json(QJsonObject{
                                {"status", 1},
                                {"data", QJsonArray{QJsonObject{{"img", "http://127.0.0.1:1/a.png"}, {"title", caption}}}}}));
    IntroductionViewController* intro = open(QJsonObject{{"store_id", "51"}});
    chooseAlbum(intro);
    ASSERT_NE(intro->ablumImageCollectionView(), nullptr);
    auto* cell = qobject_cast<AblumImageCell*>(intro->ablumImageCollectionView()->cellForItem(0));
    ASSERT_NE(cell, nullptr);
    // The label and the accessible name are bounded alike: 256 characters of caption plus the
    // ellipsis. The prefix check shows the cut keeps the start of the caption.
    EXPECT_LE(cell->imageNameLabel()->text().size(), 257); // with its "…"
    EXPECT_TRUE(cell->imageNameLabel()->text().startsWith(QStringLiteral("门店外观门店外观")));
    EXPECT_LE(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name).size(), 257);
}

TEST_F(IntroductionTest, ThePhotoViewerOpensOnTheTappedPhotoAndBackClosesIt)
{
    // The record for store 52 has no description, and its demo album must hold at least three
    // photos so the third one can be tapped.
    IntroductionViewController* intro = open(QJsonObject{{"store_id", "52"}});
    EXPECT_TRUE(intro->contentLabel()->text().isEmpty()); // no description: an empty page
    chooseAlbum(intro);
    CollectionView* grid = intro->ablumImageCollectionView();
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->numberOfItems(), 3);

    QWidget* third = grid->cellForItem(2);
    // Clicking the third cell's centre opens the viewer on index 2, covering the screen's whole
    // rect, with one page per grid item. isOpen reads false while the viewer is up.
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    PhotoViewer* viewer = intro->photoScrollView();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(intro->isOpen());
    EXPECT_EQ(viewer->geometry(), intro->rect());
    EXPECT_EQ(viewer->currentPage(), 2);
    EXPECT_EQ(viewer->pageCount(), grid->numberOfItems());

    // Back closes the viewer and stays.
    ASSERT_TRUE(testsupport::pressAccessible(nav, QStringLiteral("返回")));
    // Closing the viewer removes it through deferred deletion. Delivering DeferredDelete events
    // now lets the screen's reference to it read null straight away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(intro->photoScrollView(), nullptr);
    EXPECT_TRUE(intro->isOpen());
    EXPECT_EQ(nav->topViewController(), intro);

    // A tap on a photo closes it too; then back leaves.
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    // The cell outlives the viewer, so the same click reopens it.
    viewer = intro->photoScrollView();
    ASSERT_NE(viewer, nullptr);
    // The current page is found by position. contentOffset().x() is where that page starts in the
    // content, so a point 10 in and 200 down lands on its photo.
    QWidget* photo = viewer->contentView()->childAt(viewer->contentOffset().x() + 10, 200);
    ASSERT_NE(photo, nullptr);
    // A tap on the photo closes the viewer, so the next back press pops the introduction itself.
    QTest::mouseClick(photo, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(intro->isOpen());
    ASSERT_TRUE(testsupport::pressAccessible(nav, QStringLiteral("返回")));
    EXPECT_NE(nav->topViewController(), intro);
}

// An album of any size: cells only near the screen, reused for the photo
// they show now; the viewer makes only the pages beside the current one.
TEST_F(IntroductionTest, ALargeAlbumKeepsAFewCellsAndOpensAnyPhoto)
{
    // Ten thousand photos with no image URL, so the test measures only how cells and pages are
    // made and reused.
    const int count = 10000;
    QJsonArray photos;
    for (int i = 0; i < count; ++i)
        photos.append(QJsonObject{{"title", QStringLiteral("照片%1").arg(i)}, {"img", ""}});
    server.scriptOnce(kGallery, Reply::json(QJsonObject{{"status", 1}, {"data", photos}}));
    IntroductionViewController* intro = open(QJsonObject{{"store_id", "51"}});
    chooseAlbum(intro);
    CollectionView* grid = intro->ablumImageCollectionView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->numberOfItems(), count);

    // Returns true when every item in [from, to) has a live cell captioned with its own index. A
    // reused cell still showing an older photo makes it false.
    auto shownRightly = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            auto* cell = qobject_cast<AblumImageCell*>(grid->cellForItem(i));
            if (!cell || cell->imageNameLabel()->text() != QStringLiteral("照片%1").arg(i))
                return false;
        }
        return true;
    };
    // The cells made for the top of the grid. Fewer than 40 for 10,000 items means cells exist
    // only near the visible area.
    const int cells = int(grid->findChildren<AblumImageCell*>().size());
    EXPECT_LT(cells, 40);
    EXPECT_TRUE(shownRightly(0, 4));
    // The grid scrolls to the middle item and then to the last one. Item 0's cell must be gone
    // each time. target - target % 2 is the first item of the target's row with two items per row:
    // 5000 stays 5000, and 9999 becomes 9998.
    for (int target : {5000, count - 1}) {
        SCOPED_TRACE(target);
        grid->scrollToItem(target);
        EXPECT_EQ(grid->cellForItem(0), nullptr);
        EXPECT_TRUE(shownRightly(target - target % 2, target + 1));
        // A far scroll may add at most four cells over the first count, so the rest must come from
        // reuse.
        EXPECT_LE(grid->findChildren<AblumImageCell*>().size(), cells + 4);
    }

    QWidget* last = grid->cellForItem(count - 1);
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    PhotoViewer* viewer = intro->photoScrollView();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->pageCount(), count);
    EXPECT_EQ(viewer->currentPage(), count - 1);
    // Of 10,000 pages, at most three widgets are made: the current page and its neighbours.
    EXPECT_LE(viewer->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 3);
    EXPECT_NE(viewer->contentView()->childAt(viewer->contentOffset().x() + 10, 200), nullptr);
    // After moving back one page, there is still a page widget under the viewport, so pages are
    // made as the viewer moves.
    viewer->scrollToPage(count - 2);
    EXPECT_NE(viewer->contentView()->childAt(viewer->contentOffset().x() + 10, 200), nullptr);
}

TEST_F(IntroductionTest, TheStoreDetailHeaderOpensIt)
{
    // The header needs a base screen to push from, and the fixture's root screen serves.
    auto* root = qobject_cast<BaseViewController*>(nav->topViewController());
    ASSERT_NE(root, nullptr);
    StoreDetailHeaderView* header = StoreDetailHeaderView::create(root);
    header->setData(StoreDetailInfo(QJsonObject{{"store_id", "53"}, {"description", "川味小馆"}}));
    // The header's introduction button pushes an introduction screen carrying the header's store
    // record, which is why the id read back is 53.
    QTest::mouseClick(header->introductionButton(), Qt::LeftButton);
    auto* intro = qobject_cast<IntroductionViewController*>(nav->topViewController());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->storeInfo().storeId(), "53");
}

} // namespace
