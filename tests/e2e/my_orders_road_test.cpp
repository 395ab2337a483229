// The member's orders, walked as a customer walks them: the me tab after a
// login, an order awaiting payment paid from its card, the pay-success
// page's "查看订单", and the lists that follow a payment and a cancel. Real
// loopback HTTP against the demo shop and its seeded orders; time moves only
// on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "personal/MyInfoController.h"
#include "personal/me/EntryButton.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/order/OrderDetailFootView.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/order/OrderListCell.h"
#include "personal/order/OrderListViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Status values as the demo shop's orders table stores them: the test waits for order 901 to reach
// kPaid after the sheet's Pay, and for order 902 to reach kCancelled after the cancel alert is
// confirmed.
constexpr int kPaid = 20;
constexpr int kCancelled = 0;

class MyOrdersRoadTest : public testsupport::RoadTest {
protected:

    // Finds the me screen's entry by its accessible name among all EntryButton descendants,
    // returning nullptr when none carries that name.
    EntryButton* entry(MyInfoController* me, const QString& title)
    {
        for (EntryButton* button : me->findChildren<EntryButton*>())
            if (button->accessibleName() == title)
                return button;
        return nullptr;
    }

    // Keeps the list's own row order, so the equality checks below also check that 901 comes
    // before 902.
    static QStringList orderIds(OrderListViewController* list)
    {
        QStringList ids;
        for (const OrderListItem& item : list->orderList())
            ids << item.orderId();
        return ids;
    }

    // Reads the status from the demo server's table rather than from the app, so it shows what the
    // shop recorded; -1 stands for a missing row or a status that is not an integer.
    int orderStatus(const QString& orderId)
    {
        const auto order = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_id"), orderId);
        return order ? order->value(QStringLiteral("status")).toInt(-1) : -1;
    }

};

} // namespace

TEST_F(MyOrdersRoadTest, PayFromTheListLookAtTheOrderCancelAnother)
{
    ASSERT_NO_FATAL_FAILURE(launch(2));
    ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
    main->setSelectedIndex(2);
    auto* me = qobject_cast<MyInfoController*>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    wait();
    // Waiting for the header to show the demo user ensures the member's data has loaded before any
    // entry is pressed.
    ASSERT_TRUE(waitUntil([&] { return me->headerView()->usernames()->text() == testsupport::kDemoUser; }));

    // 待付款: the member's open orders, newest first.
    ASSERT_TRUE(tap(entry(me, QStringLiteral("待付款"))));
    auto* awaiting = waitForScreen<OrderListViewController>();
    ASSERT_NE(awaiting, nullptr);
    wait();
    // Both seeded open orders are listed, newest first.
    ASSERT_EQ(orderIds(awaiting), (QStringList{"901", "902"}));

    // Pay the first from its card, by bank card.
    auto* card = qobject_cast<OrderListCell*>(awaiting->tableView()->cellForRow({0, 0}));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("待付款"));
    // On a card awaiting payment, the right button opens the payment screen directly, without the
    // order detail.
    ASSERT_TRUE(tap(card->rightButton()));
    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_NE(pay, nullptr);
    wait();
    EXPECT_EQ(pay->actualMoneyLabel()->text(), "98.80");
    // Row 0 is the bank card route, so the sheet that follows is the bank card service's.
    ASSERT_TRUE(tap(pay->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(tap(pay->surePayButton()));
    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }));
    wait(0.1); // the sheet slides up
    ASSERT_TRUE(tap(PaySheet::visibleSheets(window).first()->buttonFor(PayChoice::Pay)));
    auto* success = waitForScreen<SuccessPayViewController>();
    ASSERT_NE(success, nullptr);
    // The shop learns of the payment through its own request, which may land after the success
    // page appears, so the server's table is polled.
    ASSERT_TRUE(waitUntil([&] { return orderStatus("901") == kPaid; })) << "the shop never heard of the payment";
    wait();

    // 查看订单: the order, paid by bank card, with nothing left to pay.
    ASSERT_TRUE(tap(success->lookOrderButton()));
    auto* detail = waitForScreen<OrderDetailViewController>();
    ASSERT_NE(detail, nullptr);
    wait();
    EXPECT_EQ(detail->orderDetailInfo().status(), OrderDetailInfo::Paid);
    QStringList rows;
    for (const OrderDetailViewController::Row& row : detail->orderDeatilArray())
        rows << row.title + row.info;
    EXPECT_TRUE(rows.contains(QStringLiteral("支付方式:银行卡支付"))) << rows.join(' ').toStdString();
    ASSERT_NE(detail->footView(), nullptr);
    // isVisibleTo is relative to the foot view, so these checks hold even if the foot view is
    // scrolled off screen.
    EXPECT_FALSE(detail->footView()->gotoPayMoneyButton()->isVisibleTo(detail->footView()));
    EXPECT_TRUE(detail->footView()->evaluateButton()->isVisibleTo(detail->footView()));

    // Back, and back again out of the payment road: the me tab.
    nav->popViewController(false);
    wait();
    success->navigationItem()->leftBarButtonItem()->trigger();
    wait();
    ASSERT_EQ(nav->topViewController(), me);

    // 待评价 now holds the paid order.
    ASSERT_TRUE(tap(entry(me, QStringLiteral("待评价"))));
    auto* toAppraise = waitForScreen<OrderListViewController>();
    ASSERT_NE(toAppraise, nullptr);
    wait();
    // Only membership is checked, so other orders in this list do not fail the test.
    EXPECT_TRUE(orderIds(toAppraise).contains("901")) << orderIds(toAppraise).join(',').toStdString();
    nav->popViewController(false);
    wait();

    // Cancel the other open order from its detail: the list follows.
    ASSERT_TRUE(tap(entry(me, QStringLiteral("待付款"))));
    awaiting = waitForScreen<OrderListViewController>();
    wait();
    // With 901 paid, 902 is the only order left awaiting payment.
    ASSERT_EQ(orderIds(awaiting), QStringList{"902"});
    // The row is pressed by its full accessible name, built from the store, the order number the
    // list holds, the status and the amount; any change to that name's format breaks this lookup.
    ASSERT_TRUE(testsupport::pressAccessible(awaiting, QStringLiteral("订单 潮汕牛肉火锅 ") +
                                                           awaiting->orderList().first().orderSn()
                                                           + QStringLiteral(" 待付款 196.00元")));
    detail = waitForScreen<OrderDetailViewController>();
    ASSERT_NE(detail, nullptr);
    wait();
    ASSERT_NE(detail->footView(), nullptr);
    ASSERT_TRUE(tap(detail->footView()->cancelButton()));
    wait(0.1);
    // Cancelling asks for confirmation in exactly one alert before any request is sent.
    ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(window).size(), 1);
    ASSERT_TRUE(tap(CustomSimpleAlertView::visibleAlerts(window).first()->sureButton()));
    ASSERT_TRUE(waitUntil([&] { return orderStatus("902") == kCancelled; }));
    // Letting outstanding requests finish lets the list's reload land before the tip and the list
    // are checked.
    testsupport::settleRequests();
    EXPECT_EQ(Helper::visibleTips(window), QStringList{QStringLiteral("订单已取消")});
    // After the cancel, the detail has closed itself and the awaiting list is on top again, now
    // reloaded without 902.
    EXPECT_EQ(nav->topViewController(), awaiting);
    wait();
    EXPECT_TRUE(orderIds(awaiting).isEmpty());
}
