// "我的收藏": favourite stores page by page, opening one, and taking one out
// by a swipe, a right-click or the Delete key.
#include "personal/PersonalFixture.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/collection/CollectionSwipeCell.h"
#include "personal/collection/CollectionViewController.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The endpoint keys under which the fake server counts, records and scripts requests;
// `requestCount`, `lastRequest` and `scriptOnce` all take one of these.
const QString kList = QStringLiteral("member/get_collect_list");
const QString kDelete = QStringLiteral("member/del_collect");
const QString kStoreDetail = QStringLiteral("store/get_store_detail");

class CollectionTest : public personaltest::PersonalTest {
protected:
    // The favourites list belongs to the logged-in user, whose id `isFavourite` takes to be "1";
    // `ASSERT_NO_FATAL_FAILURE` stops the test here if logging in failed.
    void SetUp() override
    {
        PersonalTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    // Counts list requests before pushing, so the first wait holds until exactly one new request
    // has gone out, and the second until the answer has been handled and the loading state has
    // ended.
    CollectionViewController* open()
    {
        const int before = server.requestCount(kList);
        auto* list = new CollectionViewController;
        nav->pushViewController(list, false);
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kList) == before + 1; }));
        EXPECT_TRUE(waitUntil([&] { return settled() && !list->isLoading(); }));
        return list;
    }

    // The refresh control delays its request by half a second of the test clock: at 0.4 s the
    // count must still be one short, and the extra 0.1 s sends it. `expectedRequests` is the
    // running total, so `pull(footer, 2)` expects 1 at 0.4 s and 2 afterwards.
    void pull(RefreshComponent* control, int expectedRequests)
    {
        control->beginRefreshing();
        clock().advance(0.4);
        EXPECT_EQ(server.requestCount(kList), expectedRequests - 1) << "sent before the delay";
        clock().advance(0.1);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kList) == expectedRequests; }));
        // Answered and handed to the screen, which ends the refresh.
        ASSERT_TRUE(waitUntil([&] { return settled() && !control->isRefreshing(); }));
    }

    // The `item_id` of each entry, in the order the screen holds them, which is also the row
    // order.
    QStringList ids(CollectionViewController* list)
    {
        QStringList result;
        for (const QVariantMap& item : list->collectionList())
            result << item.value("item_id").toString();
        return result;
    }

    // Reads the demo server's `collects` table directly, so it reports what the server stored,
    // whatever the screen shows.
    bool isFavourite(const QString& storeId)
    {
        for (const QJsonValue& row : server.demo().table("collects"))
            if (row["user_id"].toString() == "1" && row["item_id"].toString() == storeId)
                return true;
        return false;
    }

    // `qobject_cast` gives null both when the table returns no cell for that row and when the cell
    // is of another class.
    CollectionSwipeCell* row(CollectionViewController* list, int index)
    {
        return qobject_cast<CollectionSwipeCell*>(list->tableView()->cellForRow({0, index}));
    }

};

TEST_F(CollectionTest, PagesOfFavouritesWithoutSkippingAFailedOne)
{
    CollectionViewController* list = open();
    EXPECT_EQ(list->title(), QStringLiteral("我的收藏"));
    // The first load asks for page 1 in pages of ten.
    EXPECT_EQ(server.lastRequest(kList).param("p"), "1");
    EXPECT_EQ(server.lastRequest(kList).param("psize"), "10");
    // The latest kept first; the seeded user has thirteen.
    ASSERT_EQ(list->collectionList().size(), 10);
    EXPECT_EQ(ids(list).first(), "57");
    CollectionSwipeCell* first = row(list, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shopNameLabel()->text(), QStringLiteral("椰林泰式料理"));
    EXPECT_EQ(first->addressLabel()->text(), QStringLiteral("深圳市福田区益田路6009号新世界商务中心1楼"));
    // The second row's address label puts the district before the store's stored address, so the
    // expected text is built from the demo `stores` row.
    EXPECT_EQ(row(list, 1)->addressLabel()->text(), QStringLiteral("南山区") + server.demo().findRow("stores", "store_id", "55")->value("address").toString());
    // Rows are 100 high: row 1 starts at y 100.
    EXPECT_EQ(list->tableView()->rectForRow({0, 1}).top(), 100);

    // A load-more that fails keeps the page: the next one asks for it again.
    server.scriptOnce(kList, Reply::raw("<html>502 Bad Gateway</html>", "text/html", 502));
    // The scripted 502 answers this load-more; `currentPage` stays 1, so the request after it asks
    // for page 2 again.
    pull(list->refreshFooter(), 2);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "2");
    EXPECT_EQ(list->collectionList().size(), 10);
    EXPECT_EQ(list->currentPage(), 1);
    // A JSON answer with status 0 counts as a failure too and adds nothing.
    server.scriptOnce(kList, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
    pull(list->refreshFooter(), 3);
    EXPECT_EQ(list->collectionList().size(), 10);

    // The third try at page 2 succeeds and appends the remaining three: 10 + 3 = 13 entries, and
    // the table shows all of them.
    pull(list->refreshFooter(), 4);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "2");
    EXPECT_EQ(list->collectionList().size(), 13);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 13);

    // The end: nothing added, and the footer never says there is no more.
    pull(list->refreshFooter(), 5);
    // Page 2 was counted, so the next load asks for page 3, which is empty.
    EXPECT_EQ(server.lastRequest(kList).param("p"), "3");
    EXPECT_EQ(list->collectionList().size(), 13);
    EXPECT_EQ(list->refreshFooter()->state(), RefreshComponent::State::Idle);

    // Pull-down: the first page alone.
    pull(list->refreshHeader(), 6);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "1");
    EXPECT_EQ(list->collectionList().size(), 10);

    // A page 1 whose "data" is not a list empties the list.
    server.scriptOnce(kList, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonValue()}}));
    // A null `data` on page 1 replaces the list with nothing, rather than keeping the old rows.
    pull(list->refreshHeader(), 7);
    EXPECT_TRUE(list->collectionList().isEmpty());
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
}

TEST_F(CollectionTest, ATapOpensTheStoreOfTheItem)
{
    CollectionViewController* list = open();
    // A click inside row 2 pushes the detail screen at once, since the top controller is checked
    // right after it without waiting.
    QTest::mouseClick(row(list, 2), Qt::LeftButton, {}, QPoint(150, 50));
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), ids(list).at(2));
    // The detail screen then loads its store by the same id.
    EXPECT_TRUE(waitUntil([&] { return server.requestCount(kStoreDetail) == 1; }));
    EXPECT_EQ(server.lastRequest(kStoreDetail).param("store_id"), ids(list).at(2));
}

// Each way of taking a favourite out; the row goes once the server agrees.
TEST_F(CollectionTest, DeletingAFavourite)
{
    enum class Way { Swipe, RightClick, DeleteKey };
    struct Case {
        const char* name;
        Way way;
        bool last = false; // the list's last row, focused by the keyboard
    };
    const Case cases[] = {{"Swipe", Way::Swipe},
                          {"RightClick", Way::RightClick},
                          {"DeleteKey", Way::DeleteKey},
                          {"DeleteKey on the focused last row", Way::DeleteKey, true}};
    CollectionViewController* list = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = ids(list);
        // Each case picks from the list as the earlier deletions left it: row 1, or the last row
        // for the keyboard case. After three deletions from ten, the last row is index 6.
        const int index = c.last ? int(before.size()) - 1 : 1;
        const QString id = before.at(index);
        TableView* table = list->tableView();
        // Scrolls the chosen row to the top, clamped to the scroll range, so that `row()` can find
        // a cell for it.
        table->setContentOffset(QPointF(0, qBound(table->minimumOffsetY(), qreal(table->rectForRow({0, index}).top()),
                                                  table->maximumOffsetY())));
        CollectionSwipeCell* cell = row(list, index);
        ASSERT_NE(cell, nullptr);
        // Keyboard focus only lands in an active window, so the window is activated before the
        // cell gets focus.
        if (c.last) {
            window->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
            KeyboardNavigation::giveFocus(cell);
        }
        ASSERT_TRUE(isFavourite(id));
        switch (c.way) {
        case Way::Swipe:
            // Left shows the button, which a tap confirms.
        {
            // Through the window, as the desktop delivers a real drag.
            QWindow* handle = window->windowHandle();
            // Maps points inside the cell to window coordinates. The drag runs leftward from x 300
            // to x 200, 100 px in all.
            auto at = [&](int x, int y) { return cell->mapTo(window, QPoint(x, y)); };
            QTest::mousePress(handle, Qt::LeftButton, {}, at(300, 50));
            QTest::mouseMove(handle, at(250, 52));
            QTest::mouseMove(handle, at(200, 55));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at(200, 55));
        }
            ASSERT_TRUE(cell->isShowingDelete());
            // The revealed button is 80 wide, flush with the cell's right edge, and as tall as the
            // cell.
            EXPECT_EQ(cell->deleteButton()->geometry(), QRect(cell->width() - 80, 0, 80, cell->height()));
            EXPECT_EQ(server.requestCount(kDelete), 0) << "nothing goes before the button is tapped";
            QTest::mouseClick(cell->deleteButton(), Qt::LeftButton);
            break;
        case Way::RightClick: {
            // A mouse-kind context menu event at (100, 50) inside the cell, with its global point
            // mapped to match.
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(100, 50), cell->mapToGlobal(QPoint(100, 50)));
            QCoreApplication::sendEvent(cell, &menuEvent);
            ASSERT_NE(cell->contextMenu(), nullptr);
            ASSERT_EQ(cell->contextMenu()->actions().size(), 1);
            EXPECT_EQ(cell->contextMenu()->actions().first()->text(), QStringLiteral("删除"));
            // Triggers the menu's single action directly instead of clicking it in an open menu.
            cell->contextMenu()->actions().first()->trigger();
            break;
        }
        case Way::DeleteKey:
            QTest::keyClick(cell, Qt::Key_Delete);
            break;
        }
        // The count of delete requests builds up across cases, hence `> 0`. The wait also needs
        // the row to be gone, which happens only after the server has answered.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kDelete) > 0 && ids(list).size() == before.size() - 1; }));
        EXPECT_EQ(server.lastRequest(kDelete).param("item_id"), id);
        EXPECT_EQ(server.lastRequest(kDelete).param("item_type"), "store");
        // Only containment is checked, because a tip from an earlier step may still be on screen.
        EXPECT_TRUE(Helper::visibleTips(window).contains(QStringLiteral("删除成功")));
        EXPECT_FALSE(ids(list).contains(id));
        EXPECT_EQ(list->tableView()->numberOfRows(0), before.size() - 1);
        EXPECT_FALSE(isFavourite(id));
        if (c.last) {
            // The focus goes to the row now last, not nowhere.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The focused row was at `index`; after its removal the focus is expected on `index -
            // 1`, the new last row.
            EXPECT_EQ(table->indexPathForCell(focus), (IndexPath{0, index - 1}));
        }
        // Lets this case's tip expire before the next case starts.
        clock().advance(3);
    }
}

TEST_F(CollectionTest, ARefusedDeleteKeepsTheRowWithATip)
{
    CollectionViewController* list = open();
    const QStringList before = ids(list);
    // A refusal carrying a message, used only for this one delete.
    server.scriptOnce(kDelete, Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("删除失败,请稍后再试")}}));
    // Asks for the deletion of row 0 directly, without any gesture.
    list->requestDeleteCollection(0);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kDelete) == 1 && !list->isLoading(); }));
    // The list is unchanged, entry for entry.
    EXPECT_EQ(ids(list), before);
    // The server's refusal message is shown as the tip.
    EXPECT_TRUE(Helper::visibleTips(window).contains(QStringLiteral("删除失败,请稍后再试")));
    EXPECT_TRUE(isFavourite(before.first()));
}

TEST_F(CollectionTest, AStoreKeptOnItsDetailIsListed)
{
    auto* detail = new StoreDetailViewController;
    detail->setStoreId("53");
    nav->pushViewController(detail, false);
    // An enabled phone button is taken as the sign that the store detail has loaded.
    ASSERT_TRUE(waitUntil([&] { return detail->phoneButton()->isEnabled(); }));
    EXPECT_EQ(detail->collectImageName(), "nav_noCollect");
    // The right navigation button adds the store to the favourites, which the icon change then
    // shows.
    detail->navigationRightButtonClick();
    ASSERT_TRUE(waitUntil([&] { return detail->collectImageName() == "nav_collect"; }));

    CollectionViewController* list = open();
    // The newest favourite is listed first, so the store just added tops page 1.
    EXPECT_EQ(ids(list).first(), "53");
    EXPECT_EQ(row(list, 0)->shopNameLabel()->text(), QStringLiteral("川味小馆"));
}

} // namespace
