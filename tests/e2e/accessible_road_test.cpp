// The road to a paid order walked with a screen reader alone: every control
// is found by its name in the accessibility tree and pressed through its
// press action, fields are focused through their interface and typed on the
// keyboard, and the figures are read from the tree. No mouse.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/PaySheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderViewController.h"

#include <QAbstractAnimation>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace testsupport;

namespace {

class AccessibleRoadTest : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        server.demo().setTable(QStringLiteral("orders"), {});
    }

    QString figure(QWidget* root, const QString& caption) { return accessibleFigure(root, caption); }

    // Focuses a field through its interface and types, as a reader's user does.
    ::testing::AssertionResult typeInto(QWidget* root, const QString& name, const QString& text)
    {
        QAccessibleInterface* field = findAccessible(root, name, QAccessible::EditableText);
        if (!field || !field->actionInterface())
            return ::testing::AssertionFailure() << "no field named " << name.toStdString();
        field->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused != field->object())
            return ::testing::AssertionFailure() << name.toStdString() << " took no focus";
        QTest::keyClicks(focused, text);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(AccessibleRoadTest, FromTheHomePageToAPaidOrderByNamesAndPressesAlone)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    // Some readers ask for the window at once; the tree must hold from the start.
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(window));

    auto* home = qobject_cast<HomePageViewController*>(nav->topViewController());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
    ASSERT_TRUE(settled());
    // The home page's own controls are there by name too.
    for (const QString& name : {QStringLiteral("热门活动1"), QStringLiteral("热门推荐1"), QStringLiteral("餐饮")})
        EXPECT_TRUE(findAccessible(window, name, QAccessible::Button)) << name.toStdString();

    // A store row, by the store's name.
    const QString storeName = QStringLiteral("粤香茶餐厅");
    ASSERT_TRUE(pressAccessible(window, storeName, QAccessible::Button));
    auto* detail = waitForScreen<StoreDetailViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->payButton()->isEnabled(); }));
    ASSERT_TRUE(settled());

    // Buy as a guest: the alert's confirm, then the login.
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("买单")));
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("确定")));
    auto* login = waitForScreen<EnterLoginViewController>();
    ASSERT_TRUE(login);
    ASSERT_TRUE(typeInto(window, QStringLiteral("请输入手机号码"), kDemoUser));
    ASSERT_TRUE(typeInto(window, QStringLiteral("请输入登录密码"), kDemoPassword));
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("登录")));
    ASSERT_EQ(waitForScreen<StoreDetailViewController>(), detail);
    ASSERT_TRUE(delegate->isLogin());
    clock().advance(3); // the welcome tip goes

    ASSERT_TRUE(pressAccessible(window, QStringLiteral("买单")));
    auto* bill = waitForScreen<OrderPayViewController>();
    ASSERT_TRUE(bill);
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() && !bill->isLoading(); }));
    ASSERT_TRUE(typeInto(window, QStringLiteral("消费总额"), QStringLiteral("100.01")));
    // The field says its caption; the caption label is not heard again.
    EXPECT_EQ(findAllAccessible(window, QStringLiteral("消费总额")).size(), 1);
    // Store 51 takes 8.5 tenths: the figures as a reader hears them.
    EXPECT_EQ(figure(window, QStringLiteral("实付金额")), QStringLiteral("85.01"));
    EXPECT_EQ(figure(window, QStringLiteral("已优惠")), QStringLiteral("15.00"));
    EXPECT_EQ(figure(window, QStringLiteral("折扣")), QStringLiteral("折扣:8.5折"));
    // The DOD line is heard once: the button says what it opens, the figure the amount.
    const QString dod = figure(window, QStringLiteral("可获得DOD"));
    EXPECT_EQ(findAllAccessible(window, QStringLiteral("可获得DOD ") + dod).size(), 1);
    EXPECT_TRUE(findAllAccessible(window, QStringLiteral("可获得DOD")).isEmpty());
    EXPECT_TRUE(findAccessible(window, QStringLiteral("我的DOD"), QAccessible::Button));
    // The option is a check box with its state.
    QAccessibleInterface* option = findAccessible(window, QStringLiteral("输入不参与优惠金额"), QAccessible::CheckBox);
    ASSERT_TRUE(option);
    EXPECT_FALSE(option->state().checked);
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("输入不参与优惠金额")));
    EXPECT_TRUE(option->state().checked);
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("输入不参与优惠金额")));
    EXPECT_FALSE(option->state().checked);
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("确认买单")));

    auto* confirm = waitForScreen<SureOrderViewController>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(figure(confirm, QStringLiteral("消费总额")), QStringLiteral("100.01"));
    EXPECT_EQ(figure(confirm, QStringLiteral("实付金额")), QStringLiteral("85.01"));
    EXPECT_EQ(figure(confirm, QStringLiteral("可用消费券")), QStringLiteral("可用消费券:50.00"));
    ASSERT_TRUE(pressAccessible(confirm, QStringLiteral("提交订单")));

    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitUntil([&] { return pay->headerView() && !pay->isLoading(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(figure(pay, QStringLiteral("实付金额")), QStringLiteral("85.01"));
    EXPECT_EQ(figure(pay, QStringLiteral("支付金额")), QStringLiteral("85.01"));
    EXPECT_EQ(figure(pay, QStringLiteral("商家名称")), storeName);
    // The time left is one sentence, its pieces not heard apart.
    const QString left = pay->headerView()->timeLabel()->text();
    EXPECT_TRUE(findAccessible(pay, QStringLiteral("请在%1内完成支付").arg(left))) << left.toStdString();
    for (const QString& piece : {QStringLiteral("请在"), left, QStringLiteral("内完成支付")})
        EXPECT_TRUE(findAllAccessible(pay, piece).isEmpty()) << piece.toStdString();
    // Each caption is heard with its figure and not again on its own.
    for (const QString& caption : {QStringLiteral("支付金额"), QStringLiteral("实付金额"), QStringLiteral("实付金额："),
                                   QStringLiteral("商家名称")})
        EXPECT_TRUE(findAllAccessible(pay, caption).isEmpty()) << caption.toStdString();
    // The routes are radio buttons by name, checked as chosen.
    QAccessibleInterface* bank = findAccessible(pay, QStringLiteral("银行卡支付"), QAccessible::RadioButton);
    ASSERT_TRUE(bank);
    EXPECT_FALSE(bank->state().checked);
    ASSERT_TRUE(pressAccessible(pay, QStringLiteral("微信支付"), QAccessible::RadioButton));
    EXPECT_EQ(pay->currentPayWayId(), PayTypeMessaging);
    ASSERT_TRUE(pressAccessible(pay, QStringLiteral("银行卡支付"), QAccessible::RadioButton));
    EXPECT_EQ(pay->currentPayWayId(), PayTypeBankCard);
    bank = findAccessible(pay, QStringLiteral("银行卡支付"), QAccessible::RadioButton);
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank->state().checked);
    EXPECT_FALSE(findAccessible(pay, QStringLiteral("微信支付"), QAccessible::RadioButton)->state().checked);
    ASSERT_TRUE(pressAccessible(pay, QStringLiteral("确认支付"), QAccessible::Button));

    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }));
    // Under the sheet the payment screen is out of a reader's way, as it is of the keys'.
    EXPECT_FALSE(findAccessible(window, QStringLiteral("银行卡支付"), QAccessible::RadioButton));
    EXPECT_EQ(figure(window, QStringLiteral("实付金额")), QStringLiteral("<none>"));
    EXPECT_EQ(findAccessible(window, QStringLiteral("确认支付")),
              findAccessible(PaySheet::visibleSheets(window).first(), QStringLiteral("确认支付")));
    ASSERT_TRUE(pressAccessible(PaySheet::visibleSheets(window).first(), QStringLiteral("确认支付")));
    auto* success = waitForScreen<SuccessPayViewController>();
    ASSERT_TRUE(success);
    // With the sheet gone the screens are heard again.
    EXPECT_TRUE(waitUntil([&] { return findAccessible(window, QStringLiteral("查看订单")) != nullptr; }));
    EXPECT_EQ(figure(success, QStringLiteral("实付金额")), QStringLiteral("85.01元"));
    EXPECT_EQ(figure(success, QStringLiteral("商家名称")), storeName);
    EXPECT_EQ(figure(success, QStringLiteral("支付方式")), QStringLiteral("华融支付"));
    clock().advance(3);

    // Back leaves the road: the home page again.
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("返回")));
    EXPECT_EQ(waitForScreen<HomePageViewController>(), home);
}

} // namespace
