#include "platform/ui/Accessibility.h"
#include "support/TestSupport.h"

#include <QAccessibleActionInterface>
#include <QLabel>
#include <QWidget>

using namespace testsupport;

namespace {

class AccessibilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = showKeyWindow();
    }
    QWidget* window = nullptr;
};

} // namespace

TEST_F(AccessibilityTest, ATappableWidgetIsAButtonThatPressesLikeATap)
{
    auto* tile = new QWidget(window);
    tile->setGeometry(0, 0, 80, 80);
    tile->show();
    int taps = 0;
    Accessibility::makeButton(tile, QStringLiteral("餐饮"), [&taps] { ++taps; });

    QAccessibleInterface* iface = findAccessible(window, QStringLiteral("餐饮"));
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_TRUE(pressAccessible(window, QStringLiteral("餐饮"), QAccessible::Button));
    EXPECT_EQ(taps, 1);

    // The name follows the widget's; a disabled control does not press.
    tile->setAccessibleName(QStringLiteral("美食"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("美食"));
    tile->setEnabled(false);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);

    // A hidden control is not found by a reader.
    tile->setEnabled(true);
    tile->hide();
    EXPECT_FALSE(findAccessible(window, QStringLiteral("美食")));
}

TEST_F(AccessibilityTest, ARadioRowReportsItsCheckedStateAndGetsItsPressLater)
{
    auto* row = new QWidget(window);
    row->show();
    Accessibility::makeControl(row, Accessibility::Role::RadioButton, QStringLiteral("银行卡支付"));
    EXPECT_TRUE(Accessibility::isControl(row));
    EXPECT_FALSE(Accessibility::hasPressAction(row));

    QAccessibleInterface* iface = findAccessible(window, QStringLiteral("银行卡支付"), QAccessible::RadioButton);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    // Pressing before a press action is given does nothing.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    bool chosen = false;
    Accessibility::setPressAction(row, [&] {
        chosen = true;
        Accessibility::setChecked(row, true);
    });
    EXPECT_TRUE(pressAccessible(window, QStringLiteral("银行卡支付")));
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(iface->state().checked);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}

TEST_F(AccessibilityTest, AFigureReadsItsCaptionAndItsCurrentText)
{
    auto* figure = new QLabel(QStringLiteral("0.00"), window);
    figure->show();
    Accessibility::makeFigure(figure, QStringLiteral("实付金额"));
    figure->setText(QStringLiteral("86.50"));

    QAccessibleInterface* iface = findAccessible(window, QStringLiteral("实付金额"));
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("86.50"));
    EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());
}
