/*
 * Tests for the app's overlays: the progress HUD, alerts, action sheets, a bottom sheet and a
 * picker, each placed on a key window that the fixture shows. Delayed hides run on the virtual
 * clock instead of real time. Taps are real mouse events, so hit-testing decides which widget
 * receives them. Static lookups such as visibleHUDs, visibleAlerts and tapButton report what is on
 * screen and press buttons by title. Several cases check cleanup: a callback fires once, a pending
 * hide dies with its view or is cancelled by a new show, and an overlay with an owner goes away
 * when the owner is deleted.
 */
#include "support/TestSupport.h"

#include "platform/KeyWindow.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/AlertView.h"
#include "platform/overlay/BottomSheet.h"
#include "platform/overlay/PickerView.h"
#include "platform/overlay/ProgressHUD.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;

namespace {

class OverlayTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The window is both the overlays' parent and the target for tapWindowAt.
        window = testsupport::showKeyWindow();
    }

    // A click at a window position, hit-tested like a finger's tap.
    void tapWindowAt(QPoint pos) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos); }

    QWidget* window = nullptr;
};

} // namespace

TEST_F(OverlayTest, HudHidesWithoutRealTimeAndCallsBackOnce)
{
    struct Case {
        const char* name;
        bool removeOnHide;
        // A delay below zero means the hide happens at once, with no timer.
        double delay; // < 0: hide at once
    };
    const Case cases[] = {
        {"at once, kept", false, -1},
        {"at once, removed", true, -1},
        {"delayed, removed", true, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hud = new ProgressHUD(window);
        // The QPointer turns null once the HUD is deleted, so the test can check deletion without
        // holding a dangling pointer.
        QPointer<ProgressHUD> guard(hud);
        hud->setMode(ProgressHUD::Mode::Text);
        hud->setLabelText("稍等");
        hud->setRemoveFromSuperViewOnHide(c.removeOnHide);
        int hiddenCalls = 0;
        hud->wasHidden = [&] { ++hiddenCalls; };
        hud->show(true);
        EXPECT_TRUE(hud->isShown());
        EXPECT_EQ(ProgressHUD::visibleHUDs(window), QList<ProgressHUD*>{hud});

        if (c.delay < 0) {
            hud->hide(true);
        } else {
            hud->hide(true, c.delay);
            // Advancing to 0.01 s before the deadline, 1.99 of 2.0, leaves the HUD shown with no
            // callback yet; the final 0.01 reaches the deadline.
            clock().advance(c.delay - 0.01);
            EXPECT_TRUE(hud->isShown());
            EXPECT_EQ(hiddenCalls, 0);
            clock().advance(0.01);
        }
        EXPECT_EQ(hiddenCalls, 1);
        EXPECT_TRUE(ProgressHUD::visibleHUDs(window).isEmpty());
        // A kept HUD stays a child of the window, and a removed one is detached from it.
        EXPECT_EQ(guard->parentWidget() == window, !c.removeOnHide);
        // guard still points to a live object here, because the removed HUD is only deleted when
        // deferred deletions are flushed below.
        guard->hide(true); // hiding twice says nothing more
        EXPECT_EQ(hiddenCalls, 1);
        if (!c.removeOnHide)
            delete hud;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

TEST_F(OverlayTest, ShowingAgainCancelsAPendingHide)
{
    auto* hud = new ProgressHUD(window);
    int hiddenCalls = 0;
    hud->wasHidden = [&] { ++hiddenCalls; };
    hud->show(false);
    // The hide is due at 1.0 s. The second show at 0.5 s must cancel it, so even after 5.5 s the
    // HUD is still up and no callback has fired.
    hud->hide(false, 1.0);
    clock().advance(0.5);
    hud->show(false);
    clock().advance(5);
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hiddenCalls, 0);
}

TEST_F(OverlayTest, HudGoneWithItsViewDropsThePendingHide)
{
    auto* screen = new QWidget(window);
    auto* hud = new ProgressHUD(screen);
    bool called = false;
    hud->wasHidden = [&] { called = true; };
    hud->show(true);
    hud->hide(true, 1.0);
    // Deleting the parent also deletes the HUD, and its pending hide must not call back into the
    // lambda afterwards.
    delete screen;
    clock().advance(2);
    EXPECT_FALSE(called);
}

TEST_F(OverlayTest, HudTakesTouchesOnlyWhileInteractionIsOn)
{
    auto* button = new QPushButton("下单", window);
    button->setGeometry(100, 300, 175, 44);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    const QPoint onButton(180, 320);

    auto* hud = new ProgressHUD(window);
    // With interaction on, the shown HUD covers the window and swallows the tap meant for the
    // button. With interaction off, the tap passes through. Once the HUD is hidden, it blocks
    // nothing, even with interaction on.
    hud->setUserInteractionEnabled(true);
    hud->show(false);
    tapWindowAt(onButton);
    EXPECT_EQ(clicks, 0);

    hud->setUserInteractionEnabled(false);
    tapWindowAt(onButton);
    EXPECT_EQ(clicks, 1);

    hud->setUserInteractionEnabled(true);
    hud->hide(false);
    tapWindowAt(onButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(OverlayTest, HudFollowsItsViewAndCentresItsBox)
{
    auto* spinner = new QWidget;
    spinner->resize(68, 24);
    auto* hud = new ProgressHUD(window);
    hud->setCustomView(spinner);
    hud->show(false);
    window->resize(320, 480);
    EXPECT_EQ(hud->geometry(), QRect(0, 0, 320, 480));
    // The HUD follows the window's resize to 320x480. The 68x24 spinner sits at (126, 228) to
    // (193, 251), so QRect::center gives (159, 239).
    EXPECT_EQ(spinner->geometry().center(), QPoint(160, 240) - QPoint(1, 1));
}

TEST_F(OverlayTest, AlertReportsTheTappedButtonWithoutBlocking)
{
    struct Case {
        QString cancel;
        QStringList others;
        QString tap;
        int expectedIndex;
    };
    const Case cases[] = {
        {"取消", {"去开启"}, "去开启", 1},
        {"取消", {"去开启"}, "取消", 0},
        {"确定", {}, "确定", 0},
        {"", {"一", "二", "三"}, "三", 2},
        {"取消", {"一", "二", "三"}, "二", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap.toStdString());
        QList<int> taps;
        auto* alert = new AlertView("提示", "请开启定位服务", c.cancel, c.others,
                                    [&](int index) { taps << index; });
        alert->show();
        ASSERT_EQ(AlertView::visibleAlerts(window), QList<AlertView*>{alert});
        // The cancel button is index 0 when there is one; with no cancel title the index is -1 and
        // the other buttons start at 0. For example, cancel plus 一, 二, 三 makes 二 index 2.
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel.isEmpty() ? -1 : 0);
        EXPECT_EQ(alert->buttonTitleAtIndex(c.expectedIndex), c.tap);

        // A real click on the button with that accessible name.
        QPushButton* target = nullptr;
        // Buttons are matched by accessible name, and the last match wins.
        for (QPushButton* b : alert->findChildren<QPushButton*>())
            if (b->accessibleName() == c.tap)
                target = b;
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(taps, QList<int>{c.expectedIndex});
        EXPECT_TRUE(AlertView::visibleAlerts(window).isEmpty());
        // Once the alert has closed, tapping by title finds nothing to press.
        EXPECT_FALSE(AlertView::tapButton(window, c.tap));
    }
}

TEST_F(OverlayTest, TapByTitleGoesToTheTopMostAlertAndDismissSaysNothing)
{
    QStringList heard;
    auto* first = new AlertView("一", "", "确定", {}, [&](int i) { heard << QString("first %1").arg(i); });
    auto* second = new AlertView("二", "", "确定", {"再来"},
                                 [&](int i) { heard << QString("second %1").arg(i); });
    first->show();
    second->show();
    EXPECT_EQ(AlertView::visibleAlerts(), (QList<AlertView*>{first, second}));

    // tapButton goes to the top-most alert, so the second alert answers first, then the first one.
    EXPECT_TRUE(AlertView::tapButton(window, "确定"));
    EXPECT_TRUE(AlertView::tapButton(window, "确定"));
    EXPECT_EQ(heard, (QStringList{"second 0", "first 0"}));

    auto* third = new AlertView("三", "", "确定", {}, [&](int) { heard << "third"; });
    third->show();
    // dismiss closes the alert without calling back, so heard keeps its two entries.
    third->dismiss();
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(OverlayTest, AlertWithoutWindowShowsNothing)
{
    // With no key window, show gives the alert no parent, so the test deletes it itself.
    setKeyWindow(nullptr);
    auto* alert = new AlertView("提示", "x", "确定", {});
    alert->show();
    EXPECT_EQ(alert->parentWidget(), nullptr);
    delete alert;
}

TEST_F(OverlayTest, ActionSheetIndexesAndDimTapCancels)
{
    QList<int> taps;
    auto* sheet = new ActionSheet("", "取消", {"拍照", "相册"}, [&](int i) { taps << i; });
    auto* screen = new QWidget(window);
    screen->setGeometry(0, 64, 375, 603);
    sheet->showInView(screen);
    ASSERT_EQ(ActionSheet::visibleActionSheets(window), QList<ActionSheet*>{sheet});
    EXPECT_EQ(sheet->geometry(), window->rect());
    // The cancel button comes after the others: 拍照 is 0, 相册 is 1 and 取消 is 2. The sheet covers the
    // whole window even though it is shown in a screen that starts at y 64.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_TRUE(ActionSheet::tapButton(window, "相册"));
    EXPECT_EQ(taps, QList<int>{1});
    EXPECT_TRUE(ActionSheet::visibleActionSheets(window).isEmpty());

    auto* again = new ActionSheet("", "取消", {"保存二维码"}, [&](int i) { taps << i; });
    again->show();
    // A tap on the dim area counts as cancel, which for a sheet with one option is index 1.
    tapWindowAt(QPoint(187, 100)); // the dim area above the panel
    EXPECT_EQ(taps, (QList<int>{1, 1}));
    EXPECT_TRUE(ActionSheet::visibleActionSheets(window).isEmpty());
}

TEST_F(OverlayTest, BottomSheetClosesOnADimTapOnly)
{
    auto* sheet = new BottomSheet;
    auto* panel = new QWidget;
    panel->setFixedHeight(260);
    sheet->setContent(panel);
    int closed = 0;
    sheet->closedByTap = [&] { ++closed; };
    sheet->show();
    // The 260 px panel sits at the bottom of a window 667 tall, so it spans y 407 to 666. A tap at
    // y 600 is on the panel, and a tap at y 200 is on the dim area.
    EXPECT_EQ(sheet->contentRect(), QRect(0, 667 - 260, 375, 260));

    tapWindowAt(QPoint(187, 600)); // on the panel
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(BottomSheet::visibleSheets().size(), 1);

    tapWindowAt(QPoint(187, 200));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(BottomSheet::visibleSheets().isEmpty());
}

TEST_F(OverlayTest, PickerCallsBackWhenTheWheelComesToRestOnly)
{
    auto* picker = new PickerView(window);
    picker->setGeometry(0, 400, 375, 200);
    picker->show();
    const QStringList rows{"男", "女", "保密", "其他"};
    picker->setTitleForRow([&](int row) { return rows.value(row); });
    picker->setRowCount(int(rows.size()));
    QList<int> rests;
    picker->setDidSelectRow([&](int row) { rests << row; });

    // A selection made from code does not call back; only a wheel that comes to rest after the
    // user moves it does.
    picker->selectRow(2, false); // from code: silent
    EXPECT_EQ(picker->selectedRow(), 2);
    EXPECT_TRUE(rests.isEmpty());

    // Drag up by two rows and let go.
    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(187, 100));
    // The move is built by hand so that it carries the held left button. Going from y 100 to y 20
    // is 80 px, which is two rows at the 40 px pitch that the tap below also assumes. From row 2
    // that reaches 4, which is held at the last row, 3.
    QMouseEvent move(QEvent::MouseMove, QPointF(187, 20), picker->mapToGlobal(QPointF(187, 20)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(picker, &move);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(187, 20));
    EXPECT_EQ(rests, QList<int>{3}); // two rows past the end stops on the last
    EXPECT_EQ(picker->selectedRow(), 3);

    // A tap on the row above the centre turns the wheel to it.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(187, 100 - 40));
    EXPECT_EQ(rests, (QList<int>{3, 2}));
    EXPECT_EQ(picker->titleForRow(picker->selectedRow()), "保密");
}

TEST_F(OverlayTest, OverlaysGoWithTheirOwner)
{
    auto* screen = new QObject;
    bool heard = false;
    auto* alert = new AlertView("提示", "", "确定", {}, [&](int) { heard = true; });
    alert->setOwner(screen);
    alert->show();
    auto* sheet = new ActionSheet("", "取消", {"拍照"}, [&](int) { heard = true; });
    sheet->setOwner(screen);
    sheet->show();
    // Deleting the owner takes the alert and the sheet with it, and neither one calls back.
    delete screen;
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(ActionSheet::visibleActionSheets().isEmpty());
    EXPECT_FALSE(AlertView::tapButton(window, "确定"));
    EXPECT_FALSE(heard);
}
