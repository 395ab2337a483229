/*
 * Tests the appraisal cells, the full-screen photo viewer they open, and the paged appraisal list,
 * all against a local shop server. The fixture counts every finished reply of the shared network
 * manager. waitForPages() compares that count with the server's comment requests to know that each
 * page sent has been answered. pull() drives a refresh control with the test clock, so it can
 * check that no request leaves before the delay ends. rowKinds() reports the cell class of every
 * list row. Scripted, held, failed and refused replies let the tests check which page is asked
 * next and what the list keeps.
 */
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "common/lists/RXStarRatingView.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraiseViewController.h"
#include "stores/appraise/StoreDetailAppraiseCell.h"
#include "stores/appraise/StoreDetailReplyCell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Route of every page request of the appraisal list; the server counts, scripts and holds requests
// by this key.
const QString kComment = QStringLiteral("store/get_store_comment");

// Builds one appraisal record in the shape the cells read. It has photos entries in "attach", with
// URLs numbered from 0, and replies entries in "reply", with contents numbered from 1. The mark is
// always the string "4", which the star view shows as a score of 0.8. For example, appraisal("a",
// 2, 1) gives two photos and one reply.
QJsonObject appraisal(const QString& name, int photos, int replies)
{
    QJsonArray attach;
    for (int i = 0; i < photos; ++i)
        attach.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:1/photo_%1.png").arg(i)}});
    QJsonArray reply;
    for (int i = 0; i < replies; ++i)
        reply.append(QJsonObject{{"content", QStringLiteral("回复%1").arg(i + 1)}, {"add_time", "2016-12-0" + QString::number(i + 1)}});
    return QJsonObject{{"user_name", name},
                       {"add_time", "2016-11-28 20:43"},
                       {"content", QStringLiteral("味道不错")},
                       {"mark_all", "4"},
                       {"attach", attach},
                       {"reply", reply}};
}

class StoreAppraiseTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        // answers counts every reply of the shared manager, not only comment pages, which is why
        // waitForPages uses >= rather than ==. observer is the connection's context, so the lambda
        // is disconnected when the fixture's observer is destroyed.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &observer, [this] { ++answers; });
        window = new Window;
        window->makeKeyAndVisible();
        // The root is kept so tests can check that popping or deleting a pushed screen leaves the
        // stack back at it.
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // Nothing asserts on the result here; the wait only gives outstanding page replies time to
        // arrive before the image loader's memory is cleared and the base teardown runs.
        waitForPages();
        RemoteImageLoader::instance().clearMemory();
        AppTest::TearDown();
    }

    // Pushes without animation, so the list is the top controller at once. Its first page request
    // is sent asynchronously, which is why callers wait until requestCount reaches 1.
    StoreAppraiseViewController* openList(const QString& storeId)
    {
        auto* list = new StoreAppraiseViewController;
        list->setStoreId(storeId);
        nav->pushViewController(list, false);
        return list;
    }

    // Every page request sent so far has been answered and handed on.
    bool waitForPages() { return waitUntil([&] { return answers >= server.requestCount(kComment); }); }

    // Pull-up or pull-down: the request goes out half a second later.
    void pull(RefreshComponent* control, int expectedRequests)
    {
        // expectedRequests is the test's total for the route, not a count for this pull. For
        // example, after the first page, pull(footer, 2) needs the count to stay at 1 at 0.4 s and
        // reach 2 by 0.5 s.
        control->beginRefreshing();
        clock().advance(0.4);
        EXPECT_EQ(server.requestCount(kComment), expectedRequests - 1) << "sent before the delay";
        // The second step brings the clock to 0.5 s, when the delayed request must leave.
        clock().advance(0.1);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == expectedRequests; }));
        ASSERT_TRUE(waitForPages());
        // The control must end its refreshing state once the answer is handed on, whether the page
        // was added, failed or refused.
        EXPECT_FALSE(control->isRefreshing());
    }

    QStringList rowKinds(StoreAppraiseViewController* list)
    {
        // Every row in view at once: scrolling to the end would load more.
        TableView* table = list->tableView();
        // The table is grown by its own height beyond the content height, so the last rows are
        // inside the view as well. A row that is not a reply cell, including one without a cell,
        // is counted as plain.
        const QSize size = table->size();
        table->resize(size.width(), table->contentSize().height() + size.height());
        QStringList kinds;
        for (int i = 0; i < table->numberOfRows(0); ++i)
            kinds << (qobject_cast<StoreDetailReplyCell*>(table->cellForRow({0, i})) ? "reply" : "plain");
        // The old size is restored so later steps see the list as the user would.
        table->resize(size);
        return kinds;
    }

    ShopServer server;
    QObject observer;
    // Replies counted by the connection made in SetUp.
    int answers = 0;
    Window* window = nullptr;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace

TEST_F(StoreAppraiseTest, RowsShowPhotosAndTheFirstReply)
{
    // Both cell kinds are filled through their shared base class, StoreAppraisalCell, and checked
    // the same way; neither cell is in a window.
    StoreDetailAppraiseCell plain;
    StoreDetailReplyCell withReply;
    for (StoreAppraisalCell* cell : QList<StoreAppraisalCell*>{&plain, &withReply}) {
        SCOPED_TRACE(cell->metaObject()->className());
        // Five photos, then two in the same row, then none.
        cell->setData(StoreAppraisal(appraisal("a", 5, 2)));
        EXPECT_EQ(cell->appraiseNameLabel()->text(), "a");
        EXPECT_EQ(cell->appraiseTimeLabel()->text(), "2016-11-28 20:43");
        EXPECT_EQ(cell->contentLabel()->text(), QStringLiteral("味道不错"));
        EXPECT_FLOAT_EQ(cell->scroeStarView()->score(), 0.8f);
        // Five photos make a strip 100 high. Its content is 450 wide: five thumbnails at a 90
        // pitch, each 80 wide with a 10 gap, as the geometry check below shows.
        EXPECT_EQ(cell->thumbnails().size(), 5);
        EXPECT_EQ(cell->imageStripHeight(), 100);
        EXPECT_EQ(cell->imageScrollView()->contentSize().width(), 450);

        // Filling the same cell again must rebuild the strip: only the new record's two thumbnails
        // may remain in the scroll view.
        cell->setData(StoreAppraisal(appraisal("b", 2, 2)));
        const QList<ImageView*> thumbnails = cell->thumbnails();
        ASSERT_EQ(thumbnails.size(), 2);
        EXPECT_EQ(cell->imageScrollView()->findChildren<ImageView*>().size(), 2) << "old thumbnails left behind";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(thumbnails[i]->geometry(), QRect(i * 90, 0, 80, 80));
            // Thumbnail tags start at 1, so photo i carries tag i + 1.
            EXPECT_EQ(StoreAppraisalCell::tagOf(thumbnails[i]), i + 1);
            EXPECT_EQ(RemoteImageLoader::imageURL(thumbnails[i]).toString(),
                      QStringLiteral("http://127.0.0.1:1/photo_%1.png").arg(i));
        }
        EXPECT_FALSE(cell->imageScrollView()->isHidden());

        // The height with photos is the reference for the photo-less record. The strip shrinks
        // from 100 to 10, so the row must be exactly 90 shorter.
        const int withPhotos = cell->fittingHeight(375);
        cell->setData(StoreAppraisal(appraisal("c", 0, 2)));
        EXPECT_TRUE(cell->thumbnails().isEmpty());
        EXPECT_TRUE(cell->imageScrollView()->findChildren<ImageView*>().isEmpty());
        EXPECT_EQ(cell->imageStripHeight(), 10);
        EXPECT_TRUE(cell->imageScrollView()->isHidden());
        EXPECT_EQ(cell->fittingHeight(375), withPhotos - 90);
    }
    // Only the first reply shows.
    EXPECT_EQ(withReply.storeReplyContentLabel()->text(), QStringLiteral("回复1"));
    EXPECT_EQ(withReply.storeReplyTimeLabel()->text(), "2016-12-01");

    // A reply makes the row longer by what the reply needs.
    StoreDetailReplyCell longer;
    // Same record apart from one reply; the reply cell must need more height than the plain one.
    longer.setData(StoreAppraisal(appraisal("d", 0, 1)));
    StoreDetailAppraiseCell shorter;
    shorter.setData(StoreAppraisal(appraisal("d", 0, 0)));
    EXPECT_GT(longer.fittingHeight(375), shorter.fittingHeight(375));

    // Wrong types in the record read as nothing.
    StoreDetailAppraiseCell odd;
    // Each field has a type the reader does not expect: a null name, a string for attach, an
    // object for reply and an array for mark. Each must read as empty rather than fail.
    odd.setData(StoreAppraisal::fromValue(QJsonDocument::fromJson(
                                              R"({"user_name": null, "attach": "x", "reply": {}, "mark_all": []})")
                                              .object()));
    EXPECT_TRUE(odd.thumbnails().isEmpty());
    EXPECT_TRUE(odd.appraiseNameLabel()->text().isEmpty());
    // A non-object value gives an appraisal with no reply.
    EXPECT_FALSE(StoreAppraisal::fromValue(QJsonValue("x")).hasReply());
}

// A reader hears each row's mark as "4星" with its name and text, and a
// row shown again with another appraisal says the new mark.
TEST_F(StoreAppraiseTest, EachRowIsHeardWithItsStars)
{
    // mark is placed into mark_all as given; heard is the text the star view must expose to a
    // screen reader.
    struct Case {
        const char* name;
        QJsonValue mark;
        QString heard;
    };
    // The cases cover a string mark, a number, a fraction, a value above five (read as five) and a
    // missing mark (read as zero).
    const Case cases[] = {
        {"four stars", "4", QStringLiteral("4星")},
        {"a number", 5, QStringLiteral("5星")},
        {"half a star", "3.5", QStringLiteral("3.5星")},
        {"past five reads as five", "9", QStringLiteral("5星")},
        {"no mark", QJsonValue(), QStringLiteral("0星")},
    };
    // On screen: readers meet only what shows.
    auto* plain = new StoreDetailAppraiseCell;
    auto* withReply = new StoreDetailReplyCell;
    for (StoreAppraisalCell* cell : QList<StoreAppraisalCell*>{plain, withReply}) {
        cell->setParent(window);
        cell->show();
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(cell->metaObject()->className(), c.name).toStdString());
            // Every record has one reply, so the reply cell gets reply data; only the mark differs
            // between cases.
            QJsonObject record = appraisal("a", 0, 1);
            record.insert("mark_all", c.mark);
            cell->setData(StoreAppraisal(record));
            // The accessible object with the expected text must be the star view itself, not
            // another label of the row.
            QAccessibleInterface* stars = testsupport::findAccessible(cell, c.heard);
            ASSERT_NE(stars, nullptr);
            EXPECT_EQ(stars->object(), cell->scroeStarView());
            // After reuse preparation, the previous mark's text may not be found anywhere in the
            // cell.
            cell->prepareForReuse();
            EXPECT_EQ(testsupport::findAccessible(cell, c.heard), nullptr) << "a reused row keeps its mark";
        }
    }
}

TEST_F(StoreAppraiseTest, PhotosOpenFullScreen)
{
    auto* screen = new BaseViewController;
    nav->pushViewController(screen, false);
    // Both cells are children of the pushed screen, so the tests can tell where each kind places
    // its viewer.
    auto* plain = new StoreDetailAppraiseCell(screen);
    auto* withReply = new StoreDetailReplyCell(screen);
    plain->setData(StoreAppraisal(appraisal("a", 4, 0)));
    withReply->setData(StoreAppraisal(appraisal("b", 4, 1)));
    // As a table lays them out: each as high as its content.
    plain->setGeometry(0, 0, 375, plain->fittingHeight(375));
    withReply->setGeometry(0, plain->height(), 375, withReply->fittingHeight(375));
    plain->show();
    withReply->show();

    // The appraisal row: paged, on the tapped photo, over the navigation bar.
    QTest::mouseClick(plain->thumbnails().at(2), Qt::LeftButton);
    PagingScrollView* viewer = plain->backScrollView();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->parentWidget(), nav);
    EXPECT_EQ(viewer->geometry(), QRect(0, 0, Window::kWidth, Window::kHeight));
    EXPECT_TRUE(viewer->isPagingEnabled());
    EXPECT_EQ(viewer->contentOffset(), QPoint(2 * Window::kWidth, 0));
    QList<ImageView*> photos = viewer->contentView()->findChildren<ImageView*>();
    ASSERT_EQ(photos.size(), 4);
    // Each photo fills one page. It is placed at its page's x, 10% of the window height down, and
    // 80% of the height tall.
    EXPECT_EQ(photos[1]->geometry(), QRect(Window::kWidth, int(0.1 * Window::kHeight), Window::kWidth,
                                           int(0.8 * Window::kHeight)));
    // A tap on a photo closes it.
    QPointer<PagingScrollView> gone = viewer;
    QTest::mouseClick(photos[2], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(plain->backScrollView());

    // The reply row: not paged, on the first photo, over the screen.
    QTest::mouseClick(withReply->thumbnails().at(2), Qt::LeftButton);
    viewer = withReply->backScrollView();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->parentWidget(), screen);
    EXPECT_FALSE(viewer->isPagingEnabled());
    EXPECT_EQ(viewer->contentOffset(), QPoint(0, 0));
    photos = viewer->contentView()->findChildren<ImageView*>();
    ASSERT_EQ(photos.size(), 4);
    EXPECT_EQ(photos[3]->geometry(), QRect(3 * Window::kWidth, 130, Window::kWidth, Window::kHeight - 300));

    // A screen reader finds the photos by their place; the viewer's photos
    // close it, as a tap does.
    EXPECT_TRUE(testsupport::findAccessible(viewer, QStringLiteral("评价图片4"), QAccessible::Button));
    // Accessible photo names count from 1. Pressing the first photo by accessibility must close
    // the viewer, as a tap does.
    ASSERT_TRUE(testsupport::pressAccessible(viewer, QStringLiteral("评价图片1"), QAccessible::Button));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // Photo 2 by accessibility is index 1, so the viewer must open at one window width.
    ASSERT_TRUE(testsupport::pressAccessible(plain, QStringLiteral("评价图片2"), QAccessible::Button));
    viewer = plain->backScrollView();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->contentOffset(), QPoint(Window::kWidth, 0)) << "opens on the photo pressed";
    // Closes the appraisal row's viewer directly, before the reply row opens its own.
    plain->goBackToReminVC();
    QTest::mouseClick(withReply->thumbnails().at(2), Qt::LeftButton);
    viewer = withReply->backScrollView();
    ASSERT_TRUE(viewer);
    photos = viewer->contentView()->findChildren<ImageView*>();

    // The viewer outlives its row and still closes.
    gone = viewer;
    // The row that opened the viewer is destroyed before the viewer's photo is tapped.
    delete withReply;
    QTest::mouseClick(photos[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(StoreAppraiseTest, PagesThroughTheStoresAppraisals)
{
    // "51" has 23 appraisals: pages of 10, 10 and 3.
    StoreAppraiseViewController* list = openList("51");
    EXPECT_EQ(list->title(), QStringLiteral("查看评价"));
    // The first page is requested by the list itself once it is pushed, with no pull needed.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 1; }));
    ASSERT_TRUE(waitForPages());
    shopserver::Request request = server.lastRequest(kComment);
    EXPECT_EQ(request.param("p"), "1");
    EXPECT_EQ(request.param("psize"), "10");
    EXPECT_EQ(request.param("store_id"), "51");
    EXPECT_EQ(list->appraiseList().size(), 10);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 10);
    EXPECT_FALSE(list->isLoading());

    // The pull-up asks for page 2, and its ten rows are appended to the first ten.
    pull(list->refreshFooter(), 2);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "2");
    EXPECT_EQ(list->appraiseList().size(), 20);

    // A failed page is asked for again; a refused one too.
    server.scriptOnce(kComment, Reply::raw("busy", "text/html", 500));
    pull(list->refreshFooter(), 3);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "3");
    EXPECT_EQ(list->appraiseList().size(), 20);
    EXPECT_FALSE(list->isLoading());
    // A reply with status 0 is handled the same way: page 3 again, still 20 rows.
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
    pull(list->refreshFooter(), 4);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "3");
    EXPECT_EQ(list->appraiseList().size(), 20);
    // With the demo answer, page 3 brings the last 3 rows (20 + 3 = 23), and currentPage becomes
    // 3.
    pull(list->refreshFooter(), 5);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "3");
    EXPECT_EQ(list->appraiseList().size(), 23);
    EXPECT_EQ(list->currentPage(), 3);

    // Every row's kind follows its own appraisal.
    QStringList expected;
    for (const StoreAppraisal& appraisal : list->appraiseList())
        expected << (appraisal.hasReply() ? "reply" : "plain");
    EXPECT_EQ(rowKinds(list), expected);
    EXPECT_TRUE(expected.contains("reply"));
    EXPECT_TRUE(expected.contains("plain"));
    // One reply flag per loaded appraisal.
    EXPECT_EQ(list->hadReplyArray().size(), 23);

    // Past the end: the list stays and stops asking.
    pull(list->refreshFooter(), 6);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "4");
    EXPECT_EQ(list->appraiseList().size(), 23);
    EXPECT_TRUE(list->refreshFooter()->isHidden());
    EXPECT_NE(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);
    // Dragging to the bottom and waiting past the half-second delay must send nothing more: the
    // count stays at the 6 requests made so far.
    list->tableView()->setContentOffset(QPointF(0, list->tableView()->maximumOffsetY()));
    list->tableView()->endDragging();
    clock().advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(kComment), 6);

    // A pull-down starts over with the first page, whose rows replace all,
    // each of the kind its own replies call for.
    QJsonArray changed;
    changed.append(appraisal("x", 0, 1));
    changed.append(appraisal("y", 1, 0));
    // Status 2 with the comments under data.comment is accepted as a first page here. Its two rows
    // replace all 23.
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 2}, {"data", QJsonObject{{"comment", changed}}}}));
    pull(list->refreshHeader(), 7);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "1");
    EXPECT_EQ(rowKinds(list), (QStringList{"reply", "plain"}));
    // Reply flags are the strings "1" and "0", following the new rows' replies.
    EXPECT_EQ(list->hadReplyArray(), (QStringList{"1", "0"}));
    // A new first page shows the footer again and resets currentPage, so the next pull-up asks for
    // page 2.
    EXPECT_FALSE(list->refreshFooter()->isHidden());
    EXPECT_EQ(list->currentPage(), 1);
    pull(list->refreshFooter(), 8);
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "2");
}

// A pull-up that goes out while a pull-down resets the list: its page no
// longer follows the list and is dropped, leaving no gap.
TEST_F(StoreAppraiseTest, APullUpOvertakenByAPullDownLeavesNoGap)
{
    StoreAppraiseViewController* list = openList("51");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 1; }));
    ASSERT_TRUE(waitForPages());
    pull(list->refreshFooter(), 2);
    ASSERT_EQ(list->appraiseList().size(), 20);

    QJsonArray one;
    one.append(appraisal("x", 0, 0));
    // The pull-down's page 1 is held, so the pull-up below can be sent while the reset is still
    // unanswered.
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"comment", one}}}}).held());
    list->refreshHeader()->beginRefreshing();
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kComment) == 1; }));
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 1}}).held()); // keeps the queue in order
    // The list still holds two pages, so the pull-up asks for page 3, as checked below.
    list->refreshFooter()->beginRefreshing();
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kComment) == 2; }));
    EXPECT_EQ(server.lastRequest(kComment).param("p"), "3");

    // Page 1 arrives first and replaces the list with its one row.
    ASSERT_TRUE(server.release(kComment)); // page 1: one row
    ASSERT_TRUE(waitUntil([&] { return list->appraiseList().size() == 1; }));
    QJsonArray three;
    three.append(appraisal("z", 0, 0));
    // Page 3 then arrives for a list that now has only page 1. Its row is dropped, the list stays
    // at one row, and currentPage stays 1.
    ASSERT_TRUE(server.release(kComment, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"comment", three}}}})));
    ASSERT_TRUE(waitForPages());
    EXPECT_EQ(list->appraiseList().size(), 1);
    EXPECT_EQ(list->currentPage(), 1);
}

TEST_F(StoreAppraiseTest, LeavingWhileAPageLoadsIsSafe)
{
    // The first page is held, so the list is destroyed while its request is still out.
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 1}}).held());
    QPointer<StoreAppraiseViewController> list = openList("51");
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kComment) == 1; }));
    list->refreshHeader()->beginRefreshing(); // its delay is running too
    // Popping and running the deferred deletes destroys the list before the held answer and the
    // header's delay end.
    nav->popViewController(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(list.isNull());
    // The answer now reaches no list.
    ASSERT_TRUE(server.release(kComment));
    ASSERT_TRUE(waitForPages());
    // One second passes the header's half-second delay; its request must never leave, so the count
    // stays at the first request.
    clock().advance(1);
    EXPECT_EQ(server.requestCount(kComment), 1);
    EXPECT_EQ(nav->topViewController(), root);
}
