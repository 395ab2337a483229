// The paying road walked with the keyboard alone, as a person who does not
// touch walks it: Tab and Shift+Tab to reach a control, Enter or Space to
// press it, Escape to go back. Each screen's Tab cycle is read in order.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/pay/PayHelper.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/services/PaySheet.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"
#include "stores/merchants/YMDropMenuView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::waitUntil;

namespace {

constexpr int kPaid = 20;

class KeyboardRoadTest : public testsupport::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        server.demo().setTable(QStringLiteral("orders"), {});
    }

    void start()
    {
        ASSERT_NO_FATAL_FAILURE(launch());
        logInAsDemoMember();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        home = qobject_cast<HomePageViewController*>(nav->topViewController());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !home->storeArray().isEmpty(); }));
        ASSERT_TRUE(settled());
        wait();
    }

    // A key as the keyboard sends it: to the focused widget, else the window.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : window.data(), Qt::Key(key), mods);
        letAnimationsEnd();
    }

    static QString nameOf(const QWidget* w)
    {
        if (!w)
            return QString();
        if (auto* field = qobject_cast<const QLineEdit*>(w))
            return QStringLiteral("[%1]").arg(field->placeholderText());
        return w->accessibleName();
    }
    QString focused() const { return nameOf(QApplication::focusWidget()); }

    // The controls that take the focus while it lives, by name.
    struct FocusTaken {
        QStringList names;
        QMetaObject::Connection connection = QObject::connect(
            qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
                if (now)
                    names << nameOf(now);
            });
        FocusTaken() = default;
        FocusTaken(const FocusTaken&) = delete;
        ~FocusTaken() { QObject::disconnect(connection); }
    };

    // The names Tab walks from nothing focused, once round.
    QStringList tabCycle(int limit = 120)
    {
        if (QWidget* w = QApplication::focusWidget())
            w->clearFocus();
        QStringList names;
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            // Rows are reused widgets: the cycle ends at the first name again.
            QWidget* w = QApplication::focusWidget();
            if (!w || (!names.isEmpty() && nameOf(w) == names.first()))
                break;
            names << nameOf(w);
        }
        return names;
    }

    // Tabs (Shift+Tab when !forward) until the focused control's name is `name`.
    ::testing::AssertionResult tabTo(const QString& name, bool forward = true, int limit = 80)
    {
        QStringList walked;
        for (int i = 0; i < limit; ++i) {
            if (focused() == name)
                return ::testing::AssertionSuccess();
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            walked << focused();
        }
        return ::testing::AssertionFailure() << "never reached " << name.toStdString() << " in "
                                             << walked.join(QLatin1Char(',')).toStdString();
    }

    HomePageViewController* home = nullptr;
};

// Checks that `names` holds `wanted` in this order (other names may lie between).
::testing::AssertionResult inOrder(const QStringList& names, const QStringList& wanted)
{
    int from = 0;
    for (const QString& w : wanted) {
        const int at = names.indexOf(w, from);
        if (at < 0)
            return ::testing::AssertionFailure() << w.toStdString() << " missing or out of order in "
                                                 << names.join(QLatin1Char(',')).toStdString();
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(KeyboardRoadTest, TheKeyboardAloneReachesAPaidOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString storeName = home->storeArray().at(0)[QStringLiteral("store_name")].toString();

    ASSERT_TRUE(tabTo(storeName));
    press(Qt::Key_Return);
    auto* detail = waitForScreen<StoreDetailViewController>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->payButton()->isEnabled(); }));
    wait();

    ASSERT_TRUE(tabTo(QStringLiteral("买单")));
    // A screen that focuses its own field: the focus goes from the pressed
    // control to the field and to nothing between, so that a reader hears
    // the field first, as after Tab.
    auto billTaken = std::make_unique<FocusTaken>();
    press(Qt::Key_Return);
    auto* bill = waitForScreen<OrderPayViewController>();
    ASSERT_NE(bill, nullptr);
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() && !bill->isLoading(); }));
    wait();
    EXPECT_EQ(billTaken->names, QStringList{nameOf(bill->headerView()->totalMoneyTextField())});
    billTaken.reset();

    ASSERT_TRUE(tabTo(nameOf(bill->headerView()->totalMoneyTextField())));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
    ASSERT_TRUE(tabTo(QStringLiteral("确认买单")));
    auto confirmTaken = std::make_unique<FocusTaken>();
    press(Qt::Key_Return);
    auto* confirm = waitForScreen<SureOrderViewController>();
    ASSERT_NE(confirm, nullptr);
    wait();
    ASSERT_TRUE(confirm->headerView());
    EXPECT_EQ(confirmTaken->names, QStringList{nameOf(confirm->headerView()->vouchersTextField())});
    confirmTaken.reset();

    ASSERT_TRUE(tabTo(QStringLiteral("提交订单")));
    press(Qt::Key_Return);
    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pay->headerView() && !pay->isLoading(); }));
    wait();
    letTipsGo();

    // The route is chosen by Enter; the list reloads and the focus stays on it.
    ASSERT_TRUE(tabTo(QStringLiteral("银行卡支付")));
    press(Qt::Key_Return);
    EXPECT_EQ(pay->currentPayWayId(), PayTypeBankCard);
    EXPECT_EQ(focused(), QStringLiteral("银行卡支付"));
    EXPECT_TRUE(Accessibility::isChecked(QApplication::focusWidget()));

    ASSERT_TRUE(tabTo(QStringLiteral("确认支付")));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }));
    // The sheet takes the focus: its first control is the one to pay.
    EXPECT_EQ(focused(), QStringLiteral("确认支付"));
    press(Qt::Key_Return);

    ASSERT_NE(waitForScreen<SuccessPayViewController>(), nullptr);
    wait();
    const QJsonArray orders = server.demo().table(QStringLiteral("orders"));
    ASSERT_EQ(orders.size(), 1);
    const auto order = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"),
                                             orders.at(0)[QStringLiteral("order_sn")].toString());
    ASSERT_TRUE(order);
    const QString orderSn = order->value(QStringLiteral("order_sn")).toString();
    // The payment service tells the shop on its own time.
    EXPECT_TRUE(waitUntil([&] {
        const auto now = server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
        return now && now->value(QStringLiteral("status")).toInt() == kPaid;
    }));
}

// Each screen of the road: its Tab cycle in reading order (the back button
// first, the tab bar last), the same cycle backwards by Shift+Tab, Space
// pressing as Enter does, and Escape (or Alt+Left) going back to where the
// focus was.
TEST_F(KeyboardRoadTest, EachScreenTabsInReadingOrderPressesAndGoesBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString storeName = home->storeArray().at(0)[QStringLiteral("store_name")].toString();

    struct Screen {
        const char* name;
        QStringList order;  // in this order, others may lie between
        QString next;       // the control that opens the next screen
        int pressKey;       // the key that presses it
        int backKey;        // the key that comes back here from the next screen
        bool finite;        // no list that pages on and on: Shift+Tab walks the same cycle
    };
    const Screen screens[] = {
        {"home",
         {QStringLiteral("深圳市"), QStringLiteral("搜索商家"), QStringLiteral("扫一扫"), QStringLiteral("餐饮"),
          QStringLiteral("热门推荐1"), storeName, QStringLiteral("首页"), QStringLiteral("商家"), QStringLiteral("个人")},
         storeName, Qt::Key_Space, Qt::Key_Escape, false},
        {"store detail",
         {QStringLiteral("返回"), QStringLiteral("收藏"), QStringLiteral("到这去"), QStringLiteral("商家介绍"),
          QStringLiteral("电话"), QStringLiteral("客服"), QStringLiteral("买单")},
         QStringLiteral("买单"), Qt::Key_Return, Qt::Key_Left, true},
        {"bill",
         {QStringLiteral("返回"), QStringLiteral("[请询问服务员后输入]"), QStringLiteral("输入不参与优惠金额"),
          QStringLiteral("确认买单")},
         QString(), 0, 0, true},
    };

    QList<ViewController*> stackBefore;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        if (s.name != std::string("home")) {
            ViewController* top = nav->topViewController();
            ASSERT_TRUE(waitUntil([&] {
                wait(1);
                return !KeyboardNavigation::focusChain(top).isEmpty() && top->findChildren<QWidget*>().size() > 5;
            }));
            wait();
        }
        const QStringList cycle = tabCycle();
        EXPECT_TRUE(inOrder(cycle, s.order));
        // Backwards, the same controls in the opposite order.
        if (s.finite) {
            if (QWidget* w = QApplication::focusWidget())
                w->clearFocus();
            QStringList back;
            for (int i = 0; i < cycle.size(); ++i) {
                press(Qt::Key_Backtab);
                back.prepend(focused());
            }
            EXPECT_EQ(back.join(QLatin1Char(',')), cycle.join(QLatin1Char(',')));
        }

        if (s.next.isEmpty())
            break;
        stackBefore = nav->viewControllers();
        ASSERT_TRUE(tabTo(s.next));
        QWidget* opener = QApplication::focusWidget();
        press(s.pressKey);
        ASSERT_TRUE(waitUntil([&] {
            letAnimationsEnd();
            return nav->viewControllers().size() == stackBefore.size() + 1;
        })) << "pressing " << s.next.toStdString() << " opened nothing";
        wait();
        // Back and again forward: the way back ends on the control that opened it.
        press(s.backKey, s.backKey == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier);
        wait();
        EXPECT_EQ(nav->viewControllers(), stackBefore);
        EXPECT_EQ(QApplication::focusWidget(), opener) << focused().toStdString();
        press(s.pressKey);
        ASSERT_TRUE(waitUntil([&] {
            letAnimationsEnd();
            return nav->viewControllers().size() == stackBefore.size() + 1;
        }));
    }
}

// An open drop-down of the merchants' filter holds the keys as a sheet
// does: Tab and the arrows stay in the menu, never on the dimmed stores
// behind; a pick or Escape closes it and the focus goes back to its title.
TEST_F(KeyboardRoadTest, AnOpenFilterMenuHoldsTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(tabTo(QStringLiteral("商家")));
    press(Qt::Key_Return);
    nav = stack(1);
    auto* screen = waitForScreen<BussinessViewController>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !screen->sortList().isEmpty() && !screen->storeList().isEmpty(); }));
    wait();
    YMDropMenuView* menu = screen->menuView();

    struct Case {
        const char* name;
        int column;
        QString pick; // the row Enter picks; none: Escape closes the menu
    };
    const Case cases[] = {
        {"sort, a pick", YMDropMenuView::SortColumn, QStringLiteral("离我最近")},
        {"district, Escape", YMDropMenuView::DistrictColumn, QString()},
        {"category, all", YMDropMenuView::CategoryColumn, QStringLiteral("全部")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton* title = menu->titleButton(c.column);
        ASSERT_TRUE(tabTo(title->accessibleName()));
        press(Qt::Key_Return);
        ASSERT_TRUE(menu->isOpen(c.column));
        for (int key : {int(Qt::Key_Tab), int(Qt::Key_Down), int(Qt::Key_Backtab), int(Qt::Key_Up)}) {
            for (int i = 0; i < 12; ++i) {
                press(key);
                ASSERT_TRUE(menu->isAncestorOf(QApplication::focusWidget()))
                    << "key " << key << " left the menu for " << describe(QApplication::focusWidget()).toStdString();
            }
        }
        if (c.pick.isEmpty()) {
            press(Qt::Key_Escape);
        } else {
            ASSERT_TRUE(tabTo(c.pick));
            press(Qt::Key_Return);
        }
        wait();
        EXPECT_FALSE(menu->isOpen(c.column));
        EXPECT_EQ(QApplication::focusWidget(), title) << describe(QApplication::focusWidget()).toStdString();
        if (!c.pick.isEmpty())
            EXPECT_EQ(menu->title(c.column), c.pick);
    }
    EXPECT_EQ(nav->viewControllers().size(), 1) << "no store opened behind the menu";
}
