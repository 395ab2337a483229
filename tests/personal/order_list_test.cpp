// The order list: the filter each segment sends, paging (the page asked for,
// failed and stale pages), the card of each order state, and the actions
// of a card.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/order/OrderListCell.h"
#include "personal/order/OrderListViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The list endpoint that every case scripts and counts.
const QString kList = QStringLiteral("member/get_order_list");

// Builds one order: id gives both order_id and order_sn "SN<id>". The defaults describe an order
// with no time left that is not yet appraised.
QJsonObject order(int id, int status, const QJsonValue& remaining = 0, const QString& appraised = "0")
{
    return QJsonObject{{"order_id", QString::number(id)},
                       {"order_sn", QStringLiteral("SN%1").arg(id)},
                       {"seller_id", "51"},
                       {"seller_name", QStringLiteral("粤香茶餐厅")},
                       {"status", status},
                       {"evaluation_status", appraised},
                       {"remaining_time", remaining},
                       {"goods_amount", "100.00"},
                       {"norebate", "10.00"},
                       {"pay_amount", "86.50"},
                       {"dod", "8.65"},
                       {"add_time", "2016-03-12 18:30:00"}};
}

// A page of `count` orders numbered from `first`.
Reply page(int first, int count, int pageTotal = 5)
{
    // Every order on a page has status 20, a paid order.
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(order(first + i, 20));
    // page_total tells the list how many pages exist; the default of 5 keeps a page of ten from
    // ending the list.
    return Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", rows}, {"page_total", pageTotal}});
}

class OrderListTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server, false));
        window = new Window;
        window->makeKeyAndVisible();
        nav = new BaseNavigationController(new ViewController);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // Releases held replies before waiting, so that no request stays open past the test.
        server.releaseAll();
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    OrderListViewController* open(int segment = 0)
    {
        auto* list = new OrderListViewController;
        // The segment is set before the push, so the first load already carries its filter.
        list->setCuurentSeindex(segment);
        nav->pushViewController(list, false);
        settle();
        return list;
    }

    // Every request the app has started is answered and handled, but those
    // the server holds back.
    void settle()
    {
        // Counts unfinished replies under the app's network manager; the wait ends when only held
        // ones remain, e.g. one held page leaves one open reply.
        waitUntil([&] {
            int open = 0;
            for (QNetworkReply* reply : net::networkManager().findChildren<QNetworkReply*>())
                open += reply->isFinished() ? 0 : 1;
            return open <= server.heldCount();
        });
    }

    // Order ids in list order.
    QStringList ids(OrderListViewController* list) const
    {
        QStringList result;
        for (const OrderListItem& item : list->orderList())
            result << item.orderId();
        return result;
    }

    // range(1, 3) gives {"1", "2", "3"}.
    static QStringList range(int first, int count)
    {
        QStringList result;
        for (int i = 0; i < count; ++i)
            result << QString::number(first + i);
        return result;
    }

    AppDelegate delegate;
    ShopServer server;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace

TEST_F(OrderListTest, EachSegmentSendsItsFilterOnEveryPage)
{
    server.script(kList, page(1, 10));
    struct Case {
        const char* name;
        int segment;
        QString title, filter;
    };
    // An out-of-range segment such as 7 falls back to the last one, with filter "3".
    const QList<Case> cases = {
        {"all", 0, QStringLiteral("全部"), ""},
        {"awaiting payment", 1, QStringLiteral("待付款"), "1"},
        {"awaiting appraisal", 2, QStringLiteral("待评价"), "2"},
        {"refunded", 3, QStringLiteral("已退款"), "3"},
        {"out of range: the last", 7, QStringLiteral("已退款"), "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        OrderListViewController* list = open(c.segment);
        EXPECT_EQ(list->title(), QStringLiteral("买单记录"));
        EXPECT_EQ(list->segment()->array4Btn().value(list->segment()->selectedIndex())->text(), c.title);
        // The first load, this reload and the load-more give three requests, for pages 1, 1 and 2.
        list->reload();
        clock().advance(0.5);
        settle();
        list->loadMore();
        clock().advance(0.5);
        settle();
        const QList<shopserver::Request> sent = server.requestsFor(kList);
        ASSERT_EQ(sent.size(), 3);
        const QStringList pages = {"1", "1", "2"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sent[i].query.value("status"), c.filter);
            EXPECT_EQ(sent[i].query.value("review"), "0");
            EXPECT_EQ(sent[i].query.value("psize"), "10");
            EXPECT_EQ(sent[i].query.value("p"), pages[i]);
        }
        // The reload replaced the first ten orders and the load-more added ten more: 20.
        EXPECT_EQ(list->orderList().size(), 20);
        nav->popViewController(false);
    }
}

TEST_F(OrderListTest, PagesAreCountedByThePageAskedFor)
{
    struct Case {
        const char* name;
        std::function<void(OrderListViewController*)> run;
        QStringList shown;
        QString nextPage; // what the next pull-up asks for
    };
    // A failed load-more (status 0, then HTTP 500) keeps page 2 as the next page. A held page
    // released after a reload, or a first page overtaken by a newer one, is dropped. An empty page
    // changes nothing. Two good pages move the next page to 3.
    const QList<Case> cases = {
        {"a failed load-more is asked again",
         [&](OrderListViewController* list) {
             server.scriptOnce(kList, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
             list->loadMore();
             clock().advance(0.5);
             settle();
             server.scriptOnce(kList, Reply::raw("down", "text/plain", 500));
             list->loadMore();
             clock().advance(0.5);
             settle();
         },
         range(1, 10), "2"},
        {"a page that comes after a pull-down is dropped",
         [&](OrderListViewController* list) {
             server.scriptOnce(kList, page(11, 10).held());
             list->loadMore();
             clock().advance(0.5);
             // The load-more is held at the server, so the reload below starts while it is still
             // outstanding.
             ASSERT_TRUE(waitUntil([&] { return server.heldCount(kList) == 1; }));
             server.scriptOnce(kList, page(101, 10));
             list->reload();
             clock().advance(0.5);
             settle();
             // The released page 11–20 is stale and must not be appended to orders 101–110.
             server.release(kList);
             settle();
         },
         range(101, 10), "2"},
        {"a first page that comes after a newer one is dropped",
         [&](OrderListViewController* list) {
             server.scriptOnce(kList, page(201, 10).held());
             list->reload();
             clock().advance(0.5);
             ASSERT_TRUE(waitUntil([&] { return server.heldCount(kList) == 1; }));
             server.scriptOnce(kList, page(301, 10));
             // Switching segment sends a newer first page that overtakes the held reload.
             list->SegmentedControlSelectAtIndex(2);
             settle();
             server.release(kList);
             settle();
         },
         range(301, 10), "2"},
        {"an empty next page changes nothing",
         [&](OrderListViewController* list) {
             server.scriptOnce(kList, page(0, 0));
             list->loadMore();
             clock().advance(0.5);
             settle();
         },
         range(1, 10), "2"},
        {"two pages in a row",
         [&](OrderListViewController* list) {
             server.scriptOnce(kList, page(11, 10));
             list->loadMore();
             clock().advance(0.5);
             settle();
         },
         range(1, 20), "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.scriptOnce(kList, page(1, 10));
        OrderListViewController* list = open();
        ASSERT_EQ(ids(list), range(1, 10));
        c.run(list);
        EXPECT_EQ(ids(list), c.shown);
        // The table rows must match the model, so a dropped page also leaves no stray rows.
        EXPECT_EQ(list->tableView()->numberOfRows(0), c.shown.size());
        server.clearRequests();
        // An empty page reveals which page the next pull-up asks for, without changing the list.
        server.scriptOnce(kList, page(0, 0));
        list->loadMore();
        clock().advance(0.5);
        settle();
        EXPECT_EQ(server.lastRequest(kList).query.value("p"), c.nextPage);
        nav->popViewController(false);
        // Clears unused one-time scripts, so none leaks into the next case.
        server.clearScripts();
    }
}

TEST_F(OrderListTest, NoMoreDataOnceTheLastPageCame)
{
    // page_total 2 means the second page is the last.
    server.scriptOnce(kList, page(1, 10, 2));
    OrderListViewController* list = open();
    EXPECT_NE(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);
    server.scriptOnce(kList, page(11, 3, 2));
    list->loadMore();
    clock().advance(0.5);
    settle();
    EXPECT_EQ(list->orderList().size(), 13);
    // 10 + 3 orders after page 2 of 2, and the footer then reports no more data.
    EXPECT_EQ(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);
    // A pull-down starts over.
    server.scriptOnce(kList, page(1, 10, 2));
    list->reload();
    clock().advance(0.5);
    settle();
    // The pull-down starts again from page 1, so the footer leaves the no-more-data state.
    EXPECT_NE(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);
}

TEST_F(OrderListTest, EveryStateSetsTheWholeCard)
{
    struct Case {
        const char* name;
        QJsonObject order;
        QString status;
        QString button; // empty: no button
        QColor colour;
    };
    // The brand colour marks a button that acts; grey 100,100,100 marks an order whose time is up.
    const QColor brand(246, 65, 64);
    const QColor expired(100, 100, 100);
    // Status codes map to texts: 0 cancelled, 11 awaiting payment, 20 paid (or appraised when
    // evaluation_status is "1"), 30 sign-off, 60 refunded. Codes 10 and 99, and a missing status,
    // get no text and no button.
    const QList<Case> cases = {
        {"cancelled", order(1, 0), QStringLiteral("已取消"), "", brand},
        {"awaiting payment", order(2, 11, 1500), QStringLiteral("待付款"), QStringLiteral("去付款"), brand},
        {"awaiting payment, time up", order(3, 11, 0), QStringLiteral("待付款"), QStringLiteral("去付款"), expired},
        // Half a second is no time to pay: the button says so as its tap does.
        {"awaiting payment, half a second", order(4, 11, 0.5), QStringLiteral("待付款"), QStringLiteral("去付款"), expired},
        {"paid", order(5, 20), QStringLiteral("待评价"), QStringLiteral("去评价"), brand},
        {"paid and appraised", order(6, 20, 0, "1"), QStringLiteral("已评价"), "", brand},
        {"awaiting sign-off", order(7, 30), QStringLiteral("待签收"), "", brand},
        {"refunded", order(8, 60), QStringLiteral("已退款"), "", brand},
        // States with no rule of their own never keep the previous order's.
        {"submitted", order(9, 10), "", "", brand},
        {"unknown", order(10, 99), "", "", brand},
        {"no status", [] { QJsonObject o = order(11, 0); o.remove("status"); return o; }(), "", "", brand},
    };
    // One cell shows every record, as a reused table row does.
    OrderListCell cell;
    cell.resize(375, OrderListCell::kHeight);
    // One card shows every order in turn, as a reused row does.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // prepareForReuse runs before each record, as the table calls it.
            cell.prepareForReuse();
            cell.setRecord(OrderListItem(c.order));
            EXPECT_EQ(cell.statusLabel()->text(), c.status);
            EXPECT_EQ(cell.rightButton()->isVisibleTo(&cell), !c.button.isEmpty());
            if (!c.button.isEmpty()) {
                EXPECT_EQ(cell.rightButton()->text(), c.button);
                EXPECT_EQ(cell.rightButton()->backgroundColor(), c.colour);
            }
            EXPECT_EQ(cell.shouldPayMoneyLabel()->text(), QStringLiteral("实付:86.50"));
            EXPECT_EQ(cell.returnDODLabel()->text(), QStringLiteral("可返DOD：8.65"));
            EXPECT_EQ(cell.shopNameLabel()->text(), QStringLiteral("粤香茶餐厅"));
            EXPECT_EQ(cell.timeLabel()->text(), "2016-03-12 18:30:00");
            // Heard as one element: the order, its state and what was paid.
            const QString id = c.order.value("order_id").toString();
            // The state part appears only when there is a status text: order 9 is heard as "订单
            // 粤香茶餐厅 SN9 86.50元".
            const QString state = c.status.isEmpty() ? QString() : c.status + QLatin1Char(' ');
            EXPECT_EQ(cell.accessibleName(), QStringLiteral("订单 粤香茶餐厅 SN") + id + QLatin1Char(' ') + state
                                                 + QStringLiteral("86.50元"));
        }
    }
}

TEST_F(OrderListTest, CardsPayOpenOrdersAndOpenTheirDetail)
{
    QJsonObject open1 = order(1, 11, 1500);
    QJsonObject late = order(2, 11, 0.5);
    // One page of two orders: the first with 1500 seconds left, the second with half a second.
    server.script(kList, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonArray{open1, late}}, {"page_total", 1}}));
    OrderListViewController* list = open();
    ASSERT_EQ(list->orderList().size(), 2);

    // Time to pay: the payment screen with the order and its store.
    auto* first = qobject_cast<OrderListCell*>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->rightButton(), Qt::LeftButton);
    auto* pay = qobject_cast<PayMoneyViewController*>(nav->topViewController());
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->storeId(), "51");
    EXPECT_EQ(pay->orderInfo().value("store_name").toString(), QStringLiteral("粤香茶餐厅"));
    EXPECT_EQ(pay->orderInfo().value("order_sn").toString(), "SN1");
    nav->popViewController(false);
    settle();
    clock().advance(3); // the payment screen's tips go
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Less than a second: the tip, nothing opened.
    auto* second = qobject_cast<OrderListCell*>(list->tableView()->cellForRow({0, 1}));
    QTest::mouseClick(second->rightButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(Helper::visibleTips(window), QStringList{QStringLiteral("订单已经超时，请重新下单!")});

    // A press on the card: its detail, with what the list knows of it.
    clock().advance(3);
    // Even the expired order's card opens its detail when pressed through its accessible name.
    ASSERT_TRUE(testsupport::pressAccessible(list, QStringLiteral("订单 粤香茶餐厅 SN2 待付款 86.50元")));
    auto* detail = qobject_cast<OrderDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // The detail gets the order's plain id "2", not SN2, along with its evaluation status from the
    // list.
    EXPECT_EQ(detail->orderId(), "2");
    EXPECT_EQ(detail->evaluationStatus(), "0");
}

// An order cancelled in its detail, or appraised in its form, shows so in
// the list behind at once (the reload confirms it later), or leaves the
// segment that no longer holds it: the focus coming back meets it as it is.
TEST_F(OrderListTest, AnOrderChangedBehindShowsAtOnce)
{
    struct Case {
        const char* name;
        int segment;
        bool cancel; // else appraised
        QJsonObject order;
        QString heard; // the first card's name after; empty: the order left
    };
    // When the order no longer fits the segment (a cancelled order under awaiting payment, an
    // appraised one under awaiting appraisal), it must leave the list; under "all orders" it stays
    // with its new state.
    const Case cases[] = {
        {"cancelled, all orders", 0, true, order(1, 11, 1500), QStringLiteral("订单 粤香茶餐厅 SN1 已取消 86.50元")},
        {"cancelled, awaiting payment", 1, true, order(1, 11, 1500), QString()},
        {"appraised, all orders", 0, false, order(1, 20), QStringLiteral("订单 粤香茶餐厅 SN1 已评价 86.50元")},
        {"appraised, awaiting appraisal", 2, false, order(1, 20), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(kList, Reply::json(QJsonObject{
                                 {"status", 1}, {"data", QJsonArray{c.order, order(2, 20)}}, {"page_total", 1}}));
        OrderListViewController* list = open(c.segment);
        ASSERT_EQ(list->orderList().size(), 2);
        if (c.cancel) {
            // Opens the first card's detail and then calls the cancel callback the list gave it,
            // as the detail does after a cancel succeeds.
            list->openDetail(0);
            auto* detail = qobject_cast<OrderDetailViewController*>(nav->topViewController());
            ASSERT_NE(detail, nullptr);
            ASSERT_TRUE(detail->cancelOrder());
            detail->cancelOrder()();
        } else {
            // Posts the appraised notice carrying order id "1".
            NotificationCenter::defaultCenter().postNotification(EvaluateFootView::kOrderAppraised, QStringLiteral("1"));
        }
        // Before any reload.
        QWidget* first = list->tableView()->cellForRow({0, 0});
        ASSERT_NE(first, nullptr);
        // An empty heard means the order left, so order 2 is now the first card.
        if (c.heard.isEmpty()) {
            EXPECT_EQ(ids(list), QStringList{QStringLiteral("2")});
            EXPECT_TRUE(first->accessibleName().startsWith(QStringLiteral("订单 粤香茶餐厅 SN2 ")));
        } else {
            EXPECT_EQ(ids(list), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            EXPECT_EQ(first->accessibleName(), c.heard);
        }
        // Returns to the root and lets the reload, timers and deferred deletions finish before the
        // next case opens a new list.
        nav->popToRootViewController(false);
        settle();
        clock().advance(1);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The whole card is one row: a tap on any of its texts opens the detail.
TEST_F(OrderListTest, ATapOnAnyTextOfTheCardOpensItsDetail)
{
    server.script(kList, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonArray{order(1, 11, 1500)}}, {"page_total", 1}}));
    OrderListViewController* list = open();
    ASSERT_EQ(list->orderList().size(), 1);
    const struct {
        const char* name;
        // A pointer to a label getter, so each case picks the label to click.
        QLabel* (OrderListCell::*label)() const;
    } cases[] = {
        {"store name", &OrderListCell::shopNameLabel},
        {"state", &OrderListCell::statusLabel},
        // Drawn as rich text, which takes the press for its links.
        {"amount spent", &OrderListCell::consumeMoneyLabel},
        {"amount paid", &OrderListCell::shouldPayMoneyLabel},
        {"DOD", &OrderListCell::returnDODLabel},
        {"time", &OrderListCell::timeLabel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The card is looked up again in each round, after the detail was popped.
        auto* card = qobject_cast<OrderListCell*>(list->tableView()->cellForRow({0, 0}));
        ASSERT_NE(card, nullptr);
        // Calls the chosen getter through the member pointer.
        QLabel* label = (card->*c.label)();
        ASSERT_TRUE(label->isVisible());
        // The click lands in the label's centre, on its text.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        ASSERT_NE(qobject_cast<OrderDetailViewController*>(nav->topViewController()), nullptr);
        nav->popViewController(false);
        settle();
        clock().advance(1); // the detail's loading overlay fades
        QCoreApplication::processEvents();
    }
}

TEST_F(OrderListTest, FollowsTimeOutAndRefreshInfo)
{
    server.script(kList, page(1, 10));
    OrderListViewController* list = open(1);
    // Both notices make the list reload page 1 with the awaiting-payment filter "1".
    for (const char* name : {"TimeOut", "RefreshInfo"}) {
        SCOPED_TRACE(name);
        const int before = server.requestCount(kList);
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name));
        clock().advance(0.5);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kList) == before + 1; }));
        EXPECT_EQ(server.lastRequest(kList).query.value("p"), "1");
        EXPECT_EQ(server.lastRequest(kList).query.value("status"), "1");
        settle();
    }
    // Each reload replaced the orders rather than adding to them, so ten remain.
    EXPECT_EQ(list->orderList().size(), 10);
}

TEST_F(OrderListTest, ADeletedOrderLeavesTheListOnceTheShopAgrees)
{
    const QString kDelete = QStringLiteral("member/del_order");
    struct Case {
        const char* name;
        Reply reply;
        bool reloadMeanwhile; // the first page comes again, in another order
        QStringList left;
    };
    const QList<Case> cases = {
        {"agreed", Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("删除成功")}}), false, {"1", "3"}},
        {"refused", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("待付款的订单不能删除")}}), false,
         {"1", "2", "3"}},
        {"no answer", Reply::closed(), false, {"1", "2", "3"}},
        // The order goes by its number, not by the row it had.
        {"agreed after the list changed", Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("删除成功")}}),
         true, {"5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(kList, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonArray{order(1, 20), order(2, 20), order(3, 20)}},
                                                     {"page_total", 1}}));
        OrderListViewController* list = open();
        ASSERT_EQ(ids(list), (QStringList{"1", "2", "3"}));
        // A held copy of the reply keeps the delete pending, so the loading state and a reload can
        // be checked in the meantime.
        Reply reply = c.reply;
        reply.hold = true;
        server.script(kDelete, reply);
        // Row 1 is order 2, so SN2 is the order asked for.
        list->requestDeleteOrder(1);
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        EXPECT_TRUE(list->isLoading());
        // The delete sends the order_sn under the key order_id.
        EXPECT_EQ(server.lastRequest(kDelete).query.value("order_id"), "SN2");
        // The reload brings orders 5, 2, 6, so the agreed delete must find order 2 by its number
        // in the new list and leave 5 and 6.
        if (c.reloadMeanwhile) {
            server.script(kList, Reply::json(QJsonObject{{"status", 1},
                                                         {"data", QJsonArray{order(5, 20), order(2, 20), order(6, 20)}},
                                                         {"page_total", 1}}));
            list->reload();
            clock().advance(0.5);
            settle();
            ASSERT_EQ(ids(list), (QStringList{"5", "2", "6"}));
        }
        server.script(kDelete, c.reply); // a retry of a dropped connection is not held
        server.releaseAll();
        settle();
        // A dropped delete is asked again after pauses, then read again.
        for (int second = 0; second < 10 && list->isLoading(); ++second) {
            clock().advance(1);
            settle();
        }
        EXPECT_FALSE(list->isLoading());
        EXPECT_EQ(ids(list), c.left);
        EXPECT_EQ(list->tableView()->numberOfRows(0), c.left.size());
        // The success tip shows only in the cases where a row was removed, which leaves two.
        EXPECT_EQ(Helper::visibleTips(window).contains(QStringLiteral("删除成功")), c.left.size() == 2);
        nav->popViewController(false);
        clock().advance(3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One number 10^400 made the parser refuse the whole reply: an empty list
// and no tip.
TEST_F(OrderListTest, AnAmountPastADoublesRangeLeavesTheOrdersShown)
{
    const QJsonObject reply{{"status", 1}, {"msg", "ok"}, {"data", QJsonArray{order(1, 20), order(2, 20)}},
                            {"page_total", 1}};
    // Compact output keeps the quoted "100.00" byte sequence exact for the replacement below.
    QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    // Each "100.00" string, the goods_amount of both orders, becomes a bare 1e400, beyond the
    // range of a double.
    body.replace("\"100.00\"", "1e400");
    server.script(kList, Reply::jsonText(body));
    OrderListViewController* list = open();
    EXPECT_EQ(ids(list), (QStringList{"1", "2"}));
    auto* cell = qobject_cast<OrderListCell*>(list->tableView()->cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    // The spending amount is empty before 元, while the norebate figure of 10.00 still shows.
    EXPECT_EQ(cell->consumeMoneyLabel()->accessibleName(), QStringLiteral("消费:元 (不参与优惠10.00元)"));
    EXPECT_EQ(cell->shouldPayMoneyLabel()->text(), QStringLiteral("实付:86.50"));
}
