// The payment dispatcher: each route's result table, tips and their order,
// kept result steps, and the requests it sends over loopback.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/pay/PayHelper.h"
#include "core/shell/Brand.h"
#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/UserDefaults.h"
#include "platform/services/ApplicationURL.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"
#include "platform/services/ServiceLog.h"
#include "platform/services/WalletPayService.h"
#include "platform/ui/NavigationController.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPushButton>
#include <climits>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Which callback ran, with what, and what was showing when it ran.
struct Outcome {
    // Set by record() to "success", "fail" or "cancel". It stays empty until a callback runs, and
    // the demo-shop cases poll for exactly that with waitUntil.
    QString callback;
    // INT_MIN means no callback has run yet. That keeps a real code of 0 apart from "never
    // called", since 0 is a bank-card failure and a messaging success.
    int code = INT_MIN;
    // All three callbacks made by record() for one payment share this Outcome, so this counts
    // every run of any of them. A case can prove its result step ran once and did not run again on
    // a repeated answer.
    int calls = 0;
    // Copied when the callback runs. It shows the order of events: the bank-card route puts up the
    // plug-in's message before calling back, while the wallet and messaging routes call back with
    // no tip showing and tip afterwards.
    QStringList tipsAtCallback;
    // A snapshot of the shared bar appearance at callback time, compared by expectLookRestored().
    NavigationBar::Appearance lookAtCallback;
};

// Gives each test a shown key window, a loopback ShopServer and the app's registered defaults.
// Request hooks on the three payment services collect each request into the lists at the end of
// the fixture.
class PayHelperTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Registered before any AppSettings::value call in this setup or in the tests reads them.
        AppSettings::registerDefaults();
        window = testsupport::showKeyWindow();
        ASSERT_TRUE(testsupport::startShopServer(server, false));
        MessagingPayService::instance().registerApp(AppSettings::value(AppSettings::MessagingAppId),
                                                    QStringLiteral("禾悦坊"));
        // These hooks capture this, so TearDown clears them before the fixture is destroyed.
        BankCardPayPlugin::instance().setRequestHook([this](const BankCardPayRequest& r) { bankRequests << r; });
        WalletPayService::instance().setRequestHook(
            [this](const WalletPayService::PayRequest& r) { walletRequests << r.orderString + " | " + r.fromScheme; });
        MessagingPayService::instance().setRequestHook(
            [this](const MessagingPayRequest& r) { messagingRequests << r; });
        // Emptied so a test can demand a log with no entries, as UnknownPayTypeDoesNothing does.
        ServiceLog::clear();
    }

    void TearDown() override
    {
        // A case may have put in a plug-in of its own, gone by now.
        BankCardPayPlugin::setInstance(nullptr);
        // Hooks are cleared before the services abandon their pending requests, so nothing calls
        // into this fixture while it is being torn down.
        BankCardPayPlugin::instance().setRequestHook(nullptr);
        WalletPayService::instance().setRequestHook(nullptr);
        MessagingPayService::instance().setRequestHook(nullptr);
        BankCardPayPlugin::instance().abandon();
        // A later test gets no provider unless it sets one, as the demo-shop tests do.
        BankCardPayPlugin::instance().setProviderUrl(QUrl());
        WalletPayService::instance().abandon();
        MessagingPayService::instance().abandon();
        // The kept steps point into this test.
        PayHelper::getInstance().setHrPayRequestBlock(nullptr);
        PayHelper::getInstance().setWxPayRequestBlock(nullptr);
        ApplicationURL::setOpenHandler(nullptr);
        // Only MessagingResultTravelsThroughTheUrlEntry creates a delegate; reset() is a no-op
        // otherwise.
        delegate.reset();
        // The defaults go back so the colours set by pay() or by the dispatcher do not carry into
        // the next test.
        NavigationBar::appearance() = NavigationBar::Appearance{};
        AppTest::TearDown();
    }

    // The returned callback keeps a reference to outcome, so the Outcome must outlive the payment.
    // Each test declares it in the scope that also waits for the answer.
    PayResultBlock record(Outcome& outcome, const QString& which)
    {
        return [&outcome, which](int code) {
            outcome.callback = which;
            outcome.code = code;
            ++outcome.calls;
            outcome.tipsAtCallback = Helper::visibleTips();
            outcome.lookAtCallback = NavigationBar::appearance();
        };
    }

    // The three colours set here all differ from those expectLookRestored expects. A passing check
    // therefore proves the dispatcher set its own look before calling back.
    void pay(const PayOrderParameter& order, int type, Outcome& outcome)
    {
        // Something else changed the bars in between.
        NavigationBar::appearance().barTintColor = Qt::black;
        NavigationBar::appearance().tintColor = Qt::green;
        NavigationBar::appearance().titleTextColor = Qt::white;
        PayHelper::getInstance().invokeToPayWithOrderDic(order, type, record(outcome, "success"),
                                                         record(outcome, "fail"), record(outcome, "cancel"));
    }

    void expectLookRestored(const Outcome& outcome)
    {
        // The expected look is a white bar, a (246, 65, 64) tint and a black title.
        EXPECT_EQ(outcome.lookAtCallback.barTintColor, QColor(Qt::white));
        EXPECT_EQ(outcome.lookAtCallback.tintColor, QColor(246, 65, 64));
        EXPECT_EQ(outcome.lookAtCallback.titleTextColor, QColor(Qt::black));
    }

    // Lets the tips of the case before go.
    void clearTips()
    {
        // Advances the test clock and then delivers deferred deletes. Tip widgets removed by the
        // clock are then really gone before Helper::visibleTips() is read.
        clock().advance(3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The keys the bank-card route reads. The presenter travels as a QVariant and comes back in
    // the plug-in request as r.presenter.
    PayOrderParameter bankOrder(const QString& orderSn, QObject* presenter)
    {
        return {{"store_name", QStringLiteral("禾悦茶餐厅")}, {"order_sn", orderSn}, {"pay_amount", "88.50"},
                {"userId", "HR77"}, {"date", "20240105093000"}, {"controller", QVariant::fromValue(presenter)}};
    }

    // Static because it needs no fixture state. These are the keys the wallet and messaging routes
    // send to the shop as orderId, price, name and des.
    static PayOrderParameter remoteOrder(const QString& orderSn, const QString& price)
    {
        return {{"orderId", orderSn}, {"price", price}, {"name", QStringLiteral("禾悦茶餐厅")},
                {"des", QStringLiteral("禾悦茶餐厅")}};
    }

    // Set by showKeyWindow(). It is the presenter for bank-card orders and the window whose
    // PaySheets the demo-shop tests look for.
    QWidget* window = nullptr;
    ShopServer server;
    std::unique_ptr<AppDelegate> delegate;
    QList<BankCardPayRequest> bankRequests;
    // Each entry joins the order string and the return scheme with " | ", so a single comparison
    // checks both.
    QStringList walletRequests;
    QList<MessagingPayRequest> messagingRequests;
};

TEST_F(PayHelperTest, BankCardCodesPickTheCallbackAfterTheMessageTip)
{
    struct Case {
        QString code;
        QString message;
        QString callback;
        int value;
    };
    // The code picks the callback: "1" is success, "2" is cancel and any other code is fail. The
    // int passed on is the code's value, so "10" reaches fail as 10.
    const QList<Case> cases = {
        {"1", QStringLiteral("支付成功"), "success", 1},
        {"2", QStringLiteral("用户取消支付"), "cancel", 2},
        {"10", QStringLiteral("余额不足"), "fail", 10},
        {"0", QStringLiteral("交易异常"), "fail", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        clearTips();
        bankRequests.clear();
        Outcome outcome;
        // The bank-card route needs no server. Its plug-in request is already recorded when pay()
        // returns, as the ASSERT on the next line checks.
        pay(bankOrder("SN1", window), PayTypeBankCard, outcome);
        ASSERT_EQ(bankRequests.size(), 1);
        EXPECT_EQ(outcome.calls, 0);
        ASSERT_TRUE(BankCardPayPlugin::instance().respond(c.code, c.message));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.callback, c.callback);
        EXPECT_EQ(outcome.code, c.value);
        // The message is already showing when the callback runs, so the tip comes first on this
        // route.
        EXPECT_EQ(outcome.tipsAtCallback, QStringList{c.message});
        expectLookRestored(outcome);
    }

    // What the plug-in was started with.
    const BankCardPayRequest& r = bankRequests.first();
    EXPECT_EQ(r.merchantId, AppSettings::value(AppSettings::BankCardMerchantId));
    EXPECT_EQ(r.merchantName, AppSettings::value(AppSettings::BankCardMerchantName));
    EXPECT_EQ(r.signKey, AppSettings::value(AppSettings::BankCardSigningKey));
    EXPECT_FALSE(r.merchantId.isEmpty());
    EXPECT_EQ(r.userId, "HR77");
    EXPECT_EQ(r.orderNo, "SN1");
    EXPECT_EQ(r.productName, QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(r.orderAmount, "88.50");
    EXPECT_EQ(r.orderDate, "20240105093000");
    EXPECT_EQ(r.notifyUrl, server.baseUrl() + "plugins/appapi/pay_huarong/notify_url.php");
    EXPECT_EQ(r.reserved, "&environmentId=2");
    EXPECT_EQ(r.presenter.data(), window);
    EXPECT_EQ(r.delegate, &PayHelper::getInstance());
    // An answer is the app's alone: the app sends no notice to the shop.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.requestCount("/plugins/appapi/pay_huarong/notify_url.php"), 0);
}

TEST_F(PayHelperTest, ABankCardStepRunsOnceForTheLatestPayment)
{
    Outcome first;
    Outcome second;
    pay(bankOrder("A", window), PayTypeBankCard, first);
    // Two payments are started before any answer comes back.
    pay(bankOrder("B", window), PayTypeBankCard, second);
    ASSERT_EQ(bankRequests.size(), 2);

    // The plug-in's answer carries no order: the one waiting step takes it...
    ASSERT_TRUE(BankCardPayPlugin::instance().respond("2", QStringLiteral("用户取消支付")));
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.callback, "cancel");
    // ... and a late or repeated answer finds none: no second success page.
    clearTips();
    // The recorded delegate is called directly, standing for an answer that arrives late. Its step
    // was already used, so nothing runs and no tip appears.
    bankRequests[0].delegate->onPayResult("1", QStringLiteral("支付成功"));
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(Helper::visibleTips().isEmpty());
}

TEST_F(PayHelperTest, UnknownPayTypeDoesNothing)
{
    // Both remote routes are scripted to succeed, so a route started by mistake would show up as a
    // request or a callback.
    server.script("order/pay", Reply::json(QJsonObject{{"status", 1}, {"data", "x"}}));
    server.script("wxpay", Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{}}}));
    for (int type : {0, 4, -1}) {
        Outcome outcome;
        // The order carries both the bank-card keys and the remote keys, so no route would be
        // stopped by a missing field.
        PayOrderParameter order = bankOrder("SN", window);
        order.insert(remoteOrder("SN", "1.00"));
        pay(order, type, outcome);
        // Gives any queued work a chance to run before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.calls, 0) << type;
    }
    // Give a stray request time to arrive.
    waitUntil([] { return false; }, 200);
    // Without a path, requestCount() counts every request the server received.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(bankRequests.isEmpty());
    EXPECT_TRUE(walletRequests.isEmpty());
    EXPECT_TRUE(messagingRequests.isEmpty());
    EXPECT_TRUE(ServiceLog::entries().isEmpty());
    EXPECT_TRUE(Helper::visibleTips().isEmpty());
}

TEST_F(PayHelperTest, WalletResultKeysAndTexts)
{
    struct Case {
        const char* name;
        QVariantMap result;
        QList<int> steps;
        QStringList tips;
    };
    // "resultStatus" and "ResultStatus" are both read, as text or as a number. In these cases 9000
    // and 7000 raise no tip, while 8000, 4000, 6001 and 6002 each show their own text.
    const QList<Case> cases = {
        {"paid", {{"resultStatus", "9000"}, {"memo", ""}}, {9000}, {}},
        {"processing", {{"resultStatus", "8000"}}, {8000}, {QStringLiteral("正在处理中")}},
        {"failed, as a number", {{"resultStatus", 4000}}, {4000}, {QStringLiteral("订单支付失败")}},
        {"capital key", {{"ResultStatus", "6001"}}, {6001}, {QStringLiteral("您取消了支付订单")}},
        {"network", {{"resultStatus", "6002"}}, {6002}, {QStringLiteral("网络连接出错")}},
        {"other code", {{"resultStatus", "7000"}}, {7000}, {}},
        // The older form with the answer inside the key: only the part
        // before "result" counts, and the last code found names the tip.
        {"key form, paid", {{"ResultStatus={9000};memo={};result={6001}", ""}}, {9000}, {QStringLiteral("支付成功")}},
        {"key form, cancelled", {{"ResultStatus={6001};memo={}", ""}}, {}, {QStringLiteral("您取消了支付订单")}},
        {"key form, last found wins", {{"ResultStatus={9000 6002}", ""}}, {9000}, {QStringLiteral("网络连接出错")}},
        {"key form, up to a second marker", {{"x ResultStatus={8000} ResultStatus={4000}", ""}}, {}, {QStringLiteral("正在处理中")}},
        {"other keys", {{"memo", "9000"}, {"result", "6001"}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTips();
        QList<int> steps;
        QStringList tipsAtStep;
        PayHelper::handleWalletResult(c.result, [&](int code) {
            steps << code;
            tipsAtStep = Helper::visibleTips();
        });
        EXPECT_EQ(steps, c.steps);
        // The step always runs before any tip appears.
        EXPECT_TRUE(tipsAtStep.isEmpty());
        EXPECT_EQ(Helper::visibleTips(), c.tips);
    }
}

TEST_F(PayHelperTest, WalletRouteSignsAtTheServerThenPays)
{
    // The quote entity goes first, so "&amp;quot;" stays the text "&quot;".
    server.script("order/pay", Reply::json(QJsonObject{
                                   {"status", 1},
                                   {"data", "partner=&quot;2088&quot;&amp;subject=&quot;A&amp;B&quot;&amp;body=&amp;quot;"}}));
    struct Case {
        PayChoice choice;
        QString callback;
        int code;
        QStringList tipsAfter;
    };
    const QList<Case> cases = {
        {PayChoice::Pay, "success", 9000, {}},
        {PayChoice::Cancel, "cancel", 6001, {QStringLiteral("您取消了支付订单")}},
        {PayChoice::Fail, "fail", 4000, {QStringLiteral("订单支付失败")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback.toStdString());
        clearTips();
        walletRequests.clear();
        Outcome outcome;
        pay(remoteOrder("SN9", "12.00"), PayTypeWallet, outcome);
        // Signing is a round trip to the server, so the wallet request arrives only later.
        ASSERT_TRUE(waitUntil([&] { return !walletRequests.isEmpty(); }));
        EXPECT_EQ(walletRequests.first(),
                  "partner=\"2088\"&subject=\"A&B\"&body=&quot; | " + AppSettings::value(AppSettings::WalletReturnScheme));
        // The choices map to results: Pay gives success with 9000, Cancel gives cancel with 6001,
        // and Fail gives fail with 4000.
        ASSERT_TRUE(WalletPayService::instance().choose(c.choice));
        EXPECT_EQ(outcome.callback, c.callback);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_TRUE(outcome.tipsAtCallback.isEmpty()); // the callback comes first
        EXPECT_EQ(Helper::visibleTips(), c.tipsAfter);
        expectLookRestored(outcome);
    }
    // This request comes from the last pass of the loop. The wallet route sends a GET with query
    // parameters and a token, while the messaging route below sends a POST form.
    const auto sent = server.lastRequest("order/pay");
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.param("orderId"), "SN9");
    EXPECT_EQ(sent.param("price"), "12.00");
    EXPECT_EQ(sent.param("name"), QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(sent.param("des"), QStringLiteral("禾悦茶餐厅"));
    EXPECT_TRUE(sent.hasParam("token"));

    // A refused signing: its message, no payment, no callback.
    clearTips();
    walletRequests.clear();
    // A status of 0 shows the server's msg as a tip and never starts the wallet.
    server.script("order/pay", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("订单已支付")}}));
    Outcome refused;
    pay(remoteOrder("SN9", "12.00"), PayTypeWallet, refused);
    ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips().isEmpty(); }));
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("订单已支付")});
    EXPECT_TRUE(walletRequests.isEmpty());
    EXPECT_EQ(refused.calls, 0);
}

// The messaging application answers by opening the app's URL; the answer
// reaches the dispatcher through the application delegate.
TEST_F(PayHelperTest, MessagingResultTravelsThroughTheUrlEntry)
{
    UserDefaults::standard().setObject("firstLaunch", true);
    // The launched shell's home page loads from the demo shop meanwhile.
    server.setDemoFallback(true);
    delegate = std::make_unique<AppDelegate>();
    ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions());
    // The launched delegate passes messaging answers to the PayHelper singleton.
    EXPECT_EQ(delegate->messagingPayDelegate(), &PayHelper::getInstance());
    // "package1" is read into r.package. The timestamp 4000000000 is above the signed 32-bit
    // maximum of 2147483647, and it is expected back as the unsigned 4000000000u.
    server.script("wxpay", Reply::json(QJsonObject{{"status", 1},
                                                   {"data", QJsonObject{{"partnerid", "1900000000"},
                                                                        {"prepayid", "wx0001"},
                                                                        {"package1", "Sign=WXPay"},
                                                                        {"noncestr", "n0nce"},
                                                                        {"timestamp", "4000000000"},
                                                                        {"sign", "S1GN"}}}}));
    struct Case {
        int code;
        QString callback;
        QStringList tipsAfter;
    };
    // The raw code reaches the callback: 0 gives success, -2 gives cancel, and -1, -5 and 1 give
    // fail. Only 1 shows no tip.
    const QList<Case> cases = {
        {0, "success", {QStringLiteral("支付成功")}},
        {-2, "cancel", {QStringLiteral("您取消了微信支付")}},
        {-1, "fail", {QStringLiteral("微信支付错误")}},
        {-5, "fail", {QStringLiteral("微信支付不支持")}},
        {1, "fail", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        clearTips();
        messagingRequests.clear();
        ServiceLog::clear();
        Outcome outcome;
        pay(remoteOrder("SN5", "30.00"), PayTypeMessaging, outcome);
        ASSERT_TRUE(waitUntil([&] { return !messagingRequests.isEmpty(); }));
        // The answer comes back as the app's response URL.
        ASSERT_TRUE(MessagingPayService::instance().respond(c.code));
        EXPECT_EQ(outcome.callback, c.callback);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_TRUE(outcome.tipsAtCallback.isEmpty());
        EXPECT_EQ(Helper::visibleTips(), c.tipsAfter);
        expectLookRestored(outcome);
        // The log shows the answer went in through the messaging service's handleOpenURL.
        EXPECT_TRUE(ServiceLog::entries().contains(
            "messaging.handleOpenURL " + MessagingPayService::instance().responseUrl(c.code).toString()));
        // The same hand-back URL again runs nothing and says nothing.
        clearTips();
        // The same URL opened a second time finds no waiting step, so calls stays at 1.
        ApplicationURL::open(MessagingPayService::instance().responseUrl(c.code));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(Helper::visibleTips().isEmpty());
    }

    // Again this is the last case's request, since the list is cleared in each pass.
    const MessagingPayRequest& r = messagingRequests.first();
    EXPECT_EQ(r.partnerId, "1900000000");
    EXPECT_EQ(r.prepayId, "wx0001");
    EXPECT_EQ(r.package, "Sign=WXPay");
    EXPECT_EQ(r.nonceStr, "n0nce");
    EXPECT_EQ(r.timeStamp, 4000000000u);
    EXPECT_EQ(r.sign, "S1GN");
    const auto sent = server.lastRequest("wxpay");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.form.value("orderId"), "SN5");
    EXPECT_EQ(sent.form.value("price"), "30.00");
    EXPECT_EQ(sent.form.value("des"), QStringLiteral("禾悦茶餐厅"));

    // A refused request: its message only.
    clearTips();
    messagingRequests.clear();
    server.script("wxpay", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("订单不存在")}}));
    Outcome refused;
    pay(remoteOrder("SN5", "30.00"), PayTypeMessaging, refused);
    ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips().isEmpty(); }));
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("订单不存在")});
    EXPECT_TRUE(messagingRequests.isEmpty());
    EXPECT_EQ(refused.calls, 0);

    // Accepted, but nothing to pay with: a tip, and no pay request.
    for (const QJsonValue& data : {QJsonValue("wx0001"), QJsonValue(QJsonArray{}), QJsonValue()}) {
        clearTips();
        server.script("wxpay", Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}}));
        Outcome odd;
        pay(remoteOrder("SN5", "30.00"), PayTypeMessaging, odd);
        ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips().isEmpty(); }));
        EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("获取支付信息失败,请稍后再试")});
        EXPECT_TRUE(messagingRequests.isEmpty());
        EXPECT_EQ(odd.calls, 0);
    }
}

// With the demo shop: the sheets a person sees, the provider's notice that
// marks the order paid, and the server's checks on what is paid.
TEST_F(PayHelperTest, PaySheetsAgainstTheDemoShop)
{
    // The hooks come off here, and the test drives the services through the sheets they show.
    BankCardPayPlugin::instance().setRequestHook(nullptr);
    WalletPayService::instance().setRequestHook(nullptr);
    ASSERT_TRUE(server.setDemoFallback(true));
    auto& shop = server.demo();
    shop.setConsole([](const QString&) {});
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    shop.setTable("orders", QJsonArray{
                                QJsonObject{{"order_id", "901"}, {"order_sn", "D1"}, {"user_id", "1"},
                                            {"pay_amount", "88.00"}, {"add_time", now}, {"status", 11}},
                                QJsonObject{{"order_id", "902"}, {"order_sn", "D2"}, {"user_id", "1"},
                                            {"pay_amount", "20.00"}, {"add_time", now}, {"status", 11}},
                            });
    // The token is for user 1, the owner of both orders.
    UserEntityPart::getInstance().setUserIdentity(shop.issueToken("1"));
    // An order counts as paid at status 20; both orders start at 11.
    const auto paid = [&](const QString& sn) { return shop.findRow("orders", "order_sn", sn)->value("status").toInt() == 20; };

    // Bank card, cancelled on the sheet: nothing told to the shop.
    Outcome cancelled;
    pay(bankOrder("D1", window), PayTypeBankCard, cancelled);
    ASSERT_EQ(PaySheet::visibleSheets(window).size(), 1);
    PaySheet* sheet = PaySheet::visibleSheets(window).first();
    EXPECT_EQ(sheet->payee(), AppSettings::value(AppSettings::BankCardMerchantName));
    // The sheet shows the order's "88.50" even though the shop row says 88.00. Cancelling sends
    // nothing to the provider, so the mismatch does no harm here.
    EXPECT_EQ(sheet->amount(), "88.50");
    sheet->buttonFor(PayChoice::Cancel)->click();
    EXPECT_EQ(cancelled.callback, "cancel");
    EXPECT_TRUE(PaySheet::visibleSheets(window).isEmpty());

    // Paid on the sheet with the right amount: the provider takes it and the
    // order is paid when the app hears so.
    BankCardPayPlugin::instance().setProviderUrl(QUrl(server.baseUrl() + "payprovider/bankcard/"));
    PayOrderParameter order = bankOrder("D1", window);
    // The amount is brought in line with the shop's row; a different amount is refused, as the
    // "another amount" case in the next test shows.
    order["pay_amount"] = "88.00";
    Outcome outcome;
    bool paidAtSuccess = false;
    // The success callback reads the order status at the moment it runs. This proves D1 is already
    // paid at the shop when the app is told of success.
    PayHelper::getInstance().invokeToPayWithOrderDic(
        order, PayTypeBankCard, [&](int code) { outcome.callback = "success"; outcome.code = code; paidAtSuccess = paid("D1"); },
        record(outcome, "fail"), record(outcome, "cancel"));
    ASSERT_EQ(PaySheet::visibleSheets(window).size(), 1);
    PaySheet::visibleSheets(window).first()->buttonFor(PayChoice::Pay)->click();
    ASSERT_TRUE(waitUntil([&] { return !outcome.callback.isEmpty(); }));
    EXPECT_EQ(outcome.callback, "success");
    EXPECT_TRUE(paidAtSuccess);
    const auto asked = server.lastRequest("/payprovider/bankcard/pay");
    EXPECT_EQ(asked.form.value("order_sn"), "D1");
    EXPECT_EQ(asked.form.value("amount"), "88.00");
    EXPECT_FALSE(asked.form.value("sign").isEmpty());
    // The request is signed, but the signing key itself never appears in the body.
    EXPECT_FALSE(asked.body.contains(AppSettings::value(AppSettings::BankCardSigningKey).toUtf8()));
    EXPECT_EQ(server.requestCount("/plugins/appapi/pay_huarong/notify_url.php"), 0);
    // Paying D1 left the other order untouched.
    EXPECT_FALSE(paid("D2"));

    // The wallet: a paid order or a wrong amount is refused by the shop.
    clearTips();
    Outcome refused;
    pay(remoteOrder("D1", "88.00"), PayTypeWallet, refused);
    ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips().isEmpty(); }));
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("订单已支付")});
    clearTips();
    // The shop refuses a price of 2.00 against D2's amount of 20.00.
    pay(remoteOrder("D2", "2.00"), PayTypeWallet, refused);
    ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips().isEmpty(); }));
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("支付金额有误")});
    EXPECT_EQ(refused.calls, 0);

    // The wallet's sheet shows the order the shop signed.
    Outcome wallet;
    pay(remoteOrder("D2", "20.00"), PayTypeWallet, wallet);
    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }));
    sheet = PaySheet::visibleSheets(window).first();
    EXPECT_EQ(sheet->payee(), QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(sheet->amount(), "20.00");
    sheet->buttonFor(PayChoice::Pay)->click();
    EXPECT_EQ(wallet.callback, "success");
    EXPECT_EQ(wallet.code, 9000);
}

// What the card provider answers the sheet. It takes money only for an open
// order of the amount the shop asks; a payment it took is paid at the shop
// when the app hears of it, and one it cannot be asked about is a failure
// that nothing later turns into a payment.
TEST_F(PayHelperTest, ABankCardPaymentIsTheProvidersWord)
{
    BankCardPayPlugin::instance().setRequestHook(nullptr);
    ASSERT_TRUE(server.setDemoFallback(true));
    auto& shop = server.demo();
    shop.setConsole([](const QString&) {});
    BankCardPayPlugin::instance().setProviderUrl(QUrl(server.baseUrl() + "payprovider/bankcard/"));
    const quint16 port = server.port();
    const auto status = [&](const QString& sn) { return shop.findRow("orders", "order_sn", sn)->value("status").toInt(); };
    struct Case {
        const char* name;
        int status;        // of the order before it is paid
        QString amount;    // what the sheet shows and the plug-in sends
        QString orderSn;   // what the plug-in names
        bool shopDown;     // the provider cannot be reached
        QString callback;
        QString tip;
    };
    // "by the order's id" names 951, the order_id, instead of the order_sn, and the provider
    // answers that the order does not exist.
    const Case cases[] = {
        {"paid", 11, "88.00", "P1", false, "success", QStringLiteral("支付成功")},
        {"provider unreachable", 11, "88.00", "P1", true, "fail", QStringLiteral("支付失败")},
        {"already paid", 20, "88.00", "P1", false, "fail", QStringLiteral("订单已支付")},
        {"cancelled", 0, "88.00", "P1", false, "fail", QStringLiteral("订单已取消")},
        {"another amount", 11, "8.80", "P1", false, "fail", QStringLiteral("支付金额有误")},
        {"by the order's id", 11, "88.00", "951", false, "fail", QStringLiteral("订单不存在")},
        {"unknown order", 11, "88.00", "P404", false, "fail", QStringLiteral("订单不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTips();
        // The orders table is rebuilt for each case, so the earlier state of P1 does not carry
        // over.
        shop.setTable("orders", QJsonArray{QJsonObject{
                                    {"order_id", "951"}, {"order_sn", "P1"}, {"user_id", "1"}, {"pay_amount", "88.00"},
                                    {"add_time", QString::number(QDateTime::currentSecsSinceEpoch())},
                                    {"status", c.status}}});
        // The server is stopped before the sheet is paid, so the provider cannot be reached.
        if (c.shopDown)
            server.stop();
        PayOrderParameter order = bankOrder(c.orderSn, window);
        order["pay_amount"] = c.amount;
        Outcome outcome;
        int statusAtCallback = -1;
        // Both callbacks read P1's status at call time, so statusAtCallback shows what the shop
        // held when the app heard the result.
        PayHelper::getInstance().invokeToPayWithOrderDic(
            order, PayTypeBankCard,
            [&](int code) { outcome.callback = "success"; outcome.code = code; statusAtCallback = status("P1"); },
            [&](int code) { outcome.callback = "fail"; outcome.code = code; statusAtCallback = status("P1"); },
            record(outcome, "cancel"));
        ASSERT_EQ(PaySheet::visibleSheets(window).size(), 1);
        PaySheet::visibleSheets(window).first()->buttonFor(PayChoice::Pay)->click();
        ASSERT_TRUE(waitUntil([&] { return !outcome.callback.isEmpty(); }));
        EXPECT_EQ(outcome.callback, c.callback);
        EXPECT_EQ(Helper::visibleTips(), QStringList{c.tip});
        EXPECT_EQ(statusAtCallback, c.callback == "success" ? 20 : c.status);
        if (c.shopDown) {
            // The server restarts on the same port and the clock moves on by 3600. The status
            // check below proves that nothing later turns the failure into a payment.
            ASSERT_TRUE(server.start(port));
            clock().advance(3600);
            waitUntil([] { return false; }, 100);
        }
        EXPECT_EQ(status("P1"), c.callback == "success" ? 20 : c.status);
        // A trade is recorded only with the payment it made.
        const QJsonArray trades = shop.table("bankcard_trades");
        EXPECT_EQ(trades.size(), c.callback == "success" ? 1 : 0);
        // Emptied so the next case counts only its own trades.
        shop.setTable("bankcard_trades", {});
    }
}

} // namespace
