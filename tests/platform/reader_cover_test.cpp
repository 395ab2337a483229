// What a sheet or alert covers is hidden from screen readers and given back
// when it goes, whatever comes between: pushes, pops, a second overlay. A
// reader holds what the events told it, so the test reads the window as
// such a reader (one that also looked while the overlay was up) and as one
// that has just started: both must read the same once the overlays are gone.
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/AlertView.h"
#include "platform/overlay/BottomSheet.h"
#include "platform/overlay/PickerView.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// A screen whose words say which it is.
class Screen : public ViewController {
public:
    explicit Screen(const QString& words) : m_words(words) {}

protected:
    void viewDidLoad() override
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 80, 0, 0);
        auto* figure = new QLabel(QStringLiteral("85.00"), this);
        Accessibility::makeFigure(figure, m_words);
        column->addWidget(figure);
        column->addWidget(new QPushButton(QStringLiteral("确认"), this));
        column->addStretch();
        for (QWidget* w : findChildren<QWidget*>())
            w->show();
    }

private:
    QString m_words;
};

enum class Step {
    Alert,       // an alert over the window
    AlertPushes, // an alert whose button pushes a screen, its button pressed
    Sheet,       // a sheet over the window (the payment sheet)
    Picker,      // a sheet holding a picker
    CallSheet,   // a sheet of buttons over the top screen (the call sheet)
    Tip,         // a passing tip over the window
    Loading,     // a loading overlay over the top screen
    OwnedSheet,  // a sheet that goes with the top screen
    Push,
    PushTwice,   // two screens at once: the first is hidden before a reader looks
    Pop,
    TopGoes,     // the overlay on top goes
    BottomGoes,  // the overlay under it goes first
    TopDeleted,  // the overlay on top is deleted outright
};

class ReaderCoverTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        words = QStringList{QStringLiteral("实付金额")};
        overlays.clear();
        window = new Window;
        nav = new NavigationController(new Screen(QStringLiteral("实付金额")));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

    QString topWords() const { return QStringLiteral("%1 85.00").arg(words.last()); }

    void push()
    {
        words << QStringLiteral("支付金额%1").arg(words.size());
        nav->pushViewController(new Screen(words.last()), false);
    }

    void run(Step step)
    {
        switch (step) {
        case Step::Alert:
        case Step::AlertPushes: {
            auto* alert = new AlertView(QStringLiteral("您还没有登录，请您先登录"), QString(), QStringLiteral("取消"),
                                        {QStringLiteral("确定")}, [this, step](int index) {
                                            if (step == Step::AlertPushes && index == 1)
                                                push();
                                        });
            alert->show(window);
            overlays << alert;
            if (step == Step::AlertPushes) {
                checkUnderCover();
                alert->tapButton(QStringLiteral("确定"));
            }
            break;
        }
        case Step::Sheet:
        case Step::Picker:
        case Step::OwnedSheet: {
            auto* sheet = new BottomSheet;
            auto* panel = new QWidget;
            panel->setFixedHeight(260);
            new QPushButton(QStringLiteral("确认支付"), panel);
            if (step == Step::Picker) {
                auto* picker = new PickerView(panel);
                picker->setGeometry(0, 44, 375, 200);
                picker->setTitleForRow([](int row) { return QString::number(row); });
                picker->setRowCount(3);
            }
            sheet->setContent(panel);
            if (step == Step::OwnedSheet)
                sheet->setOwner(nav->topViewController());
            sheet->show(window);
            overlays << sheet;
            break;
        }
        case Step::CallSheet: {
            auto* sheet = new ActionSheet(QString(), QStringLiteral("取消"), {QStringLiteral("呼叫 0755-88888888")});
            sheet->showInView(nav->topViewController());
            overlays << sheet;
            break;
        }
        case Step::Tip:
        case Step::Loading: {
            auto* hud = new ProgressHUD(step == Step::Tip ? static_cast<QWidget*>(window)
                                                          : nav->topViewController());
            if (step == Step::Tip) {
                hud->setMode(ProgressHUD::Mode::Text);
                hud->setLabelText(QStringLiteral("登录成功"));
            }
            hud->setRemoveFromSuperViewOnHide(true);
            hud->show(false);
            overlays << hud;
            break;
        }
        case Step::Push:
            push();
            break;
        case Step::PushTwice:
            push();
            push();
            break;
        case Step::Pop:
            nav->popViewController(false);
            words.removeLast();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        case Step::TopDeleted:
            delete overlays.takeLast().data();
            break;
        case Step::TopGoes:
        case Step::BottomGoes: {
            QPointer<Overlay> going = step == Step::TopGoes ? overlays.takeLast() : overlays.takeFirst();
            if (auto* hud = qobject_cast<ProgressHUD*>(going.data()))
                hud->hide(false);
            else if (going)
                going->removeFromSuperview();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
        }
    }

    // A sheet or alert is up: nothing under it is heard, by a reader that
    // looked before and under it, or by one starting now.
    void checkUnderCover()
    {
        reader->look(window);
        coveredOnce = true;
        EXPECT_FALSE(reader->readable(window).contains(topWords())) << "heard under the overlay";
        EXPECT_FALSE(HeldReader::readableAfresh(window).contains(topWords())) << "heard under the overlay";
    }

    bool covered() const
    {
        return std::any_of(overlays.begin(), overlays.end(),
                           [](const QPointer<Overlay>& o) { return o && !qobject_cast<ProgressHUD*>(o.data()); });
    }

    QPointer<Window> window;
    bool coveredOnce = false;
    NavigationController* nav = nullptr;
    QStringList words{QStringLiteral("实付金额")};
    QList<QPointer<Overlay>> overlays;
    HeldReader* reader = nullptr;
};

TEST_F(ReaderCoverTest, WhatAnOverlayCoveredIsReadAgainOnceItGoes)
{
    struct Case {
        const char* name;
        QList<Step> steps;
        bool covers; // a sheet or alert, which takes the screen from readers
    };
    const Case cases[] = {
        {"the must-log-in alert, then a push", {Step::Alert, Step::TopGoes, Step::Push}, true},
        {"an alert whose button pushes a screen", {Step::AlertPushes}, true},
        {"the payment sheet, then the success page", {Step::Sheet, Step::TopGoes, Step::Push}, true},
        {"a push under the sheet before it goes", {Step::Sheet, Step::Push, Step::TopGoes}, true},
        {"a pop under the sheet before it goes", {Step::Push, Step::Sheet, Step::Pop, Step::TopGoes}, true},
        {"a picker", {Step::Picker, Step::TopGoes}, true},
        {"the call sheet", {Step::CallSheet, Step::TopGoes}, true},
        {"the call sheet, its screen left and come back to",
         {Step::CallSheet, Step::Push, Step::Pop, Step::TopGoes}, true},
        {"a tip", {Step::Tip, Step::TopGoes}, false},
        {"the loading overlay", {Step::Loading, Step::TopGoes}, false},
        {"an alert over a sheet, the alert first", {Step::Sheet, Step::Alert, Step::TopGoes, Step::TopGoes}, true},
        {"an alert over a sheet, the sheet first", {Step::Sheet, Step::Alert, Step::BottomGoes, Step::TopGoes}, true},
        {"a tip under a sheet", {Step::Tip, Step::Sheet, Step::TopGoes, Step::TopGoes}, true},
        {"a sheet deleted outright", {Step::Sheet, Step::TopDeleted}, true},
        // A reader first reads the screen pushed under the next one as it
        // gets round to the event that hid it.
        {"two screens pushed under a sheet, then back to the first",
         {Step::Sheet, Step::PushTwice, Step::TopGoes, Step::Pop}, true},
        // A sheet whose screen is popped goes with the screen.
        {"a sheet that goes with its screen", {Step::Push, Step::OwnedSheet, Step::Pop}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        HeldReader held;
        reader = &held;
        held.look(window);
        ASSERT_TRUE(held.readable(window).contains(topWords()));
        coveredOnce = false;
        for (Step step : c.steps) {
            run(step);
            overlays.removeIf([](const QPointer<Overlay>& o) { return !o || o->isRemoved(); });
            // A reader reviews the window at every turn, under a sheet too.
            held.look(window);
            if (covered())
                checkUnderCover();
        }
        EXPECT_EQ(coveredOnce, c.covers);
        ASSERT_TRUE(overlays.isEmpty());
        auto text = [](const QStringList& list) { return list.join(QLatin1Char('|')).toStdString(); };
        EXPECT_EQ(text(held.leftHidden()), "");
        EXPECT_EQ(text(held.toldUnderOldId()), "");
        const QStringList afresh = HeldReader::readableAfresh(window);
        EXPECT_TRUE(afresh.contains(topWords())) << text(afresh);
        EXPECT_EQ(text(held.readable(window)), text(afresh));
        reader = nullptr;
        overlays.clear();
    }
}

} // namespace
