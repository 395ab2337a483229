// Paying an order: the three requests at set-up, the countdown, the store
// gate, the route choice and the success page.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/pay/PayMoneyCell.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/PayTableViewCell.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/ApplicationURL.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Paths of the three requests the pay screen sends when it opens; SetUp scripts a reply for each,
// and open() waits for three finished replies before returning.
const QString kDOD = "member/getDODPrice";
const QString kRoutes = "order/get_store_payment";
const QString kStatus = "store/check_store_status";

// Wraps data in the success envelope (status 1). Failing replies are built by hand with status 0,
// so a test can show how the screen reacts to each.
Reply ok(const QJsonValue& data) { return Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}}); }

// An order as the confirmation screen hands it on.
QVariantMap submittedOrder()
{
    // remaining_time is in seconds, so 1800 is the thirty minutes the countdown test expects
    // first. store_id 51 is also the store that the demo fallback knows. store_name and
    // seller_name carry the same text, so either key gives the same shop name.
    return {{"order_id", "301"},      {"order_sn", "2024010512"}, {"pay_amount", "12.50"},
            {"remaining_time", 1800}, {"store_id", "51"},         {"store_name", QStringLiteral("禾悦茶餐厅")},
            {"seller_name", QStringLiteral("禾悦茶餐厅")}, {"goodsMoney", "15.00"}, {"myDOD", "1.20"}};
}

// Each test gets a fresh window, a navigation stack rooted at a plain ViewController, a scripted
// server, and hooks that record payment requests instead of carrying them out. It also counts
// finished network replies, which lets open() know when the screen's requests are answered.
class PayMoneyTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppSettings::registerDefaults();
        window = new Window;
        window->makeKeyAndVisible();
        // With a plain root controller, leaving the whole payment flow shows up as a stack of size
        // one, which the bank-card test checks.
        nav = new BaseNavigationController(new ViewController);
        window->setRootViewController(nav);
        ASSERT_TRUE(testsupport::startShopServer(server, false));
        // By default the DOD terms carry percentage 10, and the store status is a success, so the
        // pay button starts enabled. Two route codes give rows 0 and 1: the route test shows row 0
        // is bank card (id 1) and row 1 is messaging (id 3).
        server.script(kDOD, ok(QJsonObject{{"consume_coupon", "0.1"}, {"brokerage_value", "5"}, {"percentage", "10"}}));
        server.script(kRoutes, ok(QJsonArray{QJsonObject{{"payment_code", "hrpay"}}, QJsonObject{{"payment_code", "wxpay"}}}));
        server.script(kStatus, ok(QJsonObject{{"store_id", "51"}}));
        // Registers the messaging app under the configured id, with "x" as the second argument,
        // before any payment is tried.
        MessagingPayService::instance().registerApp(AppSettings::value(AppSettings::MessagingAppId), "x");
        // Each hook appends the request it receives to a list. An empty list after surePay()
        // therefore means nothing was handed to that payment route.
        BankCardPayPlugin::instance().setRequestHook([this](const BankCardPayRequest& r) { bankRequests << r; });
        MessagingPayService::instance().setRequestHook([this](const MessagingPayRequest& r) { messagingRequests << r; });
        // As the app routes the messaging application's hand-back URL.
        ApplicationURL::setOpenHandler([](const QUrl& url) {
            // Passes the hand-back URL to the service with the pay helper as its handler, as the
            // app does, so the messaging test can finish a payment through this route.
            return MessagingPayService::instance().handleOpenURL(url, &PayHelper::getInstance());
        });
        // Replies are handled by the time the client reports them finished.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter, [this] { ++finished; });
    }

    void TearDown() override
    {
        // The plugin and service are singletons that outlive the fixture. Their hooks capture
        // this, so each hook is cleared, and setInstalled(true) undoes the route test's
        // setInstalled(false).
        BankCardPayPlugin::instance().setRequestHook(nullptr);
        BankCardPayPlugin::instance().abandon();
        MessagingPayService::instance().setRequestHook(nullptr);
        MessagingPayService::instance().abandon();
        MessagingPayService::instance().setInstalled(true);
        ApplicationURL::setOpenHandler(nullptr);
        AppTest::TearDown();
    }

    // Pushes the screen and waits until its three requests are answered.
    PayMoneyViewController* open(const QVariantMap& order, const QString& storeId = "51")
    {
        // finished counts up from the fixture's set-up and never resets, so the wait targets three
        // more replies than the snapshot: with before at 3 it waits for 6. Clearing requests first
        // makes lastRequest and requestCount describe only this screen.
        server.clearRequests();
        const int before = finished;
        auto* vc = new PayMoneyViewController;
        vc->setStoreId(storeId);
        vc->setOrderInfo(order);
        nav->pushViewController(vc, false);
        // EXPECT rather than ASSERT, so a timeout is reported and the controller is still returned
        // to the caller.
        EXPECT_TRUE(waitUntil([&] { return finished >= before + 3; }));
        return vc;
    }

    // Clicks at (10,10) inside the cell at section 0. The ASSERT returns only from this helper,
    // not from the calling test.
    void selectRow(PayMoneyViewController* vc, int row)
    {
        QWidget* cell = vc->tableView()->cellForRow({0, row});
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // The fixture only holds window and nav; it deletes neither.
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
    ShopServer server;
    // Payment requests captured by the hooks, in the order they were sent.
    QList<BankCardPayRequest> bankRequests;
    QList<MessagingPayRequest> messagingRequests;
    QObject counter;
    // Number of replies the shared network manager has finished since this fixture's SetUp.
    int finished = 0;
};

TEST_F(PayMoneyTest, RequestsGoSideBySideWithTheirStoreIds)
{
    struct Case {
        const char* name;
        QVariantMap order;
        QString storeId;
        QString dodStore, routesStore, statusStore;
    };
    // fromList has no store_id and seller 52. fromDetail adds store_id 99, which no case ever
    // expects in a request.
    QVariantMap fromList = submittedOrder();
    fromList.remove("store_id");
    fromList["seller_id"] = "52";
    QVariantMap fromDetail = fromList;
    fromDetail["store_id"] = "99";
    // The cases trace which id each request takes. With the id set to 53, DOD still sends the
    // seller's 52 while routes and status send 53. With no id set, routes sends an empty store_id
    // while the other two fall back to seller 52.
    const QList<Case> cases = {
        {"submission", submittedOrder(), "51", "51", "51", "51"},
        {"list, store id set", fromList, "52", "52", "52", "52"},
        {"no store id: the record's seller", fromDetail, "", "52", "", "52"},
        {"seller id before store id", fromDetail, "53", "52", "53", "53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hold every answer: all three are out before any comes back.
        server.script(kDOD, ok(QJsonObject{{"percentage", "10"}}).held());
        server.script(kRoutes, ok(QJsonArray{QJsonObject{{"payment_code", "hrpay"}}}).held());
        server.script(kStatus, ok(QJsonObject{}).held());
        server.clearRequests();
        auto* vc = new PayMoneyViewController;
        vc->setStoreId(c.storeId);
        vc->setOrderInfo(c.order);
        nav->pushViewController(vc, false);
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 3; }));
        EXPECT_TRUE(vc->isLoading());
        EXPECT_EQ(server.lastRequest(kDOD).param("store_id"), c.dodStore);
        EXPECT_EQ(server.lastRequest(kRoutes).param("store_id"), c.routesStore);
        EXPECT_EQ(server.lastRequest(kStatus).param("store_id"), c.statusStore);
        // Title and actual amount are read while all three replies are still held, so they come
        // from the order record (pay_amount) rather than from any reply.
        EXPECT_EQ(vc->title(), QStringLiteral("订单支付"));
        EXPECT_EQ(vc->actualMoneyLabel()->text(), "12.50");

        server.releaseAll();
        // The header exists only once the DOD terms are answered. The list size 1 matches the
        // single route scripted above, and percentage comes from the DOD reply merged into
        // orderInfo.
        ASSERT_TRUE(waitUntil([&] { return vc->headerView() && !vc->isLoading(); }));
        EXPECT_EQ(vc->paywayList().size(), 1);
        EXPECT_EQ(vc->orderInfo().value("percentage").toString(), "10");
        EXPECT_FALSE(vc->orderInfo().contains("consume_coupon")); // no empty values kept
        // Popped so the next case is pushed onto the root again.
        nav->popViewController(false);
    }
}

TEST_F(PayMoneyTest, HeaderNamesTheStoreAndHasNoneWithoutTheDODTerms)
{
    // Three name sources are set up: no store_name, a distinct seller_name, and a different name
    // nested under store_info. The header and the payment then turn out to use different ones.
    QVariantMap detail = submittedOrder();
    detail.remove("store_name");
    detail["seller_name"] = QStringLiteral("卖家名");
    detail["store_info"] = QVariantMap{{"store_name", QStringLiteral("详情名")}};
    auto* vc = open(detail);
    ASSERT_NE(vc->headerView(), nullptr);
    EXPECT_EQ(vc->headerView()->shopNameLaebl()->text(), QStringLiteral("卖家名"));
    EXPECT_EQ(vc->headerView()->orderNumLabel()->text(), "2024010512");
    EXPECT_EQ(vc->headerView()->moneyLabel()->text(), "12.50");
    // The payment takes the nested record's name.
    selectRow(vc, 0);
    vc->surePay();
    ASSERT_EQ(bankRequests.size(), 1);
    EXPECT_EQ(bankRequests[0].productName, QStringLiteral("详情名"));

    // A failed DOD reply (status 0) leaves no header at all. The store status reply is still a
    // success, so paying stays enabled.
    server.script(kDOD, Reply::json(QJsonObject{{"status", 0}, {"msg", "no"}}));
    auto* bare = open(submittedOrder());
    EXPECT_EQ(bare->headerView(), nullptr);
    EXPECT_TRUE(bare->surePayButton()->isEnabled());
}

TEST_F(PayMoneyTest, CountdownTicksOnTheClockAndEndsThePayButton)
{
    struct Case {
        const char* name;
        QVariant remaining; // invalid: no key
        QString first;
    };
    // Traces of the first label: 1800 gives whole minutes; a missing key shows the same thirty
    // minutes. 61.9 drops its fraction to 61, giving 1 minute 1 second. Text "60" is read as a
    // number and shown as a whole minute, while 1799 gives 29 minutes 59 seconds.
    const QList<Case> cases = {
        {"new order", 1800, QStringLiteral("30分钟")},
        {"missing", QVariant(), QStringLiteral("30分钟")},
        {"fraction", 61.9, QStringLiteral("1分1秒")},
        {"whole minute as text", "60", QStringLiteral("1分钟")},
        {"a second short", 1799, QStringLiteral("29分59秒")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap order = submittedOrder();
        if (c.remaining.isValid())
            order["remaining_time"] = c.remaining;
        else
            order.remove("remaining_time");
        auto* vc = open(order);
        ASSERT_NE(vc->headerView(), nullptr);
        EXPECT_EQ(vc->headerView()->timeLabel()->text(), c.first);
        EXPECT_TRUE(vc->headerView()->isCounting());
        EXPECT_TRUE(vc->surePayButton()->isEnabled());
        nav->popViewController(false);
    }

    QVariantMap threeSeconds = submittedOrder();
    threeSeconds["remaining_time"] = 3;
    // A row is selected first, so an empty bankRequests at the end comes from the timeout and not
    // from a missing route.
    auto* vc = open(threeSeconds);
    PayMoneyHeaderView* header = vc->headerView();
    ASSERT_NE(header, nullptr);
    selectRow(vc, 0);
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        // clock() is the test's clock; each advance of one second updates the label before it is
        // read. From 3 seconds the label shows 2 left, then 1, and the third advance times out.
        clock().advance(1.0);
        shown << header->timeLabel()->text();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0分2秒"), QStringLiteral("0分1秒")}));
    EXPECT_TRUE(vc->surePayButton()->isEnabled());
    clock().advance(1.0);
    EXPECT_TRUE(header->hasTimedOut());
    EXPECT_FALSE(header->isCounting());
    EXPECT_TRUE(header->timeLabel()->isHidden());
    EXPECT_TRUE(header->timeLabel()->text().isEmpty());
    EXPECT_TRUE(header->timeRightLabel()->isHidden());
    EXPECT_EQ(header->timeLeftLabel()->text(), QStringLiteral("订单支付超时，请重新下单"));
    EXPECT_FALSE(vc->surePayButton()->isEnabled());
    // Both the button click and a direct surePay() are tried, and neither sends a request once the
    // order has timed out.
    QTest::mouseClick(vc->surePayButton(), Qt::LeftButton);
    vc->surePay();
    EXPECT_TRUE(bankRequests.isEmpty());
}

TEST_F(PayMoneyTest, AnOrderWithNoTimeLeftCannotBePaid)
{
    // 0, text "0", 0.5 and -20 are all expired on opening; 0.5 counts as none left, in line with
    // the fraction being dropped. Expired paying is silent: no request and no tip.
    for (const QVariant& remaining : {QVariant(0), QVariant("0"), QVariant(0.5), QVariant(-20)}) {
        SCOPED_TRACE(remaining.toString().toStdString());
        QVariantMap order = submittedOrder();
        order["remaining_time"] = remaining;
        auto* vc = open(order);
        ASSERT_NE(vc->headerView(), nullptr);
        EXPECT_TRUE(vc->isOrderExpired());
        EXPECT_FALSE(vc->headerView()->isCounting());
        EXPECT_EQ(vc->headerView()->timeLeftLabel()->text(), QStringLiteral("订单支付超时，请重新下单"));
        EXPECT_FALSE(vc->surePayButton()->isEnabled());
        selectRow(vc, 0);
        vc->surePay();
        EXPECT_TRUE(bankRequests.isEmpty());
        EXPECT_TRUE(Helper::visibleTips().isEmpty());
        nav->popViewController(false);
    }
    // Without the DOD terms there is no header, and still no paying.
    server.script(kDOD, Reply::json(QJsonObject{{"status", 0}}));
    QVariantMap order = submittedOrder();
    order["remaining_time"] = 5;
    auto* vc = open(order);
    EXPECT_EQ(vc->headerView(), nullptr);
    clock().advance(5);
    EXPECT_FALSE(vc->surePayButton()->isEnabled());
}

TEST_F(PayMoneyTest, StoreStatusGatesThePayButton)
{
    struct Case {
        const char* name;
        Reply reply;
        bool enabled;
        QString title;
    };
    // A closed store disables the button and puts the reply's msg on it as the title. Status "1"
    // as text counts as open, and a reply that never arrives leaves the button enabled with its
    // usual title.
    const QList<Case> cases = {
        {"open", ok(QJsonObject{}), true, QStringLiteral("确认支付")},
        {"closed", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("商家已失效")}, {"data", QJsonArray{}}}),
         false, QStringLiteral("商家已失效")},
        {"status as text", Reply::json(QJsonObject{{"status", "1"}}), true, QStringLiteral("确认支付")},
        {"no answer", Reply::closed(), true, QStringLiteral("确认支付")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(kStatus, c.reply);
        auto* vc = open(submittedOrder());
        EXPECT_EQ(vc->surePayButton()->isEnabled(), c.enabled);
        EXPECT_EQ(vc->surePayButton()->text(), c.title);
        // A row is chosen before paying, so the empty list shows the store gate blocked the
        // payment.
        if (!c.enabled) {
            selectRow(vc, 0);
            vc->surePay();
            EXPECT_TRUE(bankRequests.isEmpty());
        }
        nav->popViewController(false);
    }
}

TEST_F(PayMoneyTest, ChoosingARouteBeforePaying)
{
    auto* vc = open(submittedOrder());
    auto selected = [&](int row) {
        auto* cell = static_cast<PayMoneyCell*>(vc->tableView()->cellForRow({0, row}));
        return cell->selectedImageView()->isHighlighted();
    };
    // Rows are read straight from the table; the static_cast relies on both rows being
    // PayMoneyCell.
    auto* bank = static_cast<PayMoneyCell*>(vc->tableView()->cellForRow({0, 0}));
    auto* messaging = static_cast<PayMoneyCell*>(vc->tableView()->cellForRow({0, 1}));
    EXPECT_EQ(bank->payWayNameLabel()->text(), QStringLiteral("银行卡支付"));
    EXPECT_EQ(bank->instructionLabel()->text(), QStringLiteral("绑定银行卡快捷付款"));
    EXPECT_EQ(messaging->payWayNameLabel()->text(), QStringLiteral("微信支付"));
    EXPECT_EQ(messaging->instructionLabel()->text(), QStringLiteral("使用微信手机实付"));
    EXPECT_FALSE(bank->payWayIcon()->image().isNull());
    EXPECT_FALSE(messaging->payWayIcon()->image().isNull());

    // Nothing chosen: a tip, nothing sent.
    QTest::mouseClick(vc->surePayButton(), Qt::LeftButton);
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("请选择支付方式")});
    EXPECT_TRUE(bankRequests.isEmpty());
    clock().advance(2); // the tip takes the touches while it shows

    selectRow(vc, 1);
    // Selection is exclusive: choosing row 1 sets id 3 and clears row 0's highlight, and choosing
    // row 0 later reverses both.
    EXPECT_EQ(vc->currentPayWayId(), 3);
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(0));
    // The messaging application missing: the alert, nothing sent.
    MessagingPayService::instance().setInstalled(false);
    // Requests are cleared just before paying, so requestCount() afterwards counts only what this
    // attempt sent.
    server.clearRequests();
    vc->surePay();
    const auto alerts = AlertView::visibleAlerts(window);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("提示"));
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("没有安装微信,不能使用微信支付."));
    EXPECT_EQ(alerts[0]->buttonTitles(), QStringList{QStringLiteral("确定")});
    alerts[0]->tapButton(QStringLiteral("确定"));
    // The condition never holds, so this just lets events run for 100 ms. Any request the alert's
    // button might trigger would reach the server in that time.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.requestCount(), 0);

    selectRow(vc, 0);
    EXPECT_EQ(vc->currentPayWayId(), 1);
    EXPECT_TRUE(selected(0));
    EXPECT_FALSE(selected(1));
}

TEST_F(PayMoneyTest, BankCardPaymentOpensTheSuccessPageOnlyOnSuccess)
{
    // This user id is the one expected in the bank-card request's userId.
    UserEntityPart::getInstance().setHRUserId("HR9");
    auto* vc = open(submittedOrder());
    selectRow(vc, 0);

    // Failed and cancelled payments leave the screen as it was.
    for (const QString& code : {QStringLiteral("10"), QStringLiteral("2")}) {
        vc->surePay();
        ASSERT_TRUE(BankCardPayPlugin::instance().respond(code, QStringLiteral("未支付")));
        EXPECT_EQ(nav->topViewController(), vc);
    }

    // One second earlier than now, because the page's time has whole seconds and could fall just
    // before a timestamp with milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    vc->surePay();
    // The last request is the one sent just now, after the two unsuccessful attempts.
    const BankCardPayRequest& r = bankRequests.last();
    EXPECT_EQ(r.productName, QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(r.orderNo, "2024010512");
    EXPECT_EQ(r.orderAmount, "12.50");
    EXPECT_EQ(r.userId, "HR9");
    EXPECT_TRUE(QDateTime::fromString(r.orderDate, "yyyyMMddHHmmss").isValid()) << r.orderDate.toStdString();
    EXPECT_EQ(r.presenter.data(), vc);
    // Code "1" is the success answer, which pushes the success page.
    ASSERT_TRUE(BankCardPayPlugin::instance().respond("1", QStringLiteral("支付成功")));

    auto* success = qobject_cast<SuccessPayViewController*>(nav->topViewController());
    ASSERT_NE(success, nullptr);
    success->view();
    EXPECT_EQ(success->title(), QStringLiteral("支付成功"));
    EXPECT_EQ(success->paywayNameLabel()->text(), QStringLiteral("华融支付"));
    EXPECT_EQ(success->storeNameLabel()->text(), QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(success->orderNumLabel()->text(), "2024010512");
    // The amount labels get the 元 suffix, while the DOD label shows the bare figure from myDOD.
    EXPECT_EQ(success->lastPayMoneyLabel()->text(), QStringLiteral("12.50元"));
    EXPECT_EQ(success->goodsMoneyLabel()->text(), QStringLiteral("15.00元"));
    EXPECT_EQ(success->getDODLaebl()->text(), "1.20");
    // The calendar year, a time of the payment.
    const QDateTime paidAt = QDateTime::fromString(success->payMoneyTimeLabel()->text(), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(paidAt.isValid()) << success->payMoneyTimeLabel()->text().toStdString();
    EXPECT_GE(paidAt, before);
    EXPECT_LE(paidAt, QDateTime::currentDateTime().addSecs(1));
    // The pay screen's record is not touched.
    EXPECT_FALSE(vc->orderInfo().contains("paywayName"));

    // Look at the order: its detail, as not yet appraised.
    success->lookOrderButton()->click();
    auto* detail = qobject_cast<OrderDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), "301");
    EXPECT_EQ(detail->evaluationStatus(), "0");
    nav->popViewController(false);
    // "去评价": the appraisal of this order.
    EXPECT_EQ(nav->topViewController(), success);
    success->evaluateButton()->click();
    auto* evaluate = qobject_cast<EvaluateViewController*>(nav->topViewController());
    ASSERT_NE(evaluate, nullptr);
    EXPECT_EQ(evaluate->orderInfo(), success->orderInfo());
    nav->popViewController(false);
    // Back leaves the whole payment flow.
    success->navigationItem()->leftBarButtonItem()->trigger();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(PayMoneyTest, MessagingPaymentComesBackThroughTheApplicationUrl)
{
    // Scripted under "wxpay": the prepay request the messaging route sends, and its reply supplies
    // the fields for the payment request.
    server.script("wxpay", ok(QJsonObject{{"partnerid", "1900000000"}, {"prepayid", "wx42"}, {"package1", "Sign=WXPay"},
                                          {"noncestr", "n"}, {"timestamp", 1700000000}, {"sign", "S"}}));
    auto* vc = open(submittedOrder());
    selectRow(vc, 1);
    vc->surePay();
    ASSERT_TRUE(waitUntil([&] { return !messagingRequests.isEmpty(); }));
    // The form sends order_sn as orderId and pay_amount as price; the store name goes into both
    // name and des.
    const auto sent = server.lastRequest("wxpay");
    EXPECT_EQ(sent.form.value("orderId"), "2024010512");
    EXPECT_EQ(sent.form.value("price"), "12.50");
    EXPECT_EQ(sent.form.value("name"), QStringLiteral("禾悦茶餐厅"));
    EXPECT_EQ(sent.form.value("des"), QStringLiteral("禾悦茶餐厅"));

    // -2 is the cancel answer: the screen stays and shows a tip. 0 below is success, which pushes
    // the success page with this route's name.
    ASSERT_TRUE(MessagingPayService::instance().respond(-2));
    EXPECT_EQ(nav->topViewController(), vc);
    EXPECT_EQ(Helper::visibleTips(), QStringList{QStringLiteral("您取消了微信支付")});

    // Cleared so the wait below ends only on the second request.
    messagingRequests.clear();
    vc->surePay();
    ASSERT_TRUE(waitUntil([&] { return !messagingRequests.isEmpty(); }));
    ASSERT_TRUE(MessagingPayService::instance().respond(0));
    auto* success = qobject_cast<SuccessPayViewController*>(nav->topViewController());
    ASSERT_NE(success, nullptr);
    success->view();
    EXPECT_EQ(success->paywayNameLabel()->text(), QStringLiteral("微信支付"));
}

} // namespace

namespace {

TEST_F(PayMoneyTest, DemoShopNamesTheRoutesOfItsStores)
{
    // The fixture's scripts are removed so the demo fallback answers every request. Store 51 there
    // has two routes; unknown 999 has none and gets the closed-store title with a disabled button.
    server.clearScripts();
    ASSERT_TRUE(server.setDemoFallback(true));
    auto* vc = open(submittedOrder(), "51");
    EXPECT_EQ(vc->paywayList().size(), 2);
    EXPECT_TRUE(vc->surePayButton()->isEnabled());
    nav->popViewController(false);

    auto* unknown = open(submittedOrder(), "999");
    EXPECT_TRUE(unknown->paywayList().isEmpty());
    EXPECT_EQ(unknown->surePayButton()->text(), QStringLiteral("商家已失效"));
    EXPECT_FALSE(unknown->surePayButton()->isEnabled());
}

} // namespace

namespace {

// The success page shows the same figures whichever screen the order was
// paid from; each hands it the record under its own keys.
TEST_F(PayMoneyTest, TheSuccessPageShowsTheOrderWhereverItWasPaidFrom)
{
    // Each source names the same figures under different keys: goodsMoney or goods_amount, myDOD
    // or dod, and store_name, seller_name or store_info's store_name. The page is built on its
    // own, without navigation.
    const struct {
        const char* name;
        QVariantMap record;
    } cases[] = {
        {"the confirmation screen",
         {{"order_sn", "SN7"}, {"pay_amount", "98.80"}, {"store_name", QStringLiteral("粤香茶餐厅")},
          {"goodsMoney", "128.00"}, {"myDOD", "11.86"}}},
        {"the order list",
         {{"order_sn", "SN7"}, {"pay_amount", "98.80"}, {"store_name", QStringLiteral("粤香茶餐厅")},
          {"seller_name", QStringLiteral("粤香茶餐厅")}, {"goods_amount", "128.00"}, {"dod", "11.86"}}},
        {"the order detail",
         {{"order_sn", "SN7"}, {"pay_amount", "98.80"}, {"seller_name", QStringLiteral("粤香茶餐厅")},
          {"store_info", QVariantMap{{"store_name", QStringLiteral("粤香茶餐厅")}}}, {"goods_amount", "128.00"},
          {"dod", "11.86"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SuccessPayViewController page;
        page.setOrderInfo(c.record);
        page.view();
        EXPECT_EQ(page.storeNameLabel()->text(), QStringLiteral("粤香茶餐厅"));
        EXPECT_EQ(page.goodsMoneyLabel()->text(), QStringLiteral("128.00元"));
        EXPECT_EQ(page.getDODLaebl()->text(), "11.86");
        EXPECT_EQ(page.lastPayMoneyLabel()->text(), QStringLiteral("98.80元"));
        EXPECT_EQ(page.orderNumLabel()->text(), "SN7");
    }
}

} // namespace

using PayTableViewCellTest = AppTest;

TEST_F(PayTableViewCellTest, ShowsTheRecordsTitleAndInfoAndForgetsThemWhenReused)
{
    struct Case {
        const char* name;
        QJsonObject data;
        QString title, info;
    };
    const QList<Case> cases = {
        {"texts", QJsonObject{{"title", QStringLiteral("订单号")}, {"info", "2016031512300001"}},
         QStringLiteral("订单号"), "2016031512300001"},
        {"an amount sent as a number", QJsonObject{{"title", QStringLiteral("实付")}, {"info", 85.01}},
         QStringLiteral("实付"), "85.01"},
        {"keys missing", QJsonObject{}, "", ""},
    };
    // One cell is reused for every case, and prepareForReuse() is called before each setData().
    // The empty case then proves values from earlier cases don't linger. The number 85.01 comes
    // out as the text "85.01".
    PayTableViewCell cell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell.prepareForReuse();
        cell.setData(c.data);
        EXPECT_EQ(cell.titleLabel()->text(), c.title);
        EXPECT_EQ(cell.infoLabel()->text(), c.info);
    }
}
