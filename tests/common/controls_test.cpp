/*
 * Drives the shared custom controls through real clicks, key presses and the test clock, then
 * checks geometry, callbacks and what stays on screen. The fixture gives each test a shown key
 * window. Overlays such as pickers, alerts and notices are found through their visible lists or
 * the window's children. Timed behaviour, such as bar animations and the countdown, moves only
 * when clock().advance is called, so assertions between advances see intermediate states.
 * Delegates, blocks and notification observers record into locals that the test then compares.
 */
#include "support/TestSupport.h"

#include "common/controls/CommonPickerView.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomLabel.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "common/controls/CustomTimeButton.h"
#include "common/controls/PKPTextView.h"
#include "common/controls/SegmentedControl.h"
#include "common/controls/showError.h"
#include "platform/KeyWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/overlay/AlertView.h"
#include "platform/overlay/PickerView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using testsupport::AppTest;

namespace {

class ControlsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
    }
    // Clicks the window's native handle at a window position, so the event goes to whatever widget
    // lies on top there, overlays included.
    void tapWindowAt(QPoint pos) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos); }

    QWidget* window = nullptr;
};

// Also a QObject: the freed-delegate test deletes one and expects the bar's delegate to read null
// afterwards.
class RecordingDelegate : public QObject, public SegmentedControlDelegate {
public:
    // Appends every index it is told, in order, so repeated selections show up as repeats.
    void SegmentedControlSelectAtIndex(int index) override { told << index; }
    QList<int> told;
};

SegmentedControl* makeBar(QWidget* window, const QStringList& titles, SegmentedControlDelegate* d)
{
    // The bar sits at y 64 across the full window width, 40 high; the expected button and line
    // rectangles below depend on this.
    auto* bar = new SegmentedControl(QRect(0, 64, window->width(), 40), window);
    bar->initWithOriginY(64, titles, d);
    bar->show();
    return bar;
}

} // namespace

TEST_F(ControlsTest, SegmentedBarWithFewTitlesSlidesTheLineWithoutScrolling)
{
    // 320 wide with four titles gives each button 80, so all fit and the content offset stays 0.
    window->resize(320, 568);
    RecordingDelegate delegate;
    auto* bar = makeBar(window, {"全部", "待付款", "待评价", "已完成"}, &delegate);
    const auto& buttons = bar->array4Btn();
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->geometry(), QRect(80 * i, 0, 80, 40));
    EXPECT_EQ(bar->selectedIndex(), 0);
    // The line is inset 5 on each side of the selected button, 70 of 80, and is 2 high starting at
    // y 39.
    EXPECT_EQ(bar->bottomLineView()->geometry(), QRect(5, 39, 70, 2));

    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(delegate.told, QList<int>{2});
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_FALSE(buttons[0]->isChecked());
    // The line's slide lasts 0.2 seconds. At 0.19 it has not arrived; 0.01 later it is at 80 times
    // 2 plus 5, which is 165.
    clock().advance(0.19);
    EXPECT_NE(bar->bottomLineView()->x(), 165);
    clock().advance(0.01);
    EXPECT_EQ(bar->bottomLineView()->geometry(), QRect(165, 39, 70, 2));
    EXPECT_EQ(bar->contentOffsetX(), 0);

    // The selected title again: the delegate is told again, it stays selected.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(delegate.told, (QList<int>{2, 2}));
    EXPECT_TRUE(buttons[2]->isChecked());
}

TEST_F(ControlsTest, SegmentedBarWithManyTitlesScrollsToKeepTheSelectionInView)
{
    window->resize(320, 568);
    RecordingDelegate delegate;
    auto* bar = makeBar(window, {"一", "二", "三", "四", "五", "六", "七"}, &delegate);
    struct Case {
        int index;
        int offset;
    };
    // Seven 80-wide buttons make 560 of content in 320, so the offset runs from 0 to 240. The
    // offset centres the selection as 80 times index minus 120, clamped. Index 5 gives 280, capped
    // to 240; index 1 gives -40, raised to 0; index 2 gives 40.
    const Case cases[] = {{3, 120}, {5, 240}, {0, 0}, {6, 240}, {4, 200}, {1, 0}, {2, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        bar->changeSegmentedControlWithIndex(c.index);
        EXPECT_EQ(delegate.told.last(), c.index);
        // The scroll settles within 0.3 seconds and the line within 0.5 in all, ending at 80 times
        // the index plus 5.
        clock().advance(0.3);
        EXPECT_EQ(bar->contentOffsetX(), c.offset);
        clock().advance(0.2);
        EXPECT_EQ(bar->bottomLineView()->x(), 80 * c.index + 5);
    }
}

TEST_F(ControlsTest, SegmentedBarRefusesAnIndexOutOfRange)
{
    RecordingDelegate delegate;
    auto* bar = makeBar(window, {"全部", "待付款", "待评价", "已完成"}, &delegate);
    // Index 4 is one past the last of four titles. An alert with a single ok button appears, the
    // delegate hears nothing, and the selection stays 0.
    bar->changeSegmentedControlWithIndex(4);
    const auto alerts = AlertView::visibleAlerts(window);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title(), "提示");
    EXPECT_EQ(alerts[0]->message(), "index 超出范围");
    EXPECT_EQ(alerts[0]->buttonTitles(), QStringList{"ok"});
    EXPECT_TRUE(delegate.told.isEmpty());
    EXPECT_EQ(bar->selectedIndex(), 0);
    // Dismisses the first alert so the count below reflects only the one raised for -1.
    EXPECT_TRUE(AlertView::tapButton(window, "ok"));

    bar->changeSegmentedControlWithIndex(-1);
    EXPECT_EQ(AlertView::visibleAlerts(window).size(), 1);

    // After two refusals, a valid index still reaches the delegate, which had heard nothing until
    // now.
    bar->changeSegmentedControlWithIndex(2);
    EXPECT_EQ(delegate.told, QList<int>{2});
}

TEST_F(ControlsTest, SegmentedBarForgetsADelegateThatIsGone)
{
    auto* delegate = new RecordingDelegate;
    auto* bar = makeBar(window, {"全部", "待付款"}, delegate);
    delete delegate;
    bar->changeSegmentedControlWithIndex(1); // must not reach the freed delegate
    EXPECT_EQ(bar->selectedIndex(), 1);
    // The bar has dropped its pointer to the deleted delegate.
    EXPECT_EQ(bar->delegate(), nullptr);
}

TEST_F(ControlsTest, PickerSheetReportsWheelStopsAndTheChoice)
{
    QList<QPair<QString, int>> heard;
    auto* sheet = new CommonPickerView("性别", {"男", "女", "保密"});
    sheet->show();
    // The block is set after show and records every title and index it is given.
    sheet->setGetSelectedBlock([&](const QString& title, int index) { heard << qMakePair(title, index); });
    ASSERT_EQ(CommonPickerView::visiblePickers(), QList<CommonPickerView*>{sheet});
    EXPECT_EQ(sheet->titleNameLabel()->text(), "性别");
    EXPECT_EQ(sheet->pickerView()->rowCount(), 3);
    EXPECT_EQ(sheet->pickerView()->rowHeight(), 40);
    EXPECT_EQ(sheet->pickerView()->selectedRow(), 0);

    // Each wheel stop is reported at once. The sure button then reports the current row again
    // before the sheet closes, giving three entries.
    sheet->pickerView()->spinToRow(2);
    sheet->pickerView()->spinToRow(1);
    QTest::mouseClick(sheet->sureButton(), Qt::LeftButton);
    EXPECT_EQ(heard, (QList<QPair<QString, int>>{{"保密", 2}, {"女", 1}, {"女", 1}}));
    EXPECT_TRUE(CommonPickerView::visiblePickers().isEmpty());
}

TEST_F(ControlsTest, PickerSheetClosesSilentlyOnATapBesideTheBox)
{
    int calls = 0;
    auto* sheet = new CommonPickerView("学历", {"本科", "硕士"});
    sheet->show();
    sheet->setGetSelectedBlock([&](const QString&, int) { ++calls; });
    // On the wheel: the sheet stays.
    const QPoint onWheel =
        sheet->pickerView()->mapTo(window, sheet->pickerView()->rect().center());
    // Maps the wheel centre to window coordinates; a tap there lands inside the box, so the sheet
    // must stay.
    tapWindowAt(onWheel);
    EXPECT_EQ(CommonPickerView::visiblePickers().size(), 1);
    // A point near the top of the window, outside the box, closes the sheet without calling the
    // block.
    tapWindowAt(QPoint(187, 100));
    EXPECT_TRUE(CommonPickerView::visiblePickers().isEmpty());
    EXPECT_EQ(calls, 0);

    // With no rows the sure button only closes.
    auto* empty = new CommonPickerView("空", {});
    empty->show();
    empty->setGetSelectedBlock([&](const QString&, int) { ++calls; });
    QTest::mouseClick(empty->sureButton(), Qt::LeftButton);
    EXPECT_TRUE(CommonPickerView::visiblePickers().isEmpty());
    // calls counts both sheets together and is still 0.
    EXPECT_EQ(calls, 0);
}

TEST_F(ControlsTest, NoticeButtonActsByTypeCode)
{
    QObject observer;
    QVariantList posted;
    // Collects the object of every AlertYesorNO post. The observer is removed at the end so the
    // lambda's captured locals are not reached after the test.
    NotificationCenter::defaultCenter().addObserver(
        &observer, "AlertYesorNO", [&](const QVariant& object) { posted << object; });

    struct Case {
        QString typeCode;
        bool staysUp;
        int posts;
    };
    // home closes the notice and posts nothing, cusume stays up and posts yes, and any other code
    // stays up and posts nothing.
    const Case cases[] = {{"home", false, 0}, {"cusume", true, 1}, {"other", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode.toStdString());
        posted.clear();
        auto* notice = new showError(
            {{"typeCode", c.typeCode}, {"btnValue", "知道了"}, {"title", "此功能即将开通"}}, window);
        notice->setGeometry(window->rect());
        notice->show();
        EXPECT_EQ(notice->recommendCode()->text(), "此功能即将开通");
        EXPECT_EQ(notice->acceptCLick()->text(), "知道了");
        QTest::mouseClick(notice->acceptCLick(), Qt::LeftButton);
        EXPECT_EQ(showError::visibleNotices(window).contains(notice), c.staysUp);
        EXPECT_EQ(posted.size(), c.posts);
        if (c.posts)
            EXPECT_EQ(posted[0].toString(), "yes");
        // Notices that stay up are deleted here, so each case starts with only its own notice over
        // the window.
        if (c.staysUp)
            delete notice;
    }
    NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(ControlsTest, NoticeTextAndButtonSitOnAWhiteBox)
{
    auto* notice = new showError({{"typeCode", "cusume"}, {"btnValue", "取消"}, {"title", "此功能即将开通"}}, window);
    notice->setGeometry(window->rect());
    notice->show();
    // Grabs the notice as drawn and samples pixels around its label and button.
    const QImage drawn = notice->grab().toImage();
    const QRect text = notice->recommendCode()->geometry();
    const QRect button = notice->acceptCLick()->geometry();
    // White beside the text and between text and button; dimmed outside the box.
    EXPECT_EQ(QColor(drawn.pixel(text.left() - 5, text.center().y())), QColor(Qt::white));
    EXPECT_EQ(QColor(drawn.pixel(button.left() - 5, button.center().y())), QColor(Qt::white));
    EXPECT_EQ(QColor(drawn.pixel(text.center().x(), (text.bottom() + button.top()) / 2)), QColor(Qt::white));
    EXPECT_NE(QColor(drawn.pixel(5, 5)), QColor(Qt::white));
    // 40 below the button lies outside the white box, so the dimmed backdrop shows there, as at
    // the corner 5,5.
    EXPECT_NE(QColor(drawn.pixel(text.center().x(), button.bottom() + 40)), QColor(Qt::white));
}

TEST_F(ControlsTest, SimpleAlertButtons)
{
    int sure = 0;
    auto* alert = new CustomSimpleAlertView("您还没有登录,是否现在登录?");
    alert->setSureButtonBlock([&] { ++sure; });
    alert->show();
    ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(), QList<CustomSimpleAlertView*>{alert});
    // The alert covers the whole 375 by 667 window.
    EXPECT_EQ(alert->geometry(), QRect(0, 0, 375, 667));
    // The box's vertical constraint is 40 percent of the height, truncated: 0.4 times 667 is
    // 266.8, so 266.
    EXPECT_EQ(alert->bgViewConstraintY(), int(0.4 * 667));
    // Cancel closes without calling the sure block.
    QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(sure, 0);

    auto* again = new CustomSimpleAlertView("请先登录");
    again->setSureButtonBlock([&] { ++sure; });
    again->show();
    QTest::mouseClick(again->sureButton(), Qt::LeftButton);
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(sure, 1);

    auto* bare = new CustomSimpleAlertView("没有回调");
    bare->show();
    // With no block set, sure still closes the alert.
    QTest::mouseClick(bare->sureButton(), Qt::LeftButton);
    EXPECT_TRUE(CustomSimpleAlertView::visibleAlerts().isEmpty());
}

TEST_F(ControlsTest, TextViewPlaceholderFollowsTheText)
{
    auto* view = new PKPTextView(window);
    view->setGeometry(10, 80, 355, 150);
    view->show();
    EXPECT_FALSE(view->isDrawingPlaceholder()); // no placeholder yet
    view->setPlaceholder("请输入您的宝贵意见");
    // Empty text plus a placeholder means the placeholder is drawn. Typing a character hides it,
    // and Backspace back to empty draws it again.
    EXPECT_TRUE(view->isDrawingPlaceholder());

    view->setFocus();
    QTest::keyClicks(view, "a");
    EXPECT_FALSE(view->isDrawingPlaceholder());
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(view->isDrawingPlaceholder());

    view->setText("已有内容");
    EXPECT_FALSE(view->isDrawingPlaceholder());
    view->setText("");
    EXPECT_TRUE(view->isDrawingPlaceholder());

    view->setPlaceholderTextColor(QColor()); // counts at the next decision
    EXPECT_TRUE(view->isDrawingPlaceholder());
    view->setText("");
    // An invalid placeholder colour takes effect at the next text change; an empty text then no
    // longer draws the placeholder.
    EXPECT_FALSE(view->isDrawingPlaceholder());
}

TEST_F(ControlsTest, CountdownRuns121TicksThenComesBack)
{
    auto* control = new CustomTimeButton(QRect(250, 200, 100, 36), window);
    control->show();
    CustomButton* button = control->timeButton();
    int taps = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });
    // The idle button has tag 700, its title and the red background, which the end of the
    // countdown must restore.
    EXPECT_EQ(button->tag(), 700);
    EXPECT_EQ(button->text(), "获取验证码");
    EXPECT_EQ(button->backgroundColor(), QColor(246, 65, 64));

    // Starting creates the number and text labels and empties and disables the button, so the
    // click below is not delivered.
    control->startTime();
    ASSERT_NE(control->numberLabel(), nullptr);
    ASSERT_NE(control->textLabel(), nullptr);
    EXPECT_EQ(control->textLabel()->text(), "秒后重新获取");
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);

    // The first tick is at once; then one a second down to 1.
    QStringList shown{control->numberLabel()->text()};
    // 119 advances after the immediate first tick give 120 readings, from 120 down to 1, and the
    // button stays disabled throughout.
    for (int second = 1; second < 120; ++second) {
        clock().advance(1.0);
        ASSERT_NE(control->numberLabel(), nullptr) << second;
        shown << control->numberLabel()->text();
    }
    EXPECT_EQ(shown.size(), 120);
    EXPECT_EQ(shown.first(), "120");
    EXPECT_EQ(shown[1], "119");
    EXPECT_EQ(shown.last(), "1");
    EXPECT_FALSE(button->isEnabled());

    clock().advance(1.0); // the 121st tick
    // Both labels are removed, and the button comes back enabled with its title and colour.
    // Remaining resets to 120 for the next run.
    EXPECT_EQ(control->numberLabel(), nullptr);
    EXPECT_EQ(control->textLabel(), nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "获取验证码");
    EXPECT_EQ(button->backgroundColor(), QColor(246, 65, 64));
    EXPECT_FALSE(control->isCounting());
    EXPECT_EQ(control->remainingSeconds(), 120);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // And it can run again from the top.
    control->startTime();
    // The restart shows 120 at once, then 119, 118 and 117 after three seconds.
    clock().advance(3.0);
    EXPECT_EQ(control->numberLabel()->text(), "117");
}

TEST_F(ControlsTest, CountdownStartedTwiceOrFreedMidwayStaysSound)
{
    auto* control = new CustomTimeButton(QRect(0, 0, 100, 36), window);
    control->startTime();
    clock().advance(10);
    control->startTime(); // starts over, one timer only
    clock().advance(1);
    // The restart shows 120 at once, so one second later it reads 119, not a value carried over
    // from the first run.
    EXPECT_EQ(control->numberLabel()->text(), "119");
    // Only the number and text labels exist, so the second start did not add another pair.
    EXPECT_EQ(control->findChildren<CustomLabel*>().size(), 2);
    delete control;
    clock().advance(200); // nothing left to fire
    // Deleting the control mid-count leaves no timer pending on the test clock.
    EXPECT_EQ(clock().pendingCount(), 0);
}
