// The road to a paid order, walked as a customer walks it: the app is
// launched, the home page loads, a store is opened, buy asks a guest to log
// in, the bill is typed, confirmed and submitted, and the order is paid by
// one of the two routes the payment screen offers. Real loopback HTTP
// against the demo shop; time moves only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/services/ApplicationURL.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"
#include "platform/services/ServiceLog.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
const QString kBankCardNotice = QStringLiteral("/plugins/appapi/pay_huarong/notify_url.php");
const QString kCardProvider = QStringLiteral("/payprovider/bankcard/pay");
constexpr int kAwaitingPayment = 11;
constexpr int kPaid = 20;

enum class Route { BankCard, Messaging };

// One way the payment at the end of the road can go.
struct RoadCase {
    const char* name;
    Route route;
    PayChoice choice; // what the customer taps on the payment service's sheet
    QString tip;      // what the payment leaves on screen
    bool paid;
};

std::ostream& operator<<(std::ostream& os, const RoadCase& c) { return os << c.name; }

const RoadCase kCases[] = {
    {"BankCardPaid", Route::BankCard, PayChoice::Pay, QStringLiteral("支付成功"), true},
    {"BankCardCancelled", Route::BankCard, PayChoice::Cancel, QStringLiteral("用户取消支付"), false},
    {"BankCardFailed", Route::BankCard, PayChoice::Fail, QStringLiteral("支付失败"), false},
    {"MessagingPaid", Route::Messaging, PayChoice::Pay, QStringLiteral("支付成功"), true},
    {"MessagingCancelled", Route::Messaging, PayChoice::Cancel, QStringLiteral("您取消了微信支付"), false},
    {"MessagingFailed", Route::Messaging, PayChoice::Fail, QStringLiteral("微信支付错误"), false},
};

class OrderRoadTest : public testsupport::RoadTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // A customer without orders yet: the seeded order history is not part of this road.
        server.demo().setTable(QStringLiteral("orders"), {});
        ServiceLog::clear();
    }

    // Scrolls a row a third of the way down the table, where a thumb reaches it.
    static void scrollToRow(TableView* table, const IndexPath& indexPath)
    {
        const qreal y = table->rectForRow(indexPath).top() - table->height() / 3;
        table->setContentOffset(QPointF(0, qBound(table->minimumOffsetY(), y, table->maximumOffsetY())));
    }

    QStringList tips() const { return Helper::visibleTips(window); }

    int orderStatus(const QString& orderSn)
    {
        const auto order = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
        return order ? order->value(QStringLiteral("status")).toInt(-1) : -1;
    }

    // The store row to open: "51" when the first page lists it, else the
    // first store on the page that is open now.
    int openStoreRow(HomePageViewController* home)
    {
        const QJsonArray stores = home->storeArray();
        for (int i = 0; i < stores.size(); ++i)
            if (stores.at(i)[QStringLiteral("store_id")].toString() == QLatin1String("51"))
                return i;
        for (int i = 0; i < stores.size(); ++i) {
            const auto row = server.demo().findRow(QStringLiteral("stores"), QStringLiteral("store_id"),
                                                   stores.at(i)[QStringLiteral("store_id")].toString());
            if (row && row->value(QStringLiteral("is_closing")).toVariant().toString() != QLatin1String("1"))
                return i;
        }
        return -1;
    }

};

TEST_P(OrderRoadTest, FromTheHomePageToAPaidOrder)
{
    const RoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_FALSE(delegate->isLogin());

    // Home page: the first store page of the start city.
    auto* home = qobject_cast<HomePageViewController*>(nav->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); })) << "the start-up chain did not end";
    ASSERT_TRUE(settled());
    const int row = openStoreRow(home);
    ASSERT_GE(row, 0) << "no open store on the first page";
    const QString storeId = home->storeArray().at(row)[QStringLiteral("store_id")].toString();
    const QString storeName = home->storeArray().at(row)[QStringLiteral("store_name")].toString();
    const IndexPath storeRow{HomePageViewController::StoreSection, row};
    scrollToRow(home->tableView(), storeRow);
    ASSERT_TRUE(tap(home->tableView()->cellForRow(storeRow)));

    // Store detail, loaded and open for bills.
    auto* detail = waitForScreen<StoreDetailViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), storeId);
    ASSERT_TRUE(waitUntil([&] { return detail->payButton()->isEnabled(); })) << "buy never became possible";
    ASSERT_TRUE(settled());
    EXPECT_EQ(detail->title(), storeName);
    EXPECT_TRUE(main->isTabBarHidden());

    // Buy as a guest: the must-log-in alert; its confirm opens the login.
    ASSERT_TRUE(tap(detail->payButton()));
    const auto alerts = CustomSimpleAlertView::visibleAlerts(window);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->contentLabel()->text(), QStringLiteral("您还没有登录，请您先登录"));
    EXPECT_EQ(nav->topViewController(), detail) << "nothing opens before the alert is answered";
    ASSERT_TRUE(tap(alerts[0]->sureButton()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts(window).isEmpty());

    auto* login = waitForScreen<EnterLoginViewController>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(type(login->userNameField(), kDemoUser));
    ASSERT_TRUE(type(login->pswField(), kDemoPassword));
    ASSERT_TRUE(tap(login->loginButton()));

    // A plain login: back on the store, where buy has to be tapped again.
    ASSERT_EQ(waitForScreen<StoreDetailViewController>(), detail);
    EXPECT_TRUE(delegate->isLogin());
    EXPECT_EQ(tips(), QStringList{QStringLiteral("登录成功")});
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{home, detail}));
    // The store is asked for again as the member sees it.
    ASSERT_TRUE(waitUntil([&] { return !detail->isLoading(); }));
    ASSERT_TRUE(settled());
    letTipsGo();
    ASSERT_TRUE(tap(detail->payButton()));

    // Bill entry: the store's terms come, then the calculator.
    auto* bill = waitForScreen<OrderPayViewController>();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{home, detail, bill}));
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() && !bill->isLoading(); })) << "no calculator";
    EXPECT_EQ(bill->title(), storeName);
    OrderPayHeaderView* calculator = bill->headerView();
    ASSERT_TRUE(type(calculator->totalMoneyTextField(), QStringLiteral("100.01")));
    // Store "51": 8.5 tenths, brokerage 0.12, one DOD worth 1 yuan. The
    // amount to pay is rounded to the cent and saved is the rest of the
    // bill; the reward is cut to three decimals.
    if (storeId == QLatin1String("51")) {
        EXPECT_EQ(calculator->discountLabel()->text(), QStringLiteral("折扣:8.5折"));
        EXPECT_EQ(calculator->subtractiveMoneyLabel()->text(), "15.00");
        EXPECT_EQ(calculator->shouldPayLabel()->text(), "85.01");
        EXPECT_EQ(calculator->getDODLabel()->text(), "8.671");
    }
    const QString saved = calculator->subtractiveMoneyLabel()->text();
    const QString toPay = calculator->shouldPayLabel()->text();
    const QString dod = calculator->getDODLabel()->text();
    ASSERT_TRUE(tap(calculator->submitButton()));

    // Confirmation: the bill as it was shown, no coupons spent.
    auto* confirm = waitForScreen<SureOrderViewController>();
    ASSERT_NE(confirm, nullptr);
    SureOrderHeaderView* sure = confirm->headerView();
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->totalMneyLabel()->text(), "100.01");
    EXPECT_EQ(sure->extraMoneyLabel()->text(), "0.00");
    EXPECT_EQ(sure->subtractiveMoneyLabel()->text(), saved);
    EXPECT_EQ(sure->shouldPayMoneyLabel()->text(), toPay);
    EXPECT_EQ(sure->DODLabel()->text(), dod);
    EXPECT_EQ(sure->lastMoneyLabel()->text(), toPay);
    if (storeId == QLatin1String("51")) {
        EXPECT_EQ(sure->vouchersLabel()->text(), QStringLiteral("可用消费券:50.00"));
        EXPECT_EQ(sure->couponRateLabel()->text(), QStringLiteral("*注：不超过订单应付金额的30%"));
    }
    ASSERT_TRUE(tap(sure->sureOrderButton()));

    // The order as sent holds the texts the customer saw.
    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_NE(pay, nullptr);
    const shopserver::Request sent = server.lastRequest(QStringLiteral("order/sub_order"));
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.form.value("store_id"), storeId);
    EXPECT_EQ(sent.form.value("goods_amount"), sure->totalMneyLabel()->text());
    EXPECT_EQ(sent.form.value("norebate"), sure->extraMoneyLabel()->text());
    EXPECT_EQ(sent.form.value("discount"), sure->subtractiveMoneyLabel()->text());
    EXPECT_EQ(sent.form.value("order_amount"), sure->shouldPayMoneyLabel()->text());
    EXPECT_EQ(sent.form.value("dod"), sure->DODLabel()->text());
    EXPECT_EQ(sent.form.value("coupons"), "");
    EXPECT_EQ(sent.form.value("pay_amount"), sure->lastMoneyLabel()->text());
    EXPECT_EQ(sent.form.value("order_from"), "5");
    EXPECT_EQ(sent.form.value("user_id"), "1");
    EXPECT_FALSE(sent.form.value("token").isEmpty());
    // The shop took it: one order of this customer awaits payment.
    const QJsonArray orders = server.demo().table(QStringLiteral("orders"));
    ASSERT_EQ(orders.size(), 1);
    const QString orderSn = orders.at(0)[QStringLiteral("order_sn")].toString();
    EXPECT_EQ(orderStatus(orderSn), kAwaitingPayment);
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{home, detail, bill, confirm, pay}));

    // Order payment: amount, order and time left; the two routes.
    ASSERT_TRUE(waitUntil([&] { return pay->headerView() && !pay->isLoading(); })) << "no payment header";
    ASSERT_TRUE(settled());
    EXPECT_EQ(pay->actualMoneyLabel()->text(), toPay);
    EXPECT_EQ(pay->headerView()->orderNumLabel()->text(), orderSn);
    EXPECT_EQ(pay->headerView()->moneyLabel()->text(), toPay);
    EXPECT_EQ(pay->headerView()->shopNameLaebl()->text(), storeName);
    EXPECT_TRUE(pay->headerView()->isCounting());
    EXPECT_EQ(pay->paywayList().size(), 2);
    ASSERT_TRUE(pay->surePayButton()->isEnabled());

    letTipsGo();
    const int routeRow = c.route == Route::BankCard ? 0 : 1;
    ASSERT_TRUE(tap(pay->tableView()->cellForRow({0, routeRow})));
    EXPECT_EQ(pay->currentPayWayId(), c.route == Route::BankCard ? PayTypeBankCard : PayTypeMessaging);
    ASSERT_TRUE(tap(pay->surePayButton()));

    // The payment service's sheet, where the customer decides.
    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); })) << "no payment sheet";
    PaySheet* sheet = PaySheet::visibleSheets(window).first();
    if (c.route == Route::BankCard) {
        EXPECT_EQ(sheet->serviceName(), QStringLiteral("银行卡支付"));
        EXPECT_EQ(sheet->amount(), toPay);
    } else {
        EXPECT_EQ(sheet->serviceName(), QStringLiteral("微信支付"));
        EXPECT_EQ(server.lastRequest(QStringLiteral("wxpay")).form.value("orderId"), orderSn);
        EXPECT_EQ(server.lastRequest(QStringLiteral("wxpay")).form.value("price"), toPay);
        // The provider that holds the prepared order names the payee and the amount.
        EXPECT_EQ(sheet->payee(), QStringLiteral("禾悦坊"));
        EXPECT_EQ(sheet->amount(), toPay);
    }
    ServiceLog::clear();
    ASSERT_TRUE(tap(sheet->buttonFor(c.choice)));
    if (c.choice == PayChoice::Pay) {
        // Paying goes through the route's provider first.
        ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PaySheet::visibleSheets(window).isEmpty());
    EXPECT_EQ(tips(), QStringList{c.tip});
    if (c.route == Route::Messaging) {
        // The messaging application answered by opening the app's URL.
        const int code = c.choice == PayChoice::Pay ? 0 : c.choice == PayChoice::Cancel ? -2 : -1;
        EXPECT_TRUE(ServiceLog::entries().contains(QStringLiteral("messaging.handleOpenURL ") +
                                                   MessagingPayService::instance().responseUrl(code).toString()))
            << ServiceLog::entries().join('\n').toStdString();
    }

    if (!c.paid) {
        // Still on the payment screen, free to choose again.
        EXPECT_EQ(nav->topViewController(), pay);
        EXPECT_TRUE(pay->surePayButton()->isEnabled());
        EXPECT_EQ(pay->currentPayWayId(), c.route == Route::BankCard ? PayTypeBankCard : PayTypeMessaging);
        ASSERT_TRUE(settled());
        EXPECT_EQ(server.requestCount(kCardProvider), 0);
        EXPECT_EQ(orderStatus(orderSn), kAwaitingPayment);
        return;
    }

    // The success page: what was paid, where, how.
    auto* success = qobject_cast<SuccessPayViewController*>(nav->topViewController());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->title(), QStringLiteral("支付成功"));
    EXPECT_EQ(success->storeNameLabel()->text(), storeName);
    EXPECT_EQ(success->orderNumLabel()->text(), orderSn);
    EXPECT_EQ(success->lastPayMoneyLabel()->text(), toPay + QStringLiteral("元"));
    EXPECT_EQ(success->goodsMoneyLabel()->text(), QStringLiteral("100.01元"));
    EXPECT_EQ(success->getDODLaebl()->text(), dod);
    EXPECT_EQ(success->paywayNameLabel()->text(),
              c.route == Route::BankCard ? QStringLiteral("华融支付") : QStringLiteral("微信支付"));
    // The route's provider told the shop before the app heard of success:
    // the order is paid there, and no notice came from the app.
    EXPECT_EQ(orderStatus(orderSn), kPaid);
    if (c.route == Route::BankCard)
        EXPECT_EQ(server.requestCount(kCardProvider), 1);
    EXPECT_EQ(server.requestCount(kBankCardNotice), 0);
    // The order keeps the route under the code its detail page names.
    const auto paidOrder = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
    ASSERT_TRUE(paidOrder.has_value());
    EXPECT_EQ(paidOrder->value(QStringLiteral("payment_code")).toString(),
              c.route == Route::BankCard ? QStringLiteral("huarong") : QStringLiteral("app_wechat"));

    // Its back button leaves the whole road: the home page, with its tab bar.
    letTipsGo();
    ASSERT_EQ(nav->navigationBar()->leftWidgets().size(), 1);
    ASSERT_TRUE(tap(nav->navigationBar()->leftWidgets().first()));
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{home});
    EXPECT_FALSE(main->isTabBarHidden());
}

INSTANTIATE_TEST_SUITE_P(Routes, OrderRoadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

} // namespace
