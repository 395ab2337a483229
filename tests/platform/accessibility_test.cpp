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

TEST_F(AccessibilityTest, AFigureIsHeardOnceWithItsCaption)
{
    // Readers speak a label's name in one place and its text in another:
    // both carry caption and figure, and a caption label is passed over.
    auto* fixed = new QLabel(QStringLiteral("0.00"), window);
    Accessibility::makeFigure(fixed, QStringLiteral("已优惠"));
    auto* caption = new QLabel(QStringLiteral("实付金额："), window);
    auto* figure = new QLabel(QStringLiteral("0.00"), window);
    Accessibility::makeFigure(figure, caption);
    auto* empty = new QLabel(window);
    Accessibility::makeFigure(empty, QStringLiteral("可获得DOD"));
    auto* own = new QLabel(QStringLiteral("折扣:8.5折"), window);
    Accessibility::makeFigure(own, QStringLiteral("折扣"));
    for (QWidget* w : {static_cast<QWidget*>(fixed), static_cast<QWidget*>(caption), static_cast<QWidget*>(figure),
                       static_cast<QWidget*>(empty), static_cast<QWidget*>(own)})
        w->show();
    figure->setText(QStringLiteral("86.50"));
    fixed->setText(QStringLiteral("3.20"));

    const struct {
        QLabel* label;
        const char* heard;
        const char* value;
    } cases[] = {
        {figure, "实付金额 86.50", "86.50"},
        {fixed, "已优惠 3.20", "3.20"},
        {empty, "可获得DOD", ""},
        // A figure that says its caption itself is not prefixed again.
        {own, "折扣:8.5折", "折扣:8.5折"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.label);
        ASSERT_TRUE(iface);
        EXPECT_EQ(findAccessible(window, QString::fromUtf8(c.heard)), iface);
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8(c.value));
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.heard));
        EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());
    }
    // The caption alone is not heard a second time, and changes with its label.
    QAccessibleInterface* captionIface = QAccessible::queryAccessibleInterface(caption);
    EXPECT_TRUE(captionIface->state().invisible);
    EXPECT_FALSE(Accessibility::isControl(caption));
    caption->setText(QStringLiteral("需支付:"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(figure)->text(QAccessible::Name), QStringLiteral("需支付 86.50"));
}
