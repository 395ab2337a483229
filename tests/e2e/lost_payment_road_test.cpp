// Paying an order when answers are lost on the way: the member is told the
// order is paid when the shop says so, by whichever answer or route, and no
// sheet asks for money for an order that is paid.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/PaySheet.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shopserver/ShopClient.h"
#include "stores/order/OrderLinks.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using testsupport::waitUntil;

namespace {

const QString kProviderPay = QStringLiteral("/payprovider/messaging/pay");
const QString kPrepare = QStringLiteral("wxpay");
const QString kCardProvider = QStringLiteral("payprovider/bankcard/pay");
const QString kCardProviderPay = QStringLiteral("/payprovider/bankcard/pay");
const QString kOrderCheck = QStringLiteral("member/get_order_info");
const QString kSubmit = QStringLiteral("order/sub_order");
const QString kUnknownTip = QStringLiteral("网络不给力,请稍后查看结果");
const QStringList kFailureTips = {QStringLiteral("支付失败"), QStringLiteral("微信支付错误")};
constexpr int kPaid = 20;

class LostPaymentRoadTest : public testsupport::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        launch(0);
        logInAsDemoMember();
        wait();
    }

    // A new order of the member at store 51, on its payment screen.
    PayMoneyViewController* payScreen()
    {
        ShopClient client;
        const QJsonObject data =
            client
                .post(server.url("plugins/appapi/index.php?app=order&act=sub_order"),
                      formBody({{"token", UserEntityPart::getInstance().getUserIdentity()}, {"store_id", "51"},
                                {"goods_amount", "100.00"}, {"norebate", "0.00"}, {"discount", "15.00"},
                                {"order_amount", "85.00"}, {"dod", "8.67"}, {"coupons", ""}, {"pay_amount", "85.00"},
                                {"order_from", "5"}, {"subtime", "1"}}))
                .json()["data"]
                .toObject();
        orderSn = data["order_sn"].toString();
        QVariantMap pending = data.toVariantMap();
        pending.insert("goodsMoney", "100");
        pending.insert("myDOD", "8.67");
        pending.insert("store_id", "51");
        pending.insert("pay_amount", "85.00");
        order::pushPayment(nav, "51", pending);
        auto* pay = waitForScreen<PayMoneyViewController>();
        waitUntil([&] { return pay && pay->headerView() && !pay->isLoading(); });
        wait();
        return pay;
    }

    // Picks the route's row (0 the bank card, 1 messaging) and 确认支付.
    ::testing::AssertionResult payBy(PayMoneyViewController* pay, int row)
    {
        letTipsGo();
        if (auto result = tap(pay->tableView()->cellForRow({0, row})); !result)
            return result;
        return tap(pay->surePayButton());
    }

    PaySheet* sheet()
    {
        waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }, 2000);
        const QList<PaySheet*> sheets = PaySheet::visibleSheets(window);
        return sheets.isEmpty() ? nullptr : sheets.first();
    }

    // Time passes as the member waits, answers let in.
    void waitFor(const std::function<bool()>& done, double seconds = 120)
    {
        for (double t = 0; t < seconds && !done(); t += 0.5) {
            clock().advance(0.5);
            waitUntil([] { return false; }, 4);
        }
        letAnimationsEnd();
    }

    int status()
    {
        const auto order = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
        return order ? order->value(QStringLiteral("status")).toInt(-1) : -1;
    }

    int successPages() const
    {
        int pages = 0;
        for (ViewController* vc : nav->viewControllers())
            pages += qobject_cast<SuccessPayViewController*>(vc) ? 1 : 0;
        return pages;
    }

    // The provider's trades for the order.
    int trades()
    {
        int count = 0;
        for (const QJsonValue& trade : server.demo().table(QStringLiteral("bankcard_trades")))
            count += trade.toObject().value(QStringLiteral("order_sn")).toString() == orderSn ? 1 : 0;
        return count;
    }

    // Tips as they come and go, each noted once.
    void noteTips(QStringList& tips)
    {
        for (const QString& tip : Helper::visibleTips(window))
            if (!tips.contains(tip))
                tips << tip;
    }

    // The provider takes the order's money now (a try held on the way
    // reaching it at last).
    void payAtProvider()
    {
        ShopClient client;
        const QJsonObject answer =
            client.post(server.url(kCardProvider), formBody(cardPayment(orderSn, "85.00", "LATE" + orderSn))).json();
        ASSERT_EQ(answer["respCode"], "0000") << answer["respMsg"].toString().toStdString();
    }

    QString orderSn;
};

} // namespace

TEST_F(LostPaymentRoadTest, AnOrderPaidIsToldAsPaidWhicheverAnswerSaysSo)
{
    struct Case {
        const char* name;
        std::function<void(PayMoneyViewController*)> pay;
    };
    const QList<Case> cases = {
        // The provider took the money; its answer came after the sheet's
        // time-out. The sheet asks again, and the provider says paid.
        {"sheet 确认支付, its answer lost once",
         [this](PayMoneyViewController* pay) {
             ASSERT_TRUE(payBy(pay, 1));
             PaySheet* shown = sheet();
             ASSERT_NE(shown, nullptr);
             server.holdDemoAnswers(kProviderPay, 1);
             ASSERT_TRUE(tap(shown->buttonFor(PayChoice::Pay)));
         }},
        // Every answer lost: the sheet gives up with an error, and the app
        // asks the shop whether the order is paid.
        {"sheet 确认支付, every answer lost",
         [this](PayMoneyViewController* pay) {
             ASSERT_TRUE(payBy(pay, 1));
             PaySheet* shown = sheet();
             ASSERT_NE(shown, nullptr);
             server.holdDemoAnswers(kProviderPay, 3);
             ASSERT_TRUE(tap(shown->buttonFor(PayChoice::Pay)));
         }},
        // Paid already (a lost answer, another route): "订单已支付" on
        // 确认支付 is a payment.
        {"确认支付 on an order paid already",
         [this](PayMoneyViewController* pay) {
             ShopClient client;
             ASSERT_EQ(client.post(server.url(kCardProvider), formBody(cardPayment(orderSn, "85.00"))).json()["respCode"],
                       "0000");
             ASSERT_TRUE(payBy(pay, 1));
         }},
        // The messaging request prepared while the shop was paused comes
        // after the order was paid by card: no sheet asks for money.
        {"messaging prepared while paused, then paid by card",
         [this](PayMoneyViewController* pay) {
             server.holdDemoAnswers(kPrepare, 1);
             ASSERT_TRUE(payBy(pay, 1));
             ASSERT_TRUE(waitUntil([&] { return server.heldCount(kPrepare) == 1; }));
             ASSERT_TRUE(payBy(pay, 0));
             PaySheet* card = sheet();
             ASSERT_NE(card, nullptr);
             ASSERT_TRUE(tap(card->buttonFor(PayChoice::Pay)));
             waitFor([&] { return successPages() == 1; }, 10);
             ASSERT_EQ(successPages(), 1);
             server.release(kPrepare);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayMoneyViewController* pay = payScreen();
        ASSERT_NE(pay, nullptr);
        c.pay(pay);
        QStringList tips;
        waitFor([&] {
            noteTips(tips);
            return successPages() == 1 && PaySheet::visibleSheets(window).isEmpty();
        });
        wait(5);
        noteTips(tips);
        for (const QString& failure : kFailureTips)
            EXPECT_FALSE(tips.contains(failure)) << "said of an order paid: " << tips.join(u'|').toStdString();
        EXPECT_EQ(status(), kPaid);
        EXPECT_EQ(successPages(), 1);
        EXPECT_TRUE(qobject_cast<SuccessPayViewController*>(nav->topViewController())) << "the success page on top";
        EXPECT_TRUE(PaySheet::visibleSheets(window).isEmpty()) << "no sheet asks for money";
        server.releaseAll();
        server.holdDemoAnswers(kProviderPay, 0);
        server.holdDemoAnswers(kPrepare, 0);
        nav->popToRootViewController(false);
        wait();
    }
}

TEST_F(LostPaymentRoadTest, ACardPaymentWithoutAnAnswerIsNotToldAsFailed)
{
    const QUrl provider = BankCardPayPlugin::instance().providerUrl();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* tip; // the first word to the member
        bool paid;
        int tries;       // of the confirmation, at the provider
        int checksHeld;  // order checks unanswered at the first word
    };
    const QList<Case> cases = {
        // Taken, its answer lost: the same confirmation asked again is
        // answered with the same trade.
        {"its answer lost once", [this] { server.holdDemoAnswers(kCardProviderPay, 1); }, "支付成功", true, 2, 0},
        // Taken, no try answered, and the shop away when the order is first
        // checked: not known until the shop answers.
        {"every answer lost, the shop answering later",
         [this] {
             server.holdDemoAnswers(kCardProviderPay, 3);
             server.holdDemoAnswers(kOrderCheck, 1);
         },
         "网络不给力,请稍后查看结果", true, 3, 1},
        // Nothing reached the provider: nothing paid, and the member hears so.
        {"the provider refuses the connection",
         [] { BankCardPayPlugin::instance().setProviderUrl(QUrl("http://127.0.0.1:1/payprovider/bankcard/")); },
         "支付失败", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayMoneyViewController* pay = payScreen();
        ASSERT_NE(pay, nullptr);
        const int triesBefore = server.requestCount(kCardProviderPay);
        c.arrange();
        ASSERT_TRUE(payBy(pay, 0));
        PaySheet* shown = sheet();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(tap(shown->buttonFor(PayChoice::Pay)));

        QStringList tips;
        auto noteTips = [&] {
            for (const QString& tip : Helper::visibleTips(window))
                if (!tips.contains(tip))
                    tips << tip;
        };
        waitFor([&] {
            noteTips();
            return !tips.isEmpty() || successPages() > 0;
        });
        EXPECT_EQ(tips.value(0), QString::fromUtf8(c.tip));
        EXPECT_EQ(server.requestCount(kCardProviderPay) - triesBefore, c.tries);
        // The order check goes with the tip; it reaches the shop a moment later.
        waitUntil([&] { return server.heldCount(kOrderCheck) == c.checksHeld; }, 2000);
        EXPECT_EQ(server.heldCount(kOrderCheck), c.checksHeld);
        if (!c.paid || tips.value(0) != QStringLiteral("支付成功")) {
            EXPECT_EQ(successPages(), 0);
            EXPECT_EQ(nav->topViewController(), pay) << "still on 订单支付";
        }
        waitFor([&] {
            noteTips();
            return successPages() > 0;
        });
        EXPECT_EQ(status() == kPaid, c.paid);
        EXPECT_EQ(trades(), c.paid ? 1 : 0);
        EXPECT_EQ(successPages(), c.paid ? 1 : 0);
        if (c.paid)
            EXPECT_FALSE(tips.contains(QStringLiteral("支付失败"))) << tips.join(u'|').toStdString();

        server.releaseAll();
        server.holdDemoAnswers(kCardProviderPay, 0);
        server.holdDemoAnswers(kOrderCheck, 0);
        BankCardPayPlugin::instance().setProviderUrl(provider);
        nav->popToRootViewController(false);
        wait();
    }
}

TEST_F(LostPaymentRoadTest, AnOutcomeNotKnownIsCheckedUntilTheShopHasTheProvidersWord)
{
    struct Case {
        const char* name;
        int row; // 0 the bank card, 1 messaging
        QString providerPay;
    };
    const QList<Case> cases = {
        {"bank card", 0, kCardProviderPay},
        {"messaging", 1, kProviderPay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayMoneyViewController* pay = payScreen();
        ASSERT_NE(pay, nullptr);
        // Every try waits on the way and reaches the provider only later;
        // the first order check is answered "not paid" before they do.
        for (int i = 0; i < 3; ++i)
            server.scriptOnce(c.providerPay, shopserver::Reply::json(QJsonObject{}).held());
        server.scriptOnce(kOrderCheck,
                          shopserver::Reply::json(QJsonObject{{"status", 1},
                                                  {"data", QJsonObject{{"order_sn", orderSn}, {"status", "11"}}}}));
        ASSERT_TRUE(payBy(pay, c.row));
        PaySheet* shown = sheet();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(tap(shown->buttonFor(PayChoice::Pay)));
        letAnimationsEnd();
        EXPECT_TRUE(pay->isLoading()) << "the overlay while the provider is asked";
        EXPECT_FALSE(tap(pay->surePayButton())) << "确认支付 is covered meanwhile";

        QStringList tips;
        waitFor([&] {
            noteTips(tips);
            return !tips.isEmpty();
        });
        EXPECT_EQ(tips.value(0), kUnknownTip);
        EXPECT_EQ(server.heldCount(c.providerPay), 3);
        waitFor([&] { return server.requestCount(kOrderCheck) >= 1 && !pay->isLoading(); }, 5);
        wait(1);
        EXPECT_TRUE(pay->isOutcomeUnknown()) << "\"not paid\" before the tries reached the shop is not final";
        EXPECT_TRUE(pay->outcomeLine()->isVisible());
        EXPECT_EQ(pay->outcomeLine()->text(), QStringLiteral("支付结果确认中…"));
        EXPECT_FALSE(pay->isLoading());

        // 确认支付 asks the shop first, and starts no second payment.
        const int tries = server.requestCount(c.providerPay);
        const int checks = server.requestCount(kOrderCheck);
        letTipsGo();
        ASSERT_TRUE(tap(pay->surePayButton()));
        waitFor([&] { return server.requestCount(kOrderCheck) > checks && !pay->isLoading(); }, 5);
        EXPECT_GT(server.requestCount(kOrderCheck), checks);
        EXPECT_EQ(server.requestCount(c.providerPay), tries);
        EXPECT_TRUE(PaySheet::visibleSheets(window).isEmpty()) << "no sheet asks for money again";
        EXPECT_TRUE(pay->isOutcomeUnknown());

        // The tries reach the provider at last: the checks on the back-off
        // find the order paid.
        payAtProvider();
        waitFor([&] {
            noteTips(tips);
            return successPages() == 1;
        }, 60);
        EXPECT_EQ(successPages(), 1);
        EXPECT_EQ(trades(), 1);
        for (const QString& failure : kFailureTips)
            EXPECT_FALSE(tips.contains(failure)) << tips.join(u'|').toStdString();

        server.releaseAll();
        server.clearScripts();
        nav->popToRootViewController(false);
        wait();
    }
}

TEST_F(LostPaymentRoadTest, ABillConfirmedAgainAfterALostAnswerMakesOneOrder)
{
    // The store record as the store page hands it to the bill.
    ShopClient client;
    const QJsonObject store =
        client.get(server.url("plugins/appapi/index.php?app=store&act=get_store_detail&store_id=51")).json()["data"].toObject();
    ASSERT_FALSE(store.isEmpty());
    auto* bill = new OrderPayViewController;
    bill->setOrderInfo(store);
    nav->pushViewController(bill, false);
    waitUntil([&] { return bill->headerView() && !bill->isLoading(); });
    wait();
    ASSERT_NE(bill->headerView(), nullptr);
    ASSERT_TRUE(type(bill->headerView()->totalMoneyTextField(), QStringLiteral("100")));
    const int ordersBefore = int(server.demo().table(QStringLiteral("orders")).size());

    auto confirm = [&] {
        letTipsGo();
        EXPECT_TRUE(tap(bill->headerView()->submitButton()));
        auto* sure = waitForScreen<SureOrderViewController>();
        EXPECT_NE(sure, nullptr);
        if (sure) {
            wait();
            EXPECT_TRUE(tap(sure->headerView()->sureOrderButton()));
        }
        return sure;
    };
    // Made, but no answer comes: the member is told the outcome is not known.
    server.holdDemoAnswers(kSubmit, 3);
    ASSERT_NE(confirm(), nullptr);
    QStringList tips;
    waitFor([&] {
        noteTips(tips);
        return tips.contains(kUnknownTip);
    }, 200);
    EXPECT_TRUE(tips.contains(kUnknownTip));
    EXPECT_EQ(int(server.demo().table(QStringLiteral("orders")).size()), ordersBefore + 1);
    server.releaseAll();
    wait();

    // Back on the bill and confirmed again: the order made meanwhile.
    nav->popViewController(false);
    ASSERT_EQ(waitForScreen<OrderPayViewController>(), bill);
    ASSERT_NE(confirm(), nullptr);
    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(int(server.demo().table(QStringLiteral("orders")).size()), ordersBefore + 1) << "no second 待付款 order";
    const QList<shopserver::Request> submits = server.requestsFor(kSubmit);
    ASSERT_GE(submits.size(), 4);
    EXPECT_EQ(submits.last().form.value("request_key"), submits.first().form.value("request_key"));
    EXPECT_EQ(submits.last().form.value("subtime"), submits.first().form.value("subtime"));
}

// The provider took the money but its answer came back bent on the way
// (a 502 from something in between, a body that is not JSON, one cut
// short): that is no refusal, and the member never hears of a failure.
TEST_F(LostPaymentRoadTest, ABentAnswerOfTheProviderIsNoRefusal)
{
    struct Shape {
        const char* name;
        std::function<void(shopserver::Reply&)> bend;
    };
    const QList<Shape> shapes = {
        {"502 from a proxy",
         [](shopserver::Reply& reply) {
             reply = shopserver::Reply::raw("<html><body>502 Bad Gateway</body></html>", "text/html", 502);
         }},
        {"200 that is not JSON", [](shopserver::Reply& reply) { reply.body = "<html>ok</html>"; }},
        {"cut short", [](shopserver::Reply& reply) { reply.body.truncate(reply.body.size() / 2); }},
    };
    struct Route {
        const char* name;
        int row;
        QString providerPay;
    };
    const QList<Route> routes = {{"bank card", 0, kCardProviderPay}, {"messaging", 1, kProviderPay}};
    for (const Route& route : routes) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(route.name) + ", " + shape.name);
            PayMoneyViewController* pay = payScreen();
            ASSERT_NE(pay, nullptr);
            int bent = 0;
            server.setDemoReplyFilter([&](const shopserver::Request& request, shopserver::Reply& reply) {
                if (request.path == route.providerPay) {
                    shape.bend(reply);
                    ++bent;
                }
            });
            ASSERT_TRUE(payBy(pay, route.row));
            PaySheet* shown = sheet();
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(tap(shown->buttonFor(PayChoice::Pay)));
            QStringList tips;
            waitFor([&] {
                noteTips(tips);
                return successPages() == 1;
            });
            wait(3);
            noteTips(tips);
            EXPECT_GE(bent, 1);
            EXPECT_EQ(successPages(), 1);
            EXPECT_EQ(status(), kPaid);
            for (const QString& failure : kFailureTips)
                EXPECT_FALSE(tips.contains(failure)) << tips.join(u'|').toStdString();
            server.setDemoReplyFilter({});
            nav->popToRootViewController(false);
            wait();
        }
    }
}
