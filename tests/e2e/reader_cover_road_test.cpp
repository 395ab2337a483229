// The road through the must-log-in alert as a screen reader holds it: it
// reviews the window under the alert, then logs in and buys. Each screen
// after is read whole, as a reader that has just started reads it.
#include "support/HeldReader.h"
#include "support/RoadTest.h"

#include "account/EnterLoginViewController.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayViewController.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>

using namespace testsupport;

namespace {

// Adds helpers that act through accessibility, as a screen reader user does, instead of through
// widget pointers.
class ReaderCoverRoadTest : public RoadTest {
protected:
    // Lists are joined with '|' so they compare as strings and print whole in failure messages; an
    // empty list gives "".
    std::string text(const QStringList& list) { return list.join(QLatin1Char('|')).toStdString(); }

    ::testing::AssertionResult typeInto(const QString& name, const QString& words)
    {
        // The field is found by its accessible name among editable text; without an action
        // interface it cannot be focused, so that case fails too.
        QAccessibleInterface* field = findAccessible(window, name, QAccessible::EditableText);
        if (!field || !field->actionInterface())
            return ::testing::AssertionFailure() << "no field named " << name.toStdString();
        field->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        // Keys go to whatever widget holds the focus after the focus action, so typing depends on
        // that action having moved it.
        QTest::keyClicks(QApplication::focusWidget(), words);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ReaderCoverRoadTest, AfterTheMustLogInAlertEveryScreenIsReadWhole)
{
    // The reader is created before launch and keeps what it has read across screens, unlike
    // readableAfresh.
    HeldReader reader;
    ASSERT_NO_FATAL_FAILURE(launch());
    auto* home = qobject_cast<HomePageViewController*>(nav->topViewController());
    ASSERT_TRUE(waitUntil([&] { return !home->hotCityArray().isEmpty(); }));
    ASSERT_TRUE(settled());
    reader.look(window);
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("粤香茶餐厅"), QAccessible::Button));
    auto* detail = waitForScreen<StoreDetailViewController>();
    ASSERT_TRUE(waitUntil([&] { return detail->payButton()->isEnabled(); }));
    ASSERT_TRUE(settled());

    ASSERT_TRUE(pressAccessible(window, QStringLiteral("买单")));
    reader.look(window);
    // Under the alert, the 买单 button behind it must not be readable.
    EXPECT_FALSE(reader.readable(window).contains(QStringLiteral("买单")));
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("确定")));
    ASSERT_TRUE(waitForScreen<EnterLoginViewController>());
    reader.look(window);
    // After login opens, nothing the reader read may be left hidden or announced under an old
    // identity.
    EXPECT_EQ(text(reader.leftHidden()), "");
    EXPECT_EQ(text(reader.toldUnderOldId()), "");
    EXPECT_EQ(text(reader.readable(window)), text(HeldReader::readableAfresh(window)));

    ASSERT_TRUE(typeInto(QStringLiteral("请输入手机号码"), kDemoUser));
    ASSERT_TRUE(typeInto(QStringLiteral("请输入登录密码"), kDemoPassword));
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("登录")));
    // Login returns to the same store page that raised the alert.
    ASSERT_EQ(waitForScreen<StoreDetailViewController>(), detail);
    clock().advance(3); // the welcome tip goes
    ASSERT_TRUE(pressAccessible(window, QStringLiteral("买单")));
    auto* bill = waitForScreen<OrderPayViewController>();
    ASSERT_TRUE(bill);
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() && !bill->isLoading(); }));
    ASSERT_TRUE(typeInto(QStringLiteral("消费总额"), QStringLiteral("100")));
    const QStringList read = reader.readable(window);
    // Entering 100 as the total must show 85.00 as the amount paid.
    EXPECT_TRUE(read.contains(QStringLiteral("实付金额 85.00"))) << text(read);
    EXPECT_EQ(text(read), text(HeldReader::readableAfresh(window)));
}

} // namespace
