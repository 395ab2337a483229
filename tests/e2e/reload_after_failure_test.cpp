// Screens whose load met the shop away load again once it is back: when the
// member taps the retry they show ("点击重新加载"), comes back to them, or
// taps what the load was for. The store page, the bill entry, the payment
// screen, the 微信支付 sheet and the 个人 header, for a logged-in member.
// Real loopback HTTP against the demo shop; time moves only on the virtual
// clock.
#include "support/HeldReader.h"
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "app/MainViewController.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseViewController.h"
#include "personal/MyInfoController.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/order/OrderPayViewController.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

using shopserver::Reply;
using testsupport::waitUntil;

namespace {

constexpr int kMeTab = 2;
const QString kStore = QStringLiteral("51");
const QString kRetry = QStringLiteral("点击重新加载");

enum class Screen { StorePage, StoreStatus, BillEntry, Payment, PaySheet, MeHeader };
enum class Way {
    Retry,  // taps "点击重新加载"
    Return, // goes to another screen (or tab) and back
    Buy,    // taps 买单
};

struct ReloadCase {
    const char* name;
    Screen screen;
    QString failingKey; // the route that finds the shop away
    Way way;
};

std::ostream& operator<<(std::ostream& os, const ReloadCase& c) { return os << c.name; }

const QString kProvider = QStringLiteral("/payprovider/messaging/prepay");

const ReloadCase kCases[] = {
    {"StorePageByRetry", Screen::StorePage, "store/get_store_detail", Way::Retry},
    {"StorePageOnReturn", Screen::StorePage, "store/get_store_detail", Way::Return},
    // The store showed, but its status check had no answer: 买单 asks again.
    {"StoreStatusByBuy", Screen::StoreStatus, "store/check_store_status", Way::Buy},
    {"StoreStatusOnReturn", Screen::StoreStatus, "store/check_store_status", Way::Return},
    {"BillEntryByRetry", Screen::BillEntry, "member/getDODPrice", Way::Retry},
    {"BillEntryOnReturn", Screen::BillEntry, "member/getDODPrice", Way::Return},
    {"PaymentByRetry", Screen::Payment, "member/getDODPrice", Way::Retry},
    {"PaymentOnReturn", Screen::Payment, "member/getDODPrice", Way::Return},
    {"PaySheetByRetry", Screen::PaySheet, kProvider, Way::Retry},
    // The tab's pull-down already asked again; coming back to it did not.
    {"MeHeaderOnReturn", Screen::MeHeader, "member", Way::Return},
};

class ReloadAfterFailureTest : public testsupport::RoadTest, public ::testing::WithParamInterface<ReloadCase> {
protected:
    // Opens the screen of the case while its route finds the shop away.
    ViewController* open(Screen screen)
    {
        switch (screen) {
        case Screen::StorePage:
        case Screen::StoreStatus: {
            auto* store = new StoreDetailViewController;
            store->setStoreId(kStore);
            return push(store);
        }
        case Screen::BillEntry: {
            auto* bill = new OrderPayViewController;
            bill->setOrderInfo(QVariantMap{{"store_id", kStore}, {"store_name", QStringLiteral("禾悦坊测试店")}});
            return push(bill);
        }
        case Screen::Payment: {
            auto* pay = new PayMoneyViewController;
            pay->setStoreId(kStore);
            pay->setOrderInfo(QVariantMap{{"order_sn", "20260101000001"},
                                          {"pay_amount", "85.00"},
                                          {"store_id", kStore},
                                          {"store_name", QStringLiteral("禾悦坊测试店")},
                                          {"remaining_time", "1800"}});
            return push(pay);
        }
        case Screen::PaySheet:
            MessagingPayService::instance().sendReq({QStringLiteral("1900000000"), QStringLiteral("wx-prepay-1"),
                                                     QStringLiteral("Sign=WXPay"), QStringLiteral("n"), 1, {}});
            waitUntil([&] { return !PaySheet::visibleSheets(window.data()).isEmpty(); });
            return nullptr;
        case Screen::MeHeader:
            main->tabBar()->tapItem(kMeTab);
            wait();
            return stack(kMeTab)->viewControllers().value(0);
        }
        return nullptr;
    }

    ViewController* push(ViewController* screen)
    {
        nav->pushViewController(screen, false);
        wait();
        return screen;
    }

    bool loaded(Screen screen, ViewController* shown)
    {
        switch (screen) {
        case Screen::StorePage:
        case Screen::StoreStatus: {
            auto* store = qobject_cast<StoreDetailViewController*>(shown);
            return !store->storeDetailInfoDict().isNull() && store->canOrder();
        }
        case Screen::BillEntry:
            return qobject_cast<OrderPayViewController*>(shown)->headerView() != nullptr;
        case Screen::Payment:
            return qobject_cast<PayMoneyViewController*>(shown)->headerView() != nullptr;
        case Screen::PaySheet: {
            const QList<PaySheet*> sheets = PaySheet::visibleSheets(window.data());
            return sheets.size() == 1 && sheets.first()->amount() == QLatin1String("85.00")
                && sheets.first()->buttonFor(PayChoice::Pay)->isVisible();
        }
        case Screen::MeHeader:
            return qobject_cast<MyInfoController*>(shown)->headerView()->mulLable()->text() == QStringLiteral("金卡会员");
        }
        return false;
    }

    bool retryShown(ViewController* shown)
    {
        QWidget* root = shown ? shown->view() : window.data();
        return testsupport::findAccessible(root, kRetry) != nullptr;
    }

    void comeBack(Screen screen, ViewController* shown)
    {
        if (screen == Screen::MeHeader) {
            main->tabBar()->tapItem(0);
            wait();
            main->tabBar()->tapItem(kMeTab);
            wait();
            return;
        }
        nav->pushViewController(new BaseViewController, false);
        wait();
        nav->popViewController(false);
        wait();
        ASSERT_EQ(nav->topViewController(), shown);
    }
};

TEST_P(ReloadAfterFailureTest, LoadsAgainOnceTheShopIsBack)
{
    const ReloadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
    ASSERT_NO_FATAL_FAILURE(launch());
    wait();
    server.script(c.failingKey, Reply::closed());
    if (c.screen == Screen::PaySheet)
        server.scriptOnce(kProvider, Reply::closed());
    ViewController* shown = open(c.screen);
    letTipsGo();
    ASSERT_FALSE(loaded(c.screen, shown)) << "the shop was not away";
    if (c.screen == Screen::StoreStatus) {
        // Not greyed as "商家失效": a tap may ask again.
        EXPECT_TRUE(qobject_cast<StoreDetailViewController*>(shown)->payButton()->isEnabled());
    } else if (c.screen != Screen::MeHeader) {
        EXPECT_TRUE(retryShown(shown));
    }
    if (c.screen == Screen::PaySheet) // nothing to confirm without the amount
        EXPECT_FALSE(PaySheet::visibleSheets(window.data()).first()->buttonFor(PayChoice::Pay)->isVisible());

    // The shop is back.
    server.clearScript(c.failingKey);
    if (c.screen == Screen::PaySheet)
        server.script(kProvider, Reply::json(QJsonObject{{"merchant_name", QStringLiteral("禾悦坊测试店")},
                                                         {"total_fee", "85.00"}}));
    switch (c.way) {
    case Way::Retry: {
        QWidget* root = shown ? shown->view() : window.data();
        ASSERT_TRUE(testsupport::pressAccessible(root, kRetry));
        break;
    }
    case Way::Return:
        ASSERT_NO_FATAL_FAILURE(comeBack(c.screen, shown));
        break;
    case Way::Buy:
        ASSERT_TRUE(tap(qobject_cast<StoreDetailViewController*>(shown)->payButton()));
        break;
    }
    wait();
    EXPECT_TRUE(waitUntil([&] { return loaded(c.screen, shown); }));
    if (c.screen != Screen::PaySheet && c.screen != Screen::MeHeader)
        EXPECT_FALSE(retryShown(shown));
    if (c.way == Way::Buy)
        EXPECT_NE(waitForScreen<OrderPayViewController>(), nullptr);
}

// From the keyboard, with a screen reader: the retry is an alert named by
// its line that takes the focus on arrival; what it covers is neither read
// nor reached by Tab; pressed once the shop is back, the focus goes to the
// page's first control, not to whatever followed the retry (客服 below a
// store).
TEST_F(ReloadAfterFailureTest, RetryHoldsTheFocusAndCoversThePage)
{
    struct Case {
        const char* name;
        Screen screen;
        QString failingKey;
    };
    const Case cases[] = {
        {"the store page", Screen::StorePage, "store/get_store_detail"},
        {"the bill entry", Screen::BillEntry, "member/getDODPrice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
        ASSERT_NO_FATAL_FAILURE(launch());
        wait();
        testsupport::HeldReader reader;
        // The keyboard in use, as after a Tab on the home page.
        ASSERT_FALSE(KeyboardNavigation::focusChain(window).isEmpty());
        KeyboardNavigation::giveFocus(KeyboardNavigation::focusChain(window).first());
        server.script(c.failingKey, Reply::closed());
        ViewController* shown = open(c.screen);
        letTipsGo();
        reader.look(window);
        ASSERT_FALSE(loaded(c.screen, shown));

        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->accessibleName(), kRetry);
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(focus->parentWidget());
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        EXPECT_EQ(alert->text(QAccessible::Name), QStringLiteral("加载失败，请检查网络后重试"));
        TableView* covered = c.screen == Screen::StorePage
            ? qobject_cast<StoreDetailViewController*>(shown)->tableView()
            : qobject_cast<OrderPayViewController*>(shown)->tableView();
        for (QWidget* control : KeyboardNavigation::focusChain(window))
            EXPECT_FALSE(covered->isAncestorOf(control)) << describe(control).toStdString() << " is reached under the retry";
        for (const QStringList& words : {reader.readable(window), testsupport::HeldReader::readableAfresh(window)})
            EXPECT_FALSE(words.contains(QStringLiteral("商家介绍"))) << "read under the retry";

        server.clearScript(c.failingKey);
        ASSERT_TRUE(KeyboardNavigation::instance()->pressFocused());
        wait();
        ASSERT_TRUE(waitUntil([&] { return loaded(c.screen, shown); }));
        const QList<QWidget*> page = KeyboardNavigation::focusChain(shown, false);
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(describe(QApplication::focusWidget()).toStdString(), describe(page.first()).toStdString());
        reader.look(window);
        EXPECT_EQ(reader.leftHidden().join(QLatin1Char('|')).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ReloadAfterFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
