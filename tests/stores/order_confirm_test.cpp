/*
 * Drives the order flow from bill entry through the confirm screen against a local shop server,
 * then checks the server's own order rules by posting forms to it directly. Each test starts the
 * server with an empty orders table, signs in user 1 with a freshly issued token, and puts a
 * navigation stack in a visible window. A "RefreshInfo" observer records the stack depth at each
 * post, so tests can tell when the notice went out relative to pushes. UI tests type into fields
 * key by key, so every keystroke passes through the screens' own input checks. Tips are read back
 * through Helper::visibleTips, with the test clock advanced between steps so tips from earlier
 * steps have expired.
 */
#include "support/TestSupport.h"

#include "DemoOrder.h"
#include "ShopServer.h"
#include "common/Helper.h"
#include "core/entity/UserEntityPart.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shopserver/ShopClient.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QUrlQuery>

using shopserver::Reply;
using shopserver::ShopServer;
namespace demoorders = shopserver::demoorders;

namespace {

// Request keys the server logs and scripts under: the order submission and the store terms lookup
// the bill screen waits on.
const QString kSubmitKey = QStringLiteral("order/sub_order");
const QString kTermsKey = QStringLiteral("member/getDODPrice");

// Fixture shared by every test; SetUp must finish before the UI exists, because the screens read
// the signed-in user when they post.
class OrderConfirmTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        // A customer without orders yet: the seeded order history is not part of this road.
        server.demo().setTable(QStringLiteral("orders"), {});
        // The token is kept so tests can compare it with what the app sends and build direct
        // requests as the same user.
        token = server.demo().issueToken("1");
        UserEntityPart::getInstance().setUserIdentity(token);
        UserEntityPart::getInstance().setUserId("1");

        // The navigation controller's root is a plain screen, so pushing the bill and then the
        // confirm screen gives a stack depth of 3.
        window = new Window;
        root = new ViewController;
        navigation = new NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Records the stack size rather than a count, so a test can tell whether the notice came
        // before or after the next screen was pushed.
        NotificationCenter::defaultCenter().addObserver(&observer, "RefreshInfo", [this](const QVariant&) {
            refreshes << navigation->viewControllers().size();
        });
    }

    void TearDown() override
    {
        // The observer is removed first so the lambda, which reads navigation, cannot fire while
        // the server and app are shutting down.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        server.stop();
        AppTest::TearDown();
    }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // The cursor goes to the end so the keys are appended to what is already in the field, as
        // the Step comments below expect.
        field->setCursorPosition(int(field->text().size()));
        QTest::keyClicks(field, text);
    }

    static void clearByKeys(QLineEdit* field)
    {
        // Backspace one character at a time, so each deletion goes through the field's edit
        // handling as a user's would, unlike setText.
        field->setCursorPosition(int(field->text().size()));
        while (!field->text().isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Each call pushes a new confirm screen, without animation, on top of any left by earlier
    // cases; only its header view is returned.
    SureOrderHeaderView* confirmView(const BillSummary& bill)
    {
        auto* screen = new SureOrderViewController;
        screen->setOrderInfo(bill);
        navigation->pushViewController(screen, false);
        return screen->headerView();
    }

    // Waits until the submit button is back after an answer.
    bool answered(SureOrderHeaderView* view)
    {
        // The button is disabled while a submission is in flight, so its return to enabled marks
        // the reply as handled.
        return testsupport::waitUntil([&] { return view->sureOrderButton()->isEnabled(); });
    }

    // A form as the app posts it, for the server's own checks.
    QJsonObject post(const QList<QPair<QString, QString>>& fields)
    {
        QUrlQuery form;
        // Each value is percent-encoded before going into the query, so characters such as '+' in
        // a value reach the server as sent.
        for (const auto& [key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return client.post(server.url("plugins/appapi/index.php?app=order&act=sub_order"),
                           form.query(QUrl::FullyEncoded).toUtf8())
            .json();
    }

    static BillSummary bill(const QString& shouldPay, const QString& coupon, const QString& rate)
    {
        // Fixed figures are a 100 bill, 0.00 no-rebate, 15.00 discount, store 51 and brokerage
        // 0.12; only the amount to pay, the coupon balance and the share percentage vary between
        // cases.
        return {"100", "0.00", "15.00", shouldPay, "7.225", coupon, "51", rate, "0.12"};
    }

    ShopServer server;
    ShopClient client;
    QString token;
    Window* window = nullptr;
    ViewController* root = nullptr;
    NavigationController* navigation = nullptr;
    QObject observer;
    QList<qsizetype> refreshes; // the stack's size at each "RefreshInfo"
};

} // namespace

// Walks the whole path: terms load, a bill is typed, the confirm screen opens and the submitted
// form is checked field by field.
TEST_F(OrderConfirmTest, BillIsSubmittedWithTheFiguresTheCustomerSaw)
{
    auto* bill = new OrderPayViewController;
    bill->setOrderInfo(QVariantMap{{"store_id", "51"}, {"store_name", "粤香茶餐厅"}, {"store_disvalue", "8.5"}});
    navigation->pushViewController(bill, false);
    EXPECT_EQ(bill->title(), "粤香茶餐厅");
    EXPECT_TRUE(bill->isLoading());
    // The header view exists only once the terms reply has been handled, so waiting for it also
    // waits for loading to end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bill->headerView() != nullptr; }));
    EXPECT_FALSE(bill->isLoading());
    EXPECT_EQ(server.lastRequest(kTermsKey).query.value("store_id"), "51");
    EXPECT_EQ(server.lastRequest(kTermsKey).query.value("token"), token);

    OrderPayHeaderView* calculator = bill->headerView();
    // At 8.5 tenths, the discount on 100.01 is 15.0015, shown as 15.00, leaving 85.01 to pay
    // before coupons.
    type(calculator->totalMoneyTextField(), "100.01");
    calculator->submitButton()->click();
    auto* confirm = qobject_cast<SureOrderViewController*>(navigation->topViewController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title(), "确认订单");
    SureOrderHeaderView* view = confirm->headerView();
    // 50.00 is user 1's coupon balance on the demo server; the 30% share comes from the store's
    // terms.
    EXPECT_EQ(view->vouchersLabel()->text(), "可用消费券:50.00");
    EXPECT_EQ(view->couponRateLabel()->text(), "*注：不超过订单应付金额的30%");
    EXPECT_EQ(view->lastMoneyLabel()->text(), "85.01");

    // 30 % of 85.01 is 25.503: 25.50 is within the share.
    type(view->vouchersTextField(), "25.5");
    // 85.01 less 25.5 in coupons leaves 59.51.
    EXPECT_EQ(view->lastMoneyLabel()->text(), "59.51");
    // Taken before the click so the subtime the app stamps can be bounded from both sides.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    view->sureOrderButton()->click();
    // The button is disabled as soon as it is clicked, before any reply arrives.
    EXPECT_FALSE(view->sureOrderButton()->isEnabled());
    ASSERT_TRUE(answered(view));

    ASSERT_EQ(server.requestCount(kSubmitKey), 1);
    const shopserver::Request sent = server.lastRequest(kSubmitKey);
    EXPECT_EQ(sent.method, "POST");
    QVariantMap form;
    for (auto it = sent.form.begin(); it != sent.form.end(); ++it)
        form.insert(it.key(), it.value());
    // The timestamp is taken out of the map and range-checked, so the rest of the form can be
    // compared exactly.
    const qint64 subtime = form.take("subtime").toString().toLongLong();
    EXPECT_GE(subtime, before);
    EXPECT_LE(subtime, QDateTime::currentMSecsSinceEpoch());
    // The coupons field is sent as typed ("25.5"); the server stores it with two decimals
    // ("25.50"), as the order check below shows.
    const QVariantMap expected{
        {"store_id", "51"},      {"goods_amount", "100.01"}, {"norebate", "0.00"},  {"discount", "15.00"},
        {"order_amount", "85.01"}, {"dod", "8.671"},          {"coupons", "25.5"},   {"pay_amount", "59.51"},
        {"order_from", "5"},     {"brokerage_value", "0.12"}, {"user_id", "1"},      {"token", token},
    };
    EXPECT_EQ(form, expected);

    // The server took it, and "RefreshInfo" went out before anything was pushed.
    EXPECT_TRUE(Helper::visibleTips().contains("下单成功"));
    // A depth of 3 (root, bill, confirm) means the notice was posted while the confirm screen was
    // still on top.
    EXPECT_EQ(refreshes, QList<qsizetype>{3});
    const QJsonArray orders = demoorders::ordersOf(server.demo(), "1");
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].toObject().value("pay_amount").toString(), "59.51");
    EXPECT_EQ(orders[0].toObject().value("coupons").toString(), "25.50");
    EXPECT_EQ(orders[0].toObject().value("status").toInt(), demoorders::kStatusAwaitingPayment);
}

TEST_F(OrderConfirmTest, CouponsStayWithinTheBalanceAndTheShare)
{
    struct Step {
        const char* typed;   // appended to the field; nullptr clears it by keys
        const char* field;   // the field afterwards
        const char* lastPay; // the amount left to pay
        const char* tip;     // nullptr: none
    };
    struct Case {
        const char* name;
        BillSummary bill;
        std::vector<Step> steps;
    };
    // Each case opens its own confirm screen; a Step's expected field shows which typed characters
    // were refused.
    const Case cases[] = {
        {"within the balance", bill("30.00", "10", "50"), {{"10", "10", "20.00", nullptr}}},
        {"above the balance", bill("30.00", "10", "50"), {{"16", "", "30.00", "可用消费券不足"}}},
        {"above the share", bill("30.00", "20", "50"), {{"16", "", "30.00", "消费券不超过应付金额的50"}}},
        {"exactly the share", bill("30.00", "20", "50"), {{"15", "15", "15.00", nullptr}}},
        {"exactly the share at 70", bill("10.00", "100", "70"), {{"7", "7", "3.00", nullptr}}},
        {"a cent over the share at 70", bill("10.00", "100", "70"), {{"7.01", "", "10.00", "消费券不超过应付金额的70"}}},
        {"deleting shows the full amount", bill("30", "20", "50"),
         {{"5", "5", "25.00", nullptr}, {nullptr, "", "30.00", nullptr}}},
        {"negative", bill("30.00", "20", "50"), {{"-5", "5", "25.00", "只能输入数字和小数点"}}},
        {"not a number", bill("30.00", "20", "50"), {{"a", "", "30.00", "只能输入数字和小数点"}}},
        {"a third decimal", bill("30.00", "20", "50"), {{"1.005", "1.00", "29.00", "小数点后最多两位"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SureOrderHeaderView* view = confirmView(c.bill);
        for (const Step& step : c.steps) {
            // Moves the test clock on so only the tip raised by this step is still visible when it
            // is checked.
            clock().advance(2); // earlier tips go
            if (step.typed)
                type(view->vouchersTextField(), QString::fromUtf8(step.typed));
            else
                clearByKeys(view->vouchersTextField());
            EXPECT_EQ(view->vouchersTextField()->text(), QString::fromUtf8(step.field));
            EXPECT_EQ(view->lastMoneyLabel()->text(), QString::fromUtf8(step.lastPay));
            // Steps that raise no tip expect an empty list, so a stale tip from an earlier step
            // would fail the check.
            EXPECT_EQ(Helper::visibleTips(), step.tip ? QStringList{QString::fromUtf8(step.tip)} : QStringList());
        }
    }
}

// A refused paste empties the field; the next key is judged against the
// empty field, not against the refused text.
TEST_F(OrderConfirmTest, KeysAfterARefusedPasteAreJudgedOnTheEmptyField)
{
    SureOrderHeaderView* view = confirmView(bill("30.00", "10", "50"));
    QLineEdit* field = view->vouchersTextField();
    field->setFocus();
    // "100." exceeds both the 10 balance and the 50% share of 30.00, so the paste is refused and
    // the field is left empty.
    QGuiApplication::clipboard()->setText("100.");
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), "");
    clock().advance(2);
    // A lone "." is refused on an empty field; had it been judged against "100.", it would have
    // been kept.
    type(field, ".");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(view->lastMoneyLabel()->text(), "30.00");
    // The parameters the screen would submit must not pick up the refused character either.
    EXPECT_NE(view->orderParameters().value("coupons").toString(), ".");
}

TEST_F(OrderConfirmTest, LessThanFiveYuanIsNeverSent)
{
    // Every submission that does reach the server is refused, so no case leaves the confirm screen
    // or places an order.
    server.script(kSubmitKey, Reply::json(QJsonObject{{"status", 0}, {"msg", "stop"}}));
    struct Case {
        const char* shouldPay;
        const char* coupon;
        bool sent;
    };
    // With a balance of 100 and a 100% share, only the amount left to pay decides: 4.99 and 10.00
    // less 5.01 stay unsent, while exactly 5.00 is sent.
    for (const Case& c : {Case{"4.99", "", false}, Case{"5.00", "", true}, Case{"10.00", "5.01", false},
                          Case{"10.00", "5", true}}) {
        SCOPED_TRACE(std::string(c.shouldPay) + " less " + c.coupon);
        // Requests are cleared per case so the count below covers only this case's click.
        server.clearRequests();
        clock().advance(2);
        SureOrderHeaderView* view = confirmView(bill(c.shouldPay, "100", "100"));
        type(view->vouchersTextField(), QString::fromUtf8(c.coupon));
        view->sureOrderButton()->click();
        if (c.sent) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount(kSubmitKey) == 1; }));
            ASSERT_TRUE(answered(view));
        } else {
            // A blocked submission never disables the button and shows only the minimum-amount
            // tip.
            EXPECT_TRUE(view->sureOrderButton()->isEnabled());
            EXPECT_EQ(Helper::visibleTips(), QStringList{"实付金额应大于5元"});
            // Gives any stray request time to arrive before asserting that none was sent.
            QTest::qWait(50);
            EXPECT_EQ(server.requestCount(kSubmitKey), 0);
        }
    }
}

TEST_F(OrderConfirmTest, RefusedSubmissionShowsBothTipsAndStays)
{
    // A refusal shows the server's message followed by a second tip advising against paying with
    // coupons.
    server.scriptOnce(kSubmitKey, Reply::json(QJsonObject{{"status", 0}, {"msg", "订单金额有误"}}));
    SureOrderHeaderView* view = confirmView(bill("85.00", "0", "50"));
    view->sureOrderButton()->click();
    ASSERT_TRUE(answered(view));
    EXPECT_EQ(Helper::visibleTips(), (QStringList{"订单金额有误", "会员系统升级中，建议不使用消费券进行支付"}));
    EXPECT_TRUE(refreshes.isEmpty());
    // An empty coupons field is sent as an empty value, not as "0".
    EXPECT_EQ(server.lastRequest(kSubmitKey).form.value("coupons"), "");

    // A success whose "data" is no order still goes on: the order exists.
    server.scriptOnce(kSubmitKey, Reply::json(QJsonObject{{"status", 1}, {"msg", "下单成功"}, {"data", "x"}}));
    view->sureOrderButton()->click();
    ASSERT_TRUE(answered(view));
    // The notice goes out once for the success, since the earlier refusal sent none.
    EXPECT_EQ(refreshes.size(), 1);
}

TEST_F(OrderConfirmTest, OneOrderAtATimeAndNoCallbackAfterTheScreenIsGone)
{
    // A held reply keeps the request open on the server until release, so the test can act while
    // it is in flight.
    server.scriptOnce(kSubmitKey, Reply::json(QJsonObject{{"status", 0}, {"msg", "忙"}}).held());
    SureOrderHeaderView* view = confirmView(bill("85.00", "0", "50"));
    view->sureOrderButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount(kSubmitKey) == 1; }));
    EXPECT_FALSE(view->sureOrderButton()->isEnabled());
    // The button is disabled, so this second click must not send a second request.
    view->sureOrderButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(kSubmitKey), 1);
    ASSERT_TRUE(server.release(kSubmitKey));
    ASSERT_TRUE(answered(view));

    // The screen leaves while its order is on the way.
    server.scriptOnce(kSubmitKey, Reply::json(QJsonObject{{"status", 1}, {"msg", "下单成功"}, {"data", QJsonObject{{"order_sn", "1"}}}}).held());
    view->sureOrderButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount(kSubmitKey) == 1; }));
    navigation->popViewController(false);
    // Flushes deferred deletes so the popped screen is actually destroyed before its reply is
    // released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lets the earlier refusal's tip expire, so any tip seen below could only come from the late
    // reply.
    clock().advance(2);
    ASSERT_TRUE(server.release(kSubmitKey));
    QTest::qWait(100);
    // The released success must neither post "RefreshInfo" nor show a tip once the screen is gone.
    EXPECT_TRUE(refreshes.isEmpty());
    EXPECT_TRUE(Helper::visibleTips().isEmpty());
}

TEST_F(OrderConfirmTest, BillWaitsForTheTerms)
{
    struct Case {
        const char* name;
        Reply reply;
    };
    // Three ways the terms can fail: a refusal, a body that is not the expected object, and an
    // HTTP error.
    const Case cases[] = {
        {"refused", Reply::json(QJsonObject{{"status", 0}, {"msg", "店铺不存在"}})},
        {"not the envelope", Reply::json(QJsonArray{1, 2})},
        {"server error", Reply::raw("busy", "text/plain", 503)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.scriptOnce(kTermsKey, c.reply);
        auto* bill = new OrderPayViewController;
        bill->setOrderInfo(QVariantMap{{"store_id", "51"}, {"store_name", "粤香茶餐厅"}});
        navigation->pushViewController(bill, false);
        // Loading must end in every case, yet no header view is built, so no bill can be entered
        // without terms.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !bill->isLoading(); }));
        EXPECT_EQ(bill->headerView(), nullptr);
        navigation->popViewController(false);
    }
    // The store record wins over the terms where both have a key.
    server.scriptOnce(kTermsKey, Reply::json(QJsonObject{
                                     {"status", 1},
                                     {"data", QJsonObject{{"store_id", "99"}, {"store_disvalue", "5"}, {"dod", QJsonValue()},
                                                          {"brokerage_value", 0.2}, {"percentage", 40}, {"consume_coupon", 12.5}}}}));
    auto* bill = new OrderPayViewController;
    // The store record gives store 51 and 9 tenths, overriding the terms' 99 and 5.
    bill->setOrderInfo(QVariantMap{{"store_id", "51"}, {"store_disvalue", 9}});
    navigation->pushViewController(bill, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bill->headerView() != nullptr; }));
    OrderPayHeaderView* view = bill->headerView();
    EXPECT_EQ(view->discountLabel()->text(), "折扣:9折");
    type(view->totalMoneyTextField(), "10");
    const BillSummary s = view->billSummary();
    // On a bill of 10 at 9 tenths, the discount is 1.00 and 9.00 is left to pay. The null DOD in
    // the terms gives "0", while the percentage 40, the balance 12.5 and the brokerage 0.2 come
    // from the terms.
    EXPECT_EQ(s, (BillSummary{"10", "0.00", "1.00", "9.00", "0", "12.5", "51", "40", "0.2"}));
}

TEST_F(OrderConfirmTest, ShopServerChecksOrdersAsARealOneWould)
{
    const QList<QPair<QString, QString>> good{
        {"store_id", "51"},     {"subtime", "1700000000000"}, {"goods_amount", "100.01"}, {"norebate", "0.00"},
        {"discount", "15.00"},  {"order_amount", "85.01"},    {"dod", "8.671"},           {"coupons", "10"},
        {"pay_amount", "75.01"}, {"order_from", "5"},          {"brokerage_value", "0.12"}, {"user_id", "1"},
        {"token", token}};
    // Only keys already in the good form are replaced; a key not in it is ignored, not appended.
    auto with = [&](const QList<QPair<QString, QString>>& changes) {
        QList<QPair<QString, QString>> form = good;
        for (const auto& [key, value] : changes) {
            for (auto& field : form) {
                if (field.first == key)
                    field.second = value;
            }
        }
        return form;
    };
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> form;
        const char* msg;
    };
    // Each form breaks one rule, with the other figures adjusted to stay consistent, so the named
    // rule is what the server refuses.
    const Case refused[] = {
        {"no session", with({{"token", ""}}), "请先登录"},
        {"someone else's id", with({{"user_id", "2"}}), "用户信息有误"},
        {"unknown store", with({{"store_id", "9999"}}), "店铺不存在"},
        {"unpublished store", with({{"store_id", "95"}}), "店铺不存在"},
        {"discount not the store's", with({{"order_amount", "85.00"}, {"discount", "15.01"}, {"pay_amount", "75.00"}}),
         "订单金额有误,请重新下单"},
        {"amount not a number", with({{"goods_amount", "abc"}}), "订单金额有误,请重新下单"},
        {"negative coupons", with({{"coupons", "-10"}, {"pay_amount", "95.01"}}), "订单金额有误,请重新下单"},
        {"pay not the rest", with({{"pay_amount", "75.00"}}), "订单金额有误,请重新下单"},
        {"above the balance", with({{"coupons", "60"}, {"pay_amount", "25.01"}}), "可用消费券不足"},
        {"above the share", with({{"coupons", "25.51"}, {"pay_amount", "59.50"}}), "消费券不超过应付金额的30%"},
        {"below five", with({{"goods_amount", "5.00"}, {"discount", "0.75"}, {"order_amount", "4.25"}, {"coupons", ""},
                             {"pay_amount", "4.25"}}),
         "实付金额应大于5元"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = post(c.form);
        EXPECT_EQ(reply.value("status").toInt(), 0);
        EXPECT_EQ(reply.value("msg").toString(), QString::fromUtf8(c.msg));
    }
    // No refused form may leave an order behind.
    EXPECT_TRUE(server.demo().table("orders").isEmpty());

    const QJsonObject accepted = post(good);
    EXPECT_EQ(accepted.value("status").toInt(), 1);
    const QJsonObject data = accepted.value("data").toObject();
    EXPECT_FALSE(data.value("order_sn").toString().isEmpty());
    // The accepted reply carries the order with its payment window and seller, but not the user
    // id.
    EXPECT_EQ(data.value("remaining_time").toInt(), demoorders::kPaymentWindow);
    EXPECT_EQ(data.value("pay_amount").toString(), "75.01");
    EXPECT_EQ(data.value("seller_id").toString(), "51");
    EXPECT_FALSE(data.contains("user_id"));

    // Kept for its user only; placing it took the coupons, paying leaves them taken.
    EXPECT_EQ(demoorders::ordersOf(server.demo(), "1").size(), 1);
    EXPECT_TRUE(demoorders::ordersOf(server.demo(), "2").isEmpty());
    // The balance of 50.00 drops by the 10 in coupons when the order is placed.
    EXPECT_EQ(demoorders::couponBalance(server.demo(), "1"), "40.00");
    EXPECT_TRUE(demoorders::markPaid(server.demo(), data.value("order_sn").toString(), "3"));
    EXPECT_EQ(demoorders::couponBalance(server.demo(), "1"), "40.00");
    EXPECT_EQ(demoorders::findOrder(server.demo(), data.value("order_id").toString())->value("status").toInt(),
              demoorders::kStatusPaid);
    // Marking the same order paid a second time is refused.
    EXPECT_FALSE(demoorders::markPaid(server.demo(), data.value("order_sn").toString(), "3"));

    // The terms: the store's own over the defaults, the user's balance.
    const auto terms = client.get(server.url("plugins/appapi/index.php?app=member&act=getDODPrice&store_id=51&token=" + token)).json();
    EXPECT_EQ(terms.value("status").toInt(), 1);
    // The balance here is 40.00 because the order above has already taken its coupons.
    EXPECT_EQ(terms.value("data").toObject(),
              (QJsonObject{{"brokerage_value", "0.12"}, {"percentage", "30%"}, {"dod", 1}, {"consume_coupon", "40.00"}}));
    const auto unknown = client.get(server.url("plugins/appapi/index.php?app=member&act=getDODPrice&store_id=9999&token=" + token)).json();
    EXPECT_EQ(unknown.value("status").toInt(), 0);
    // Without a token, the terms are refused just as they are for an unknown store.
    const auto guest = client.get(server.url("plugins/appapi/index.php?app=member&act=getDODPrice&store_id=51&token=")).json();
    EXPECT_EQ(guest.value("status").toInt(), 0);
}

// The shop works out every figure of money from the store's terms and the
// bill, as the bill entry shows them; a form whose figures are not the
// shop's own is refused, however well they add up among themselves.
TEST_F(OrderConfirmTest, ShopServerRefusesFiguresOfItsOwnMaking)
{
    // 8.80 at store 51: 8.5 tenths, brokerage 0.12, a DOD worth 1 yuan.
    const QList<QPair<QString, QString>> good{
        {"store_id", "51"},      {"subtime", "1700000000000"}, {"goods_amount", "8.80"}, {"norebate", "0.00"},
        {"discount", "1.32"},    {"order_amount", "7.48"},     {"dod", "0.762"},         {"coupons", ""},
        {"pay_amount", "7.48"},  {"order_from", "5"},          {"brokerage_value", "0.12"}, {"user_id", "1"},
        {"token", token}};
    auto with = [&](const QList<QPair<QString, QString>>& changes) {
        QList<QPair<QString, QString>> form = good;
        for (const auto& [key, value] : changes) {
            for (auto& field : form) {
                if (field.first == key)
                    field.second = value;
            }
        }
        return form;
    };
    const char* wrong = "订单金额有误,请重新下单";
    const char* tooLarge = "消费金额超出上限";
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> form;
        const char* msg; // nullptr: taken
    };
    // The expected figures fit a DOD of 7.48 × 0.12 × 0.85 = 0.76296, cut to 0.762. Figures that
    // add up among themselves but differ from the shop's, including a larger brokerage with its
    // matching DOD, are still refused.
    const Case cases[] = {
        {"a million DOD on an 8.80 bill", with({{"dod", "1000000"}}), wrong},
        {"two thousandths of DOD more", with({{"dod", "0.764"}}), wrong},
        {"DOD not a number", with({{"dod", "0.7a"}}), wrong},
        {"no DOD", with({{"dod", ""}}), wrong},
        {"negative DOD", with({{"dod", "-1"}}), wrong},
        {"the whole bill as discount", with({{"discount", "8.80"}, {"order_amount", "0.00"}, {"pay_amount", "0.00"}}),
         wrong},
        {"a larger discount that adds up", with({{"discount", "3.80"}, {"order_amount", "5.00"}, {"pay_amount", "5.00"}}),
         wrong},
        {"a smaller amount to pay", with({{"pay_amount", "5.00"}}), wrong},
        {"a brokerage of 100 and its DOD", with({{"brokerage_value", "100"}, {"dod", "635.8"}}), wrong},
        {"a brokerage of 100 alone", with({{"brokerage_value", "100"}}), wrong},
        {"a brokerage that is no number", with({{"brokerage_value", "x"}}), wrong},
        {"a bill past the amount field", with({{"goods_amount", "8799999999999.99"}, {"discount", "1320000000000.00"},
                                               {"order_amount", "7479999999999.99"}, {"pay_amount", "7479999999999.99"},
                                               {"dod", "762959999999.998"}}),
         tooLarge},
        {"a cent past the amount field", with({{"goods_amount", "10000000000.00"}, {"discount", "1500000000.00"},
                                               {"order_amount", "8500000000.00"}, {"pay_amount", "8500000000.00"},
                                               {"dod", "867000000"}}),
         tooLarge},
        {"the largest bill the field holds", with({{"goods_amount", "9999999999.99"}, {"discount", "1500000000.00"},
                                                   {"order_amount", "8499999999.99"}, {"pay_amount", "8499999999.99"},
                                                   {"dod", "866999999.998"}}),
         nullptr},
        // The app cuts the reward to thousandths; a client that rounds is one off.
        {"DOD a thousandth over, with the terms written otherwise",
         with({{"dod", "0.763"}, {"brokerage_value", "0.120"}, {"order_from", "1"}}), nullptr},
        {"no brokerage sent", with({{"brokerage_value", ""}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before each post so a refused case can be shown to have stored nothing.
        const int before = int(server.demo().table("orders").size());
        const QJsonObject reply = post(c.form);
        if (c.msg) {
            EXPECT_EQ(reply.value("status").toInt(), 0);
            EXPECT_EQ(reply.value("msg").toString(), QString::fromUtf8(c.msg));
            EXPECT_EQ(server.demo().table("orders").size(), before);
            continue;
        }
        ASSERT_EQ(reply.value("status").toInt(), 1) << reply.value("msg").toString().toStdString();
        // Kept with the shop's own figures, whatever was sent besides.
        const QJsonObject data = reply.value("data").toObject();
        // Only the largest-bill case has a different expected DOD; every other accepted case
        // expects 0.762.
        const bool largest = data.value("goods_amount").toString() == "9999999999.99";
        EXPECT_EQ(data.value("dod").toString(), largest ? "866999999.998" : "0.762");
        EXPECT_EQ(data.value("brokerage_value").toString(), "0.12");
        EXPECT_EQ(data.value("order_from").toString(), "5");
        // The subtime is stored as sent, while DOD, brokerage and order_from are replaced by the
        // shop's own values.
        EXPECT_EQ(data.value("subtime").toString(), "1700000000000");
        const qint64 added = data.value("add_time").toString().toLongLong();
        // add_time is compared in seconds, allowing five seconds for the request round trip.
        EXPECT_LE(std::abs(added - QDateTime::currentSecsSinceEpoch()), 5);
        EXPECT_EQ(data.value("remaining_time").toInt(), demoorders::kPaymentWindow);
    }
}
