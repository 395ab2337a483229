// The order detail: rows and footer by the detail's own states, the payment
// countdown (its end, its life with the screen, one countdown per row), the
// figures as shown, cancelling, and the call bar.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/views/CallSellerView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/order/OrderDetailCell.h"
#include "personal/order/OrderDetailFootView.h"
#include "personal/order/OrderDetailHeaderView.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Window.h"

#include <QAccessible>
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

// Paths the fake shop server answers: kInfo loads the detail, kCancel cancels the order.
const QString kInfo = QStringLiteral("member/get_order_info");
const QString kCancel = QStringLiteral("order/cancel_order");

// Builds the detail payload for one order state. remaining is a QJsonValue so that cases can pass
// a fraction such as 0.5 as well as whole seconds. The amounts are strings, as the server sends
// them.
QJsonObject detail(int state, const QJsonValue& remaining = 0)
{
    return QJsonObject{
        {"status", state},
        {"order_id", "901"},
        {"order_sn", "2016031163070901"},
        {"add_time", "2016-03-12 18:30:00"},
        {"remaining_time", remaining},
        {"goods_amount", "128.00"},
        {"norebate", "0.00"},
        {"store_discount", "19.20"},
        {"dod", "11.8644"},
        {"chuprice", "10.00"},
        {"pay_amount", "98.80"},
        {"payment_code", "huarong"},
        {"pay_time", "2016-03-12 18:35:00"},
        {"seller_id", "51"},
        {"seller_name", QStringLiteral("粤香茶餐厅")},
        {"store_info", QJsonObject{{"store_name", QStringLiteral("粤香茶餐厅")},
                                   {"tel", "0755-85766408"},
                                   {"mark_all", 4.5},
                                   {"store_disvalue", "8.5"},
                                   {"address", QStringLiteral("福华三路88号")}}},
    };
}

// Wraps data in the envelope with status 1 that the detail screen reads as a success.
Reply ok(const QJsonObject& data) { return Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}}); }

class OrderDetailTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Stops the test at once if the fake server cannot start, since every case depends on its
        // replies.
        ASSERT_TRUE(testsupport::startShopServer(server, false));
        window = new Window;
        window->makeKeyAndVisible();
        nav = new BaseNavigationController(new ViewController);
        window->setRootViewController(nav);
        // Counts every "TimeOut" notice, using observer as the subscriber; the countdown tests
        // check that it comes exactly once.
        NotificationCenter::defaultCenter().addObserver(&observer, "TimeOut", [this](const QVariant&) { ++timeOuts; });
    }

    void TearDown() override
    {
        // Waits for pending remote image loads before the base teardown runs, so that no load is
        // still outstanding at that point.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    void settle() { testsupport::settleRequests(); }

    // Scripts the detail reply, pushes a fresh controller without animation and settles, so the
    // rows are already built from the reply when it returns. The cancel callback is set only when
    // one is given, so an empty function leaves the controller without one.
    OrderDetailViewController* open(const QJsonObject& data, const QString& evaluation = "0",
                                    std::function<void()> cancelled = {})
    {
        server.script(kInfo, ok(data));
        auto* vc = new OrderDetailViewController;
        vc->setOrderId("901");
        vc->setEvaluationStatus(evaluation);
        if (cancelled)
            vc->setCancelOrder(std::move(cancelled));
        nav->pushViewController(vc, false);
        settle();
        return vc;
    }

    // Row captions in table order, for comparison with the expected lists.
    QStringList titles(OrderDetailViewController* vc) const
    {
        QStringList result;
        for (const OrderDetailViewController::Row& row : vc->orderDeatilArray())
            result << row.title;
        return result;
    }

    OrderDetailCell* countdownCell(OrderDetailViewController* vc) const
    {
        // Row 2 of section 0 is the remaining-time row only in the awaiting-payment layout, where
        // 剩余时间 is inserted at index 2.
        return qobject_cast<OrderDetailCell*>(vc->tableView()->cellForRow({0, 2}));
    }

    AppDelegate delegate;
    ShopServer server;
    QObject observer;
    int timeOuts = 0;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace

TEST_F(OrderDetailTest, EachStateHasItsRowsFooterAndBar)
{
    const QStringList common = {QStringLiteral("订单号:"), QStringLiteral("提交时间:"), QStringLiteral("应付金额:"),
                                QStringLiteral("优惠金额:"), QStringLiteral("可返DOD:"), QStringLiteral("消费券:")};
    QStringList awaiting = common;
    // Index 2 puts the remaining time right after 订单号 and 提交时间.
    awaiting.insert(2, QStringLiteral("剩余时间:"));
    // Paid orders append the three payment rows after the six common ones.
    const QStringList paid = common + QStringList{QStringLiteral("实付金额:"), QStringLiteral("支付方式:"),
                                                  QStringLiteral("支付时间:")};
    struct Case {
        const char* name;
        int state;
        QString evaluation;
        QStringList rows;
        bool amount, pay, evaluate, bar;
        int height;
    };
    // Only state 1 shows pay and cancel, which raises the footer from 100 to 140. Only state 3
    // shows the call bar and sets isEvaluation. The evaluate button needs state 2 or 5 with
    // evaluation "0", and state 5 hides the amount. Unknown state 9 falls back to the common rows.
    const QList<Case> cases = {
        {"awaiting payment", 1, "0", awaiting, true, true, false, false, 140},
        {"paid", 2, "0", paid, true, false, true, false, 100},
        {"paid and appraised", 2, "1", paid, true, false, false, false, 100},
        {"paid, appraisal unknown", 2, QString(), paid, true, false, false, false, 100},
        {"awaiting sign-off", 3, "0", common, true, false, false, true, 100},
        {"closed", 4, "0", common, true, false, false, false, 100},
        {"refunded", 5, "0", common, false, false, true, false, 100},
        {"refunded and appraised", 5, "1", common, false, false, false, false, 100},
        {"unknown state", 9, "0", common, true, false, false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 600 seconds left keeps the countdown from running out during the case.
        OrderDetailViewController* vc = open(detail(c.state, 600), c.evaluation);
        EXPECT_EQ(vc->title(), QStringLiteral("订单详情"));
        EXPECT_EQ(titles(vc), c.rows);
        OrderDetailFootView* foot = vc->footView();
        ASSERT_NE(foot, nullptr);
        EXPECT_EQ(foot->payMoneyLabel()->text(), "98.80");
        EXPECT_EQ(foot->payMoneyBgView()->isVisibleTo(foot), c.amount);
        EXPECT_EQ(foot->gotoPayMoneyButton()->isVisibleTo(foot), c.pay);
        EXPECT_EQ(foot->cancelButton()->isVisibleTo(foot), c.pay);
        EXPECT_EQ(foot->evaluateButton()->isVisibleTo(foot), c.evaluate);
        EXPECT_EQ(foot->height(), c.height);
        EXPECT_EQ(vc->bottomBgView()->isVisibleTo(vc), c.bar);
        EXPECT_EQ(vc->isEvaluation(), c.bar);
        ASSERT_NE(vc->headerView(), nullptr);
        EXPECT_EQ(vc->headerView()->shopNameLabel()->text(), QStringLiteral("粤香茶餐厅"));
        EXPECT_EQ(vc->headerView()->discountLabel()->text(), QStringLiteral("8.5折"));
        EXPECT_EQ(server.lastRequest(kInfo).query.value("order_id"), "901");
        // Popping lets the next case push a fresh controller on top of the root.
        nav->popViewController(false);
    }
}

TEST_F(OrderDetailTest, FiguresAsShown)
{
    struct Case {
        const char* name;
        QString dod, shownDod, code, shownCode;
    };
    // DOD is cut to two decimals without rounding: 12.3456 shows 12.34, while shorter figures show
    // as given. Payment codes map to names, and an empty or unknown code shows 未知.
    const QList<Case> cases = {
        {"four decimals", "12.3456", "12.34", "huarong", QStringLiteral("银行卡支付")},
        // A large figure keeps its whole part.
        {"large", "12345.6", "12345.6", "app_wechat", QStringLiteral("微信支付")},
        {"short", "0.5", "0.5", "alipay", QStringLiteral("支付宝支付")},
        {"whole", "20", "20", "", QStringLiteral("未知")},
        {"unknown route", "1.00", "1.00", "cash", QStringLiteral("未知")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State 2 is used so that the payment rows, including 支付方式, exist.
        QJsonObject data = detail(2);
        data["dod"] = c.dod;
        data["payment_code"] = c.code;
        OrderDetailViewController* vc = open(data);
        QMap<QString, QString> shown;
        for (const OrderDetailViewController::Row& row : vc->orderDeatilArray())
            shown.insert(row.title, row.info);
        EXPECT_EQ(shown.value(QStringLiteral("可返DOD:")), c.shownDod);
        EXPECT_EQ(shown.value(QStringLiteral("支付方式:")), c.shownCode);
        // goods_amount 128.00 and norebate 0.00 are joined into the one text of the amount-due
        // row.
        EXPECT_EQ(shown.value(QStringLiteral("应付金额:")), QStringLiteral("128.00(不参与优惠0.00元)"));
        EXPECT_EQ(shown.value(QStringLiteral("实付金额:")), QStringLiteral("98.80元"));
        nav->popViewController(false);
    }
    // Each row is one element a key reaches: caption and figure.
    {
        OrderDetailViewController* vc = open(detail(2));
        QStringList heard;
        // Every visible row must be focusable by keyboard and carry an accessible name of its
        // caption without the colon, a space and its value.
        for (const IndexPath& ip : vc->tableView()->indexPathsForVisibleRows()) {
            QWidget* row = vc->tableView()->cellForRow(ip);
            heard << row->accessibleName();
            EXPECT_TRUE(KeyboardNavigation::isFocusable(row)) << row->accessibleName().toStdString();
        }
        EXPECT_TRUE(heard.contains(QStringLiteral("实付金额 98.80元"))) << heard.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(heard.contains(QStringLiteral("支付方式 银行卡支付"))) << heard.join(QLatin1Char('|')).toStdString();
        nav->popViewController(false);
    }
    // Without a store record: no header.
    QJsonObject bare = detail(2);
    // Without store_info the screen builds no header at all, rather than an empty one.
    bare.remove("store_info");
    OrderDetailViewController* vc = open(bare);
    EXPECT_EQ(vc->headerView(), nullptr);
    EXPECT_EQ(vc->tableView()->tableHeaderView(), nullptr);
}

TEST_F(OrderDetailTest, CountdownRunsOutOnceAndGreysThePayButtons)
{
    // Three seconds left; each one-second step of the fake clock takes the label down by one.
    OrderDetailViewController* vc = open(detail(1, 3));
    OrderDetailCell* cell = countdownCell(vc);
    ASSERT_NE(cell, nullptr);
    QStringList shown{cell->contentLabel()->text()};
    for (int i = 0; i < 3; ++i) {
        clock().advance(1);
        shown << cell->contentLabel()->text();
    }
    EXPECT_EQ(shown, (QStringList{"00:03", "00:02", "00:01", "00:00"}));
    // Read where it is as one sentence, not told of each second.
    QAccessibleInterface* figure = QAccessible::queryAccessibleInterface(cell->contentLabel());
    EXPECT_EQ(figure->text(QAccessible::Name), QStringLiteral("剩余时间 00:00"));
    // At 00:00 no notice has been posted yet; it comes on the next tick, and ten more seconds
    // bring no second one.
    EXPECT_EQ(timeOuts, 0);
    clock().advance(1);
    EXPECT_EQ(timeOuts, 1) << "one second after 00:00";
    clock().advance(10);
    EXPECT_EQ(timeOuts, 1);
    OrderDetailFootView* foot = vc->footView();
    // Grey 100,100,100 marks the pay and cancel buttons once time has run out.
    EXPECT_EQ(foot->gotoPayMoneyButton()->backgroundColor(), QColor(100, 100, 100));
    EXPECT_EQ(foot->cancelButton()->backgroundColor(), QColor(100, 100, 100));

    // Out of time: pay and cancel only say so.
    const int cancels = server.requestCount(kCancel);
    QTest::mouseClick(foot->gotoPayMoneyButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), vc);
    EXPECT_EQ(Helper::visibleTips(window), QStringList{QStringLiteral("订单已超时，请重新下单!")});
    // Lets the first tip run out and be deleted, so that visibleTips afterwards holds only the
    // cancel tip.
    clock().advance(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(foot->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(Helper::visibleTips(window), QStringList{QStringLiteral("订单超时,已自动取消!")});
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts(window).isEmpty());
    EXPECT_EQ(server.requestCount(kCancel), cancels);
}

TEST_F(OrderDetailTest, CountdownLivesWithItsScreenAndRowOnly)
{
    struct Case {
        const char* name;
        QJsonValue remaining;
        std::function<void(OrderDetailViewController*)> then;
        int timeOuts;
    };
    // Nothing left, or half a second, starts no countdown and posts no notice. Closing the screen
    // stops its countdown. Rebuilding the rows twice after 2 seconds still gives one notice, so
    // the rebuilt rows start no extra countdown.
    const QList<Case> cases = {
        {"no time left: never ticks", 0, [](OrderDetailViewController*) {}, 0},
        {"half a second: no time", 0.5, [](OrderDetailViewController*) {}, 0},
        {"screen closed", 5, [&](OrderDetailViewController*) { nav->popViewController(false); }, 0},
        {"rows rebuilt twice", 5,
         [&](OrderDetailViewController* vc) {
             clock().advance(2);
             vc->tableView()->reloadData();
             vc->tableView()->reloadData();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeOuts = 0;
        OrderDetailViewController* vc = open(detail(1, c.remaining));
        c.then(vc);
        // Flushes deferred deletions, so that a popped controller and its countdown are gone
        // before the clock runs on 30 seconds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().advance(30);
        EXPECT_EQ(timeOuts, c.timeOuts);
        // Only the cases that kept the screen are checked here; their remaining-time label must
        // read 00:00.
        if (nav->topViewController() == vc) {
            EXPECT_EQ(countdownCell(vc)->contentLabel()->text(), "00:00");
            if (c.timeOuts == 0)
                EXPECT_EQ(vc->footView()->gotoPayMoneyButton()->backgroundColor(), QColor(156, 156, 156));
            nav->popViewController(false);
        }
    }
}

TEST_F(OrderDetailTest, PayOpensThePaymentWithTheOrder)
{
    // 900 seconds keeps the order payable for the whole test.
    OrderDetailViewController* vc = open(detail(1, 900));
    QTest::mouseClick(vc->footView()->gotoPayMoneyButton(), Qt::LeftButton);
    auto* pay = qobject_cast<PayMoneyViewController*>(nav->topViewController());
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->storeId(), "51");
    EXPECT_EQ(pay->orderInfo().value("order_sn").toString(), "2016031163070901");
    EXPECT_EQ(pay->orderInfo().value("evaluation_status").toString(), "0");
    settle(); // the payment screen's own requests end here
}

TEST_F(OrderDetailTest, CancelAsksThenTellsTheOpener)
{
    // User id "1" is expected back as user_id on the cancel request.
    UserEntityPart::getInstance().setUserId("1");
    struct Case {
        const char* name;
        Reply reply;
        bool withCallback;
        int callbacks;
        bool popped;
        int detailLoads;
    };
    // With a callback, a cancel answered with status 0 calls it once and pops the detail. Without
    // a callback, the detail stays and loads again, hence two detail loads. Status 1, or no status
    // at all, changes nothing.
    const QList<Case> cases = {
        // The server's word for a cancelled order is "status" 0.
        {"cancelled, from the list", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("订单已取消")}}), true, 1,
         true, 1},
        {"cancelled, no opener to tell: shown anew",
         Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("订单已取消")}}), false, 0, false, 2},
        {"answered 1: nothing", Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}}), true, 0, false, 1},
        {"no status: nothing", Reply::json(QJsonObject{{"msg", "?"}}), true, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Moves the clock on between cases, so that timed items left by the previous case run out.
        clock().advance(3);
        int callbacks = 0;
        OrderDetailViewController* vc =
            open(detail(1, 900), "0", c.withCallback ? std::function<void()>([&] { ++callbacks; }) : nullptr);
        server.script(kCancel, c.reply);

        // Cancelling asks first; "取消" leaves the order alone.
        ASSERT_NE(vc->footView(), nullptr);
        QTest::mouseClick(vc->footView()->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(window).size(), 1);
        // The alert's cancel button closes the alert without sending a request.
        QTest::mouseClick(CustomSimpleAlertView::visibleAlerts(window).first()->cancelButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_EQ(server.requestCount(kCancel), 0);

        QTest::mouseClick(vc->footView()->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(window).size(), 1);
        QTest::mouseClick(CustomSimpleAlertView::visibleAlerts(window).first()->sureButton(), Qt::LeftButton);
        // Confirming sends the request asynchronously, so the test waits until the server has
        // counted it.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCancel) == 1; }));
        settle();
        const shopserver::Request sent = server.lastRequest(kCancel);
        // The server receives order_sn (2016031163070901) under the key order_id, not the order_id
        // 901.
        EXPECT_EQ(sent.query.value("order_id"), "2016031163070901") << "the order number, under \"order_id\"";
        EXPECT_EQ(sent.query.value("user_id"), "1");
        EXPECT_EQ(callbacks, c.callbacks);
        // popped means that the detail is no longer the top controller.
        EXPECT_EQ(nav->topViewController() != vc, c.popped);
        EXPECT_EQ(server.requestCount(kInfo), c.detailLoads);
        if (!c.popped)
            nav->popViewController(false);
        // Drops the cancel script so that each case scripts its own reply.
        server.clearScript(kCancel);
    }
}

TEST_F(OrderDetailTest, CallBarCallsTheStore)
{
    // State 3 is the only state that shows the call bar.
    OrderDetailViewController* vc = open(detail(3));
    ASSERT_TRUE(vc->bottomBgView()->isVisibleTo(vc));
    QTest::mouseClick(vc->contactButton(), Qt::LeftButton);
    const QList<CallSellerView*> views = CallSellerView::visibleViews(window);
    ASSERT_EQ(views.size(), 1);
    // The number comes from store_info.tel.
    EXPECT_EQ(views.first()->phoneNum(), "0755-85766408");
}

// Amounts the formatter cannot read show as missing ones; one of 10^400
// made the parser refuse the whole reply, a blank screen.
TEST_F(OrderDetailTest, UnreadableAmountsShowAsMissingOnesAndTheRestShows)
{
    // Every amount gets a value the formatter cannot read: infinity, NaN, hex, a 64-bit minimum as
    // a double, and a 401-digit integer.
    QJsonObject data = detail(2);
    data["goods_amount"] = "Infinity";
    data["store_discount"] = "NaN";
    data["dod"] = "0x1A";
    data["chuprice"] = -9223372036854775808.0;
    data["pay_amount"] = "@10^400@";
    QJsonObject store = data["store_info"].toObject();
    store["store_disvalue"] = "1e308";
    data["store_info"] = store;
    QByteArray body = QJsonDocument(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}}).toJson();
    // QJsonDocument cannot hold 10^400, so a placeholder string in the serialized bytes is swapped
    // for a bare 1 followed by 400 zeros.
    body.replace("\"@10^400@\"", "1" + QByteArray(400, '0'));
    // jsonText sends the bytes unchanged, so the app's own parser sees the oversized number.
    server.script(kInfo, Reply::jsonText(body));
    auto* vc = new OrderDetailViewController;
    vc->setOrderId("901");
    nav->pushViewController(vc, false);
    settle();

    QMap<QString, QString> shown;
    for (const OrderDetailViewController::Row& row : vc->orderDeatilArray())
        shown.insert(row.title, row.info);
    EXPECT_EQ(shown.value(QStringLiteral("订单号:")), "2016031163070901");
    // An unreadable amount shows as empty, leaving only the text around it: the goods amount keeps
    // just its "(不参与优惠0.00元)" suffix.
    EXPECT_EQ(shown.value(QStringLiteral("应付金额:")), QStringLiteral("(不参与优惠0.00元)"));
    EXPECT_EQ(shown.value(QStringLiteral("优惠金额:")), QStringLiteral("元"));
    EXPECT_EQ(shown.value(QStringLiteral("可返DOD:")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("消费券:")), QStringLiteral("元"));
    EXPECT_EQ(shown.value(QStringLiteral("实付金额:")), QStringLiteral("元"));
    ASSERT_NE(vc->footView(), nullptr);
    EXPECT_EQ(vc->footView()->payMoneyLabel()->text(), QString());
    ASSERT_NE(vc->headerView(), nullptr);
    // A discount of 1e308 is empty too, leaving only 折.
    EXPECT_EQ(vc->headerView()->discountLabel()->text(), QStringLiteral("折"));
    EXPECT_EQ(vc->headerView()->shopNameLabel()->text(), QStringLiteral("粤香茶餐厅"));
}
