#include "platform/overlay/Overlay.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/TabBarController.h"
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

using namespace testsupport;

namespace {

class AccessibilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // As the app's Window does.
        Accessibility::installInterfaces();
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

TEST_F(AccessibilityTest, ACountdownIsOneQuietSentence)
{
    auto* before = new QLabel(QStringLiteral("请在"), window);
    auto* count = new QLabel(QStringLiteral("29分59秒"), window);
    auto* after = new QLabel(QStringLiteral("内完成支付"), window);
    Accessibility::makeQuietFigure(count, before->text(), after->text());
    Accessibility::foldCaption(before);
    Accessibility::foldCaption(after);
    for (QLabel* label : {before, count, after})
        label->show();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(count);
    EXPECT_EQ(findAccessible(window, QStringLiteral("请在29分59秒内完成支付")), iface);
    count->setText(QStringLiteral("29分58秒"));
    // Read as it is now when a reader comes to it: name, text and value.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("请在29分58秒内完成支付"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("29分58秒"));
    ASSERT_TRUE(iface->textInterface());
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
              QStringLiteral("请在29分58秒内完成支付"));
    // The pieces are not heard apart; a label with a name of its own tells
    // readers nothing when its text changes each second.
    for (const QString& piece : {QStringLiteral("请在"), QStringLiteral("29分58秒"), QStringLiteral("内完成支付")})
        EXPECT_TRUE(findAllAccessible(window, piece).isEmpty()) << piece.toStdString();
    EXPECT_FALSE(count->accessibleName().isEmpty());
}

TEST_F(AccessibilityTest, WhatIsHiddenFromReadersIsNotMetUntilItIsBack)
{
    auto* list = new QWidget(window);
    list->setGeometry(0, 0, 200, 200);
    auto* row = new QPushButton(QStringLiteral("深圳市"), list);
    list->show();
    ASSERT_TRUE(findAccessible(window, QStringLiteral("深圳市"), QAccessible::Button));
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(list);
    const QAccessible::Role role = known->role();

    Accessibility::setHiddenFromReaders(list, true);
    EXPECT_TRUE(Accessibility::isHiddenFromReaders(list));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    // The same object readers knew, its state as Qt gives it (a reader keeps
    // a state it read and is told only "showing" again), and nothing in it.
    EXPECT_EQ(iface, known);
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_TRUE(iface->rect().isEmpty());
    EXPECT_EQ(iface->childCount(), 0);
    EXPECT_EQ(iface->role(), role);
    EXPECT_FALSE(findAccessible(window, QStringLiteral("深圳市")));
    // Still there for the eye and the finger.
    EXPECT_TRUE(row->isVisible());

    Accessibility::setHiddenFromReaders(list, false);
    EXPECT_TRUE(findAccessible(window, QStringLiteral("深圳市"), QAccessible::Button));
    EXPECT_FALSE(Accessibility::isControl(list));

    // A label keeps what Qt reads of it: its text stays its name.
    auto* tip = new QLabel(QStringLiteral("支付中"), window);
    tip->show();
    Accessibility::setHiddenFromReaders(tip, true);
    Accessibility::setHiddenFromReaders(tip, false);
    EXPECT_TRUE(findAccessible(window, QStringLiteral("支付中")));
}

TEST_F(AccessibilityTest, ASheetOrAlertHidesWhatItCoversFromReaders)
{
    auto* screen = new QWidget(window);
    screen->setGeometry(window->rect());
    new QPushButton(QStringLiteral("银行卡支付"), screen);
    screen->show();
    struct Case {
        const char* name;
        bool withControl; // a sheet or alert; a spinner has none
        bool hides;
    };
    const Case cases[] = {{"a sheet", true, true}, {"a spinner", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* overlay = new Overlay(window);
        if (c.withControl)
            new QPushButton(QStringLiteral("确认支付"), overlay);
        overlay->show();
        EXPECT_EQ(findAccessible(window, QStringLiteral("银行卡支付")) == nullptr, c.hides);
        if (c.withControl)
            EXPECT_TRUE(findAccessible(window, QStringLiteral("确认支付")));
        // A tip raised over the sheet is still heard.
        auto* tip = new QLabel(QStringLiteral("支付中"), window);
        tip->show();
        tip->raise();
        EXPECT_TRUE(findAccessible(window, QStringLiteral("支付中")));
        delete tip;
        overlay->removeFromSuperview();
        EXPECT_TRUE(findAccessible(window, QStringLiteral("银行卡支付")));
    }
}

TEST_F(AccessibilityTest, AGroupIsPassedThroughToItsControls)
{
    auto* picture = new QLabel(window);
    picture->setGeometry(0, 0, 375, 667);
    auto* start = new QPushButton(picture);
    start->setAccessibleName(QStringLiteral("立即体验"));
    Accessibility::makeGroup(picture);
    picture->show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    EXPECT_EQ(iface->role(), QAccessible::Grouping);
    EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(Accessibility::isControl(picture));
    EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(pressAccessible(window, QStringLiteral("立即体验"), QAccessible::Button));
}

// A label is found where it shows: a row scrolled up under the navigation
// bar, or a pull-down header above a list's top, has no area for a reader
// that reviews the screen by where things are; a label hidden on screen
// says nothing, and never reads as "not visible" (a reader would keep it).
TEST_F(AccessibilityTest, ALabelIsFoundWhereItShows)
{
    // A list below a 64-point bar: its content moves up as it scrolls.
    auto* list = new QWidget(window);
    list->setGeometry(0, 64, 375, 300);
    auto* content = new QWidget(list);
    // The pull-down header lies above the first row, out of the list's top.
    auto* pull = new QLabel(QStringLiteral("下拉刷新数据"), content);
    pull->setGeometry(0, 0, 375, 50);
    auto* title = new QLabel(QStringLiteral("优惠说明"), content);
    title->setGeometry(15, 50, 200, 40);
    list->show();
    const QPoint top = list->mapToGlobal(QPoint(0, 0));

    struct Case {
        const char* name;
        int offset; // how far the content has scrolled up
        QRect title; // where a reader finds 优惠说明, from the list's top left
        QRect pull;
    };
    const Case cases[] = {
        {"at the top", 0, QRect(15, 0, 200, 40), QRect()},
        {"half under the bar", 20, QRect(15, 0, 200, 20), QRect()},
        {"all under the bar", 60, QRect(), QRect()},
        {"pulled down", -30, QRect(15, 30, 200, 40), QRect(0, 0, 375, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->setGeometry(0, -50 - c.offset, 375, 650);
        QAccessibleInterface* titleIface = QAccessible::queryAccessibleInterface(title);
        QAccessibleInterface* pullIface = QAccessible::queryAccessibleInterface(pull);
        EXPECT_EQ(titleIface->role(), QAccessible::StaticText);
        EXPECT_EQ(titleIface->text(QAccessible::Name), QStringLiteral("优惠说明"));
        EXPECT_EQ(titleIface->rect(), c.title.isEmpty() ? QRect() : c.title.translated(top));
        EXPECT_EQ(pullIface->rect(), c.pull.isEmpty() ? QRect() : c.pull.translated(top));
    }

    title->hide();
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(title);
    EXPECT_FALSE(hidden->state().invisible);
    EXPECT_TRUE(hidden->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(hidden->rect().isEmpty());
}

// The loading overlay is told to readers once its wait has lasted a while:
// a quick load says nothing, a long one "加载中" once, however long it lasts.
TEST_F(AccessibilityTest, ALongLoadIsHeardOnce)
{
    struct Case {
        const char* name;
        double up; // seconds the overlay stays
        int heard;
    };
    const Case cases[] = {
        {"a quick load", ProgressHUD::kReaderNoticeDelay / 2, 0},
        {"a long load", ProgressHUD::kReaderNoticeDelay + 0.1, 1},
        {"a very long load (the shop paused)", 93, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldReader reader;
        auto* hud = new ProgressHUD(window);
        hud->setMode(ProgressHUD::Mode::CustomView);
        hud->setCustomView(new QWidget);
        hud->show(false);
        for (double t = 0; t < c.up; t += 0.5)
            clock().advance(0.5);
        const QStringList notices = reader.showingEvents().filter(QStringLiteral("+QWidget 加载中"));
        EXPECT_EQ(notices.size(), c.heard) << reader.showingEvents().join(QLatin1Char('|')).toStdString();
        if (c.heard) {
            QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(hud->readerNotice());
            EXPECT_EQ(notice->role(), QAccessible::Notification);
            EXPECT_EQ(notice->text(QAccessible::Name), QStringLiteral("加载中"));
        }
        hud->hide(false);
        // Shown again: a new wait, heard again once it lasts.
        hud->show(false);
        clock().advance(ProgressHUD::kReaderNoticeDelay + 0.1);
        EXPECT_EQ(reader.showingEvents().filter(QStringLiteral("+QWidget 加载中")).size(), c.heard + 1);
        delete hud;
    }
}

// Tab buttons are selectable and say which one is selected; readers are
// told as the selection moves.
TEST_F(AccessibilityTest, TabButtonsSayWhichIsSelected)
{
    auto* bar = new TabBar(window);
    bar->setGeometry(0, 600, 375, TabBar::kHeight);
    bar->setItemTitles({QStringLiteral("首页"), QStringLiteral("商家"), QStringLiteral("个人")});
    bar->show();
    struct Step {
        int select;
        const char* selected; // the one tab that says it is selected
    };
    const Step steps[] = {{0, "首页"}, {2, "个人"}, {1, "商家"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selected);
        bar->setSelectedIndex(step.select);
        for (TabBarItem* item : bar->items()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(iface);
            EXPECT_EQ(iface->role(), QAccessible::PageTab);
            EXPECT_TRUE(iface->state().selectable);
            const bool selected = item->title() == QString::fromUtf8(step.selected);
            EXPECT_EQ(bool(iface->state().selected), selected) << item->title().toStdString();
            EXPECT_EQ(iface->text(QAccessible::Description).isEmpty(), !selected) << item->title().toStdString();
        }
    }
    // Pressed as readers press: a tap.
    int tapped = -1;
    QObject::connect(bar, &TabBar::itemTapped, [&](int index) { tapped = index; });
    EXPECT_TRUE(pressAccessible(window, QStringLiteral("个人"), QAccessible::PageTab));
    EXPECT_EQ(tapped, 2);
}

// A reader busy elsewhere asks a tip for its words after it has gone: the
// gone tip still says them, and is no longer shown.
TEST_F(AccessibilityTest, AGoneTipStillAnswersALateReader)
{
    HeldReader reader;
    auto* tip = new ProgressHUD(window);
    tip->setMode(ProgressHUD::Mode::Text);
    tip->setLabelText(QStringLiteral("订单已取消"));
    tip->setRemoveFromSuperViewOnHide(true);
    tip->show(false);
    QPointer<ProgressHUD> gone(tip);
    tip->hide(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone) << "deleted at once";
    EXPECT_TRUE(ProgressHUD::visibleHUDs(window).isEmpty());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(gone.data());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("订单已取消"));
}
