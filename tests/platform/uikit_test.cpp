/*
 * Exercises the app's UIKit-style layer on Qt: navigation stacks, tab bars, bar items, windows,
 * images and paging. Each one is checked through the exact order of appearance callbacks and
 * through the geometry and widgets it leaves behind. Screen and LoggedNavigation append their
 * lifecycle callbacks to a QStringList that the test owns, and expectations compare that log
 * against an exact sequence; TabRoot instead flips a bool gate that the test also holds. The
 * fixture's TearDown resets the app-wide back item factory before the base teardown, so one test's
 * factory cannot reach the next. QPointer checks come after flushDeletes, because popped or
 * replaced controllers are expected to vanish only once deferred deletes run.
 */
#include "support/TestSupport.h"

#include "platform/KeyWindow.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testsupport::AppTest;

namespace {

// A screen that writes its life into a shared log, with the size of its
// navigation stack where that matters to callers.
class Screen : public ViewController {
public:
    // Keeps a reference to the caller's log, so the log must outlive the screen. The title comes
    // from the name, and the back-button test expects the bar to show that title.
    Screen(const QString& name, QStringList& log)
        : m_name(name)
        , m_log(log)
    {
        setTitle(name);
    }

protected:
    // Each override logs only its event name and ignores the animated flag, so animated and
    // instant transitions produce the same log.
    void viewDidLoad() override { m_log << m_name + ".load"; }
    // The will-callbacks append the stack size, which shows whether the stack had already changed
    // when the callback ran. For example, pushing one screen onto a one-screen stack logs
    // "root.willDisappear n=2".
    void viewWillAppear(bool) override { m_log << m_name + ".willAppear" + stack(); }
    void viewDidAppear(bool) override { m_log << m_name + ".didAppear"; }
    void viewWillDisappear(bool) override { m_log << m_name + ".willDisappear" + stack(); }
    void viewDidDisappear(bool) override { m_log << m_name + ".didDisappear"; }

private:
    // Returns " n=<count>" while the screen belongs to a navigation controller, and an empty
    // string otherwise. That is why the window test's log entries carry no suffix.
    QString stack() const
    {
        NavigationController* nav = navigationController();
        return nav ? QString(" n=%1").arg(nav->viewControllers().size()) : QString();
    }
    QString m_name;
    QStringList& m_log;
};

// Navigation controller that logs its own load and appearance under a "nav." prefix. This lets a
// test see where the container's callbacks fall relative to its children's.
class LoggedNavigation : public NavigationController {
public:
    LoggedNavigation(ViewController* root, QStringList& log)
        : NavigationController(root)
        , m_log(log)
    {
    }

protected:
    void viewDidLoad() override
    {
        m_log << "nav.load";
        // Making the bar opaque on load places the root below the bar instead of under it, which
        // is what the first test's geometry check relies on.
        navigationBar()->setTranslucent(false);
    }
    void viewWillAppear(bool) override { m_log << "nav.willAppear"; }
    void viewDidAppear(bool) override { m_log << "nav.didAppear"; }

private:
    QStringList& m_log;
};

// A tab root that keeps the shell's contract: it shows the tab bar when it
// appears alone on its stack, opens the gate once shown, and hides the bar
// and closes the gate when a screen is pushed over it.
class TabRoot : public ViewController {
public:
    // The gate is shared by reference with the test, which reads it to see whether this root
    // considers itself shown.
    explicit TabRoot(bool& gate)
        : m_gate(gate)
    {
    }

protected:
    void viewWillAppear(bool) override
    {
        // Assumes the root sits in a navigation controller inside a tab bar controller, since both
        // are dereferenced without a check. A size of 1 means the root is alone on its stack
        // (first shown, or uncovered by a pop), so it unhides the bar, animated.
        if (navigationController()->viewControllers().size() == 1)
            tabBarController()->setTabBarHidden(false, true);
    }
    void viewDidAppear(bool) override { m_gate = true; }
    void viewWillDisappear(bool) override
    {
        // During a push the stack has already grown when willDisappear runs, as the first test
        // shows. So a size of at least 2 singles out being covered by a push from other reasons
        // for leaving, such as a tab switch, where the size stays 1.
        if (navigationController()->viewControllers().size() >= 2) {
            tabBarController()->setTabBarHidden(true, true);
            m_gate = false;
        }
    }

private:
    bool& m_gate;
};

// Runs pending deleteLater deletions at once, so QPointer checks made after a pop or a root
// replacement see the object gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class UiKitTest : public AppTest {
protected:
    void TearDown() override
    {
        // The factory is static app-wide state that BackButtonShowsArrowAndPops installs; clearing
        // it here keeps later tests on the default back button.
        NavigationItem::setBackBarButtonItemFactory({});
        AppTest::TearDown();
    }
};

} // namespace

// Follows one stack through a push, a pop, a pop-to-root and pops on a root-only stack, checking
// how the container's and the screens' callbacks interleave.
TEST_F(UiKitTest, NavigationStackCallsAppearanceInOrder)
{
    QStringList log;
    auto* window = new Window;
    auto* root = new Screen("root", log);
    auto* nav = new LoggedNavigation(root, log);
    window->setRootViewController(nav);
    // Setting the root loads the container's view immediately, but no child loads or appears until
    // the window is shown.
    EXPECT_EQ(log, QStringList{"nav.load"}) << "nothing appears before the window is visible";
    log.clear();

    window->makeKeyAndVisible();
    EXPECT_EQ(keyWindow(), window);
    // The container's willAppear comes first, then the root loads and gets willAppear; the
    // didAppear calls follow in the same container-first order.
    EXPECT_EQ(log, (QStringList{"nav.willAppear", "root.load", "root.willAppear n=1", "nav.didAppear",
                                "root.didAppear"}));
    // With the 375x667 window and a bar made opaque on load, the root starts at the bar's height
    // and is that much shorter.
    EXPECT_EQ(root->geometry(), QRect(0, NavigationBar::kHeight, 375, 667 - NavigationBar::kHeight))
        << "an opaque bar sits above the screen";

    // Push: the covered screen already sees the grown stack.
    log.clear();
    QPointer<Screen> a = new Screen("a", log);
    nav->pushViewController(a, true);
    // The new screen loads before anything else is told. Both will-callbacks see n=2, the grown
    // stack, and the did-callbacks follow in the same old-then-new order.
    EXPECT_EQ(log, (QStringList{"a.load", "root.willDisappear n=2", "a.willAppear n=2", "root.didDisappear",
                                "a.didAppear"}));
    EXPECT_EQ(nav->topViewController(), a.data());
    EXPECT_EQ(a->navigationController(), nav);

    // Pop: the uncovered screen already sees the shrunk stack; the popped
    // one still has its navigation controller while it is told.
    QPointer<Screen> b = new Screen("b", log);
    nav->pushViewController(b, false);
    log.clear();
    // Before the pop the stack is root, a, b (3). Both will-callbacks report 2, so the stack has
    // already shrunk, yet b can still reach the controller to count it.
    EXPECT_EQ(nav->popViewController(true), b.data());
    EXPECT_EQ(log, (QStringList{"b.willDisappear n=2", "a.willAppear n=2", "b.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, a}));
    // After the pop returns, b is detached from the controller even though its deletion has not
    // run yet.
    EXPECT_EQ(b->navigationController(), nullptr);
    flushDeletes();
    EXPECT_TRUE(b.isNull()) << "a popped screen is deleted";

    // Pop to root: only the leaving top and the root are told; all go.
    QPointer<Screen> c = new Screen("c", log);
    QPointer<Screen> d = new Screen("d", log);
    nav->pushViewController(c, false);
    nav->pushViewController(d, false);
    log.clear();
    const QList<ViewController*> popped = nav->popToRootViewController(false);
    // The removed controllers come back bottom-up. The covered middle screens, a and c, get no
    // callbacks at all.
    EXPECT_EQ(popped, (QList<ViewController*>{a, c, d}));
    // Both sides report n=1: the stack is already back to the root alone when the leaving top is
    // told.
    EXPECT_EQ(log, (QStringList{"d.willDisappear n=1", "root.willAppear n=1", "d.didDisappear", "root.didAppear"}));
    flushDeletes();
    EXPECT_TRUE(a.isNull() && c.isNull() && d.isNull());

    log.clear();
    // On a root-only stack, pop returns null and pop-to-root returns an empty list, and neither
    // logs a callback.
    EXPECT_EQ(nav->popViewController(false), nullptr);
    EXPECT_TRUE(nav->popToRootViewController(false).isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{root});
}

// Stack changes made before the controller is in a window are not announced. When it appears, only
// the top screen loads and appears.
TEST_F(UiKitTest, OffscreenStackChangesWaitUntilTheStackAppears)
{
    QStringList log;
    auto* root = new Screen("root", log);
    auto* nav = new NavigationController(root);
    auto* over = new Screen("over", log);
    nav->pushViewController(over, false);
    // The push happens with no window, so nothing loads or appears.
    EXPECT_TRUE(log.isEmpty());

    auto* window = new Window;
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (QStringList{"over.load", "over.willAppear n=2", "over.didAppear"}))
        << "only the top screen appears; the root stays unloaded";
    // The covered root's view stays unloaded until a pop uncovers it.
    EXPECT_FALSE(root->isViewLoaded());

    log.clear();
    nav->popViewController(false);
    // The root loads lazily, between the leaving screen's willDisappear and the root's own
    // willAppear.
    EXPECT_EQ(log, (QStringList{"over.willDisappear n=1", "root.load", "root.willAppear n=1",
                                "over.didDisappear", "root.didAppear"}));
}

// Covers the back button: absent on the root, shown with the previous title beside an arrow,
// reduced to the arrow by a global factory, clicked to pop, and replaced by a screen's own left
// item.
TEST_F(UiKitTest, BackButtonShowsArrowAndPops)
{
    QStringList log;
    auto* root = new Screen("商家", log);
    auto* nav = new NavigationController(root);
    NavigationBar* bar = nav->navigationBar();
    EXPECT_EQ(bar->backButton(), nullptr) << "nothing to go back to";
    EXPECT_EQ(bar->titleText(), "商家");

    // Without a back item the previous title shows beside the arrow.
    nav->pushViewController(new Screen("详情", log), false);
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_EQ(bar->titleText(), "详情");
    // The button's text is the covered screen's title. Its accessible name is a separate string,
    // the same one checked later on the custom left button.
    EXPECT_EQ(bar->backButton()->text(), "商家");
    EXPECT_EQ(bar->backButton()->accessibleName(), "返回");
    EXPECT_FALSE(bar->backButton()->icon().isNull());

    // An app-wide back item with an empty title leaves only the arrow.
    nav->popViewController(false);
    // An empty title leaves only the arrow. The factory applies to pushes made after it is set,
    // which is why the pop comes first.
    NavigationItem::setBackBarButtonItemFactory([] { return new BarButtonItem("", BarButtonItem::Style::Bordered); });
    auto* detail = new Screen("详情", log);
    nav->pushViewController(detail, false);
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_TRUE(bar->backButton()->text().isEmpty());

    // Clicking pops back to the root, and with nothing left to go back to the bar drops the
    // button.
    bar->backButton()->click();
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{root});
    EXPECT_EQ(bar->backButton(), nullptr);

    // Left items take the back button's place; their tap runs the action.
    auto* paid = new Screen("支付成功", log);
    int taps = 0;
    // A left item takes the back button's place. Its tap runs only the given action and does not
    // pop, so the screen stays on top.
    paid->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage("nav_back", BarButtonItem::Style::Plain, [&] { ++taps; }));
    paid->navigationItem()->setRightBarButtonItem(new BarButtonItem("编辑"));
    nav->pushViewController(paid, false);
    EXPECT_EQ(bar->backButton(), nullptr);
    ASSERT_EQ(bar->leftWidgets().size(), 1);
    ASSERT_EQ(bar->rightWidgets().size(), 1);
    EXPECT_EQ(bar->rightWidgets()[0]->accessibleName(), "编辑");
    auto* left = qobject_cast<QAbstractButton*>(bar->leftWidgets()[0]);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->accessibleName(), "返回");
    left->click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(nav->topViewController(), paid);
}

// Custom title and item views are reparented into the bar, survive a rebuild, are hidden when
// their screen is covered, come back on pop, and are deleted with the controller.
TEST_F(UiKitTest, CustomBarViewsComeBackWithTheirScreen)
{
    QStringList log;
    auto* root = new Screen("root", log);
    QPointer<QWidget> search = new QWidget;
    search->resize(200, 32);
    QPointer<QPushButton> map = new QPushButton("地图");
    root->navigationItem()->setTitleView(search);
    root->navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(map));
    auto* nav = new NavigationController(root);
    NavigationBar* bar = nav->navigationBar();
    // The title view moves into the bar but keeps its own 200x32 size.
    EXPECT_EQ(search->parentWidget(), bar);
    EXPECT_EQ(search->size(), QSize(200, 32));
    EXPECT_EQ(bar->rightWidgets(), QList<QWidget*>{map.data()});

    // A title change rebuilds the bar; the item's own view must survive the
    // deletions the rebuild queues.
    root->setTitle("新标题");
    // Runs the rebuild's queued deletions now; if the custom view had been among them, map would
    // already be null below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(map.isNull()) << "a rebuild keeps the item's bar views";
    EXPECT_EQ(bar->rightWidgets(), QList<QWidget*>{map.data()});

    // The push removes the root's views from the bar and hides them instead of deleting them, as
    // the checks after the flush show.
    nav->pushViewController(new Screen("next", log), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar->rightWidgets().isEmpty());
    EXPECT_TRUE(search->isHidden());
    EXPECT_TRUE(map->isHidden());
    ASSERT_FALSE(map.isNull()) << "a covered screen keeps its bar views";

    nav->popViewController(false);
    EXPECT_EQ(search->parentWidget(), bar);
    EXPECT_FALSE(search->isHidden());
    EXPECT_EQ(bar->rightWidgets(), QList<QWidget*>{map.data()});
    EXPECT_FALSE(map->isHidden());

    // Deleting the controller deletes the covered root, and with it the views that its item held.
    delete nav;
    EXPECT_TRUE(search.isNull() && map.isNull());
}

// In a 375x667 controller, a translucent bar overlaps the screen at y 0. An opaque bar moves the
// screen to y 64 with a height of 603 (667 - 64), and hiding the bar gives back the full 667.
TEST_F(UiKitTest, NavigationBarHidingAndTranslucencyMoveTheScreen)
{
    QStringList log;
    auto* root = new Screen("root", log);
    auto* nav = new NavigationController(root);
    nav->resize(375, 667);
    EXPECT_EQ(root->y(), 0) << "a translucent bar lies over the screen";
    nav->navigationBar()->setTranslucent(false);
    EXPECT_EQ(root->geometry(), QRect(0, 64, 375, 603));
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->geometry(), QRect(0, 0, 375, 667));
    auto* pushed = new Screen("pushed", log);
    nav->pushViewController(pushed, false);
    nav->setNavigationBarHidden(false, true);
    // Showing the bar again after the push lays out the current top, so the pushed screen takes
    // the 64-point offset.
    EXPECT_EQ(pushed->geometry(), QRect(0, 64, 375, 603));
}

// A tap on a tab consults shouldSelect, while a programmatic selection bypasses it. The table
// drives both paths and checks the selection, the bar's own index, who was asked and the
// appearance log.
TEST_F(UiKitTest, TabSwitchesAreGatedForTapsOnly)
{
    QStringList log;
    QList<Screen*> roots;
    QList<ViewController*> navs;
    for (const char* name : {"home", "shops", "me"}) {
        roots << new Screen(name, log);
        navs << new NavigationController(roots.last());
    }
    auto* tabs = new TabBarController;
    tabs->setViewControllers(navs);
    // The bar holds one item per controller, in order.
    ASSERT_EQ(tabs->tabBar()->items().size(), 3);
    const QStringList titles{"首页", "商家", "个人"};
    for (int i = 0; i < 3; ++i)
        tabs->tabBar()->items()[i]->setTitle(titles[i]);
    EXPECT_EQ(tabs->tabBar()->items()[1]->accessibleName(), "商家");

    bool gate = false;
    QList<ViewController*> asked;
    // Records every controller it is asked about, and allows a switch only while the gate is open
    // and the target is not already selected.
    tabs->shouldSelect = [&](ViewController* vc) {
        asked << vc;
        return gate && vc != tabs->selectedViewController();
    };
    auto* window = new Window;
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(roots[0]->isOnScreen());

    struct Case {
        const char* what;
        bool gate;
        bool tap; // a user tap, else a programmatic selection
        int index;
        // Expected index after the action, checked on both the controller and its bar.
        int selectedAfter;
        // Whether shouldSelect must have been asked, and then only about navs[index].
        bool asks;
        QStringList calls;
    };
    // The cases run in order and share state, each starting from the selection the previous one
    // left. For example, the code case moves from shops (1, set by the open tap) to me (2), and
    // index 7 then leaves 2 untouched.
    const QList<Case> cases = {
        {"tap while closed", false, true, 1, 0, true, {}},
        {"tap on the current tab", true, true, 0, 0, true, {}},
        {"tap while open",
         true,
         true,
         1,
         1,
         true,
         {"home.willDisappear n=1", "shops.load", "shops.willAppear n=1", "home.didDisappear", "shops.didAppear"}},
        {"code ignores the gate",
         false,
         false,
         2,
         2,
         false,
         {"shops.willDisappear n=1", "me.load", "me.willAppear n=1", "shops.didDisappear", "me.didAppear"}},
        {"code reselecting does nothing", false, false, 2, 2, false, {}},
        {"code out of range", false, false, 7, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gate, asked list and log are reset so each expectation covers only this case's action.
        gate = c.gate;
        asked.clear();
        log.clear();
        if (c.tap)
            tabs->tabBar()->tapItem(c.index);
        else
            tabs->setSelectedIndex(c.index);
        EXPECT_EQ(tabs->selectedIndex(), c.selectedAfter);
        EXPECT_EQ(tabs->tabBar()->selectedIndex(), c.selectedAfter);
        // After a tap the list holds exactly the target controller; after a code selection it
        // stays empty.
        EXPECT_EQ(asked, c.asks ? QList<ViewController*>{navs[c.index]} : QList<ViewController*>{});
        EXPECT_EQ(log, c.calls);
    }

    // A real click on a button is a user tap too.
    gate = true;
    // The selection is still me (2) and the gate is open, so the click switches to home, showing
    // navs[0] and hiding navs[2].
    QTest::mouseClick(tabs->tabBar()->items()[0], Qt::LeftButton);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(navs[0]->isVisible());
    EXPECT_FALSE(navs[2]->isVisible());
}

// TabRoot roots hide the tab bar on push and show it again on pop, and the navigation controller's
// height follows the bar.
TEST_F(UiKitTest, TabRootsShowAndHideTheBarAroundPushes)
{
    bool gate = false;
    QList<ViewController*> navs;
    for (int i = 0; i < 2; ++i)
        navs << new NavigationController(new TabRoot(gate));
    auto* tabs = new TabBarController;
    tabs->setViewControllers(navs);
    // The bar starts hidden, so the first appearance itself has to reveal it.
    tabs->setTabBarHidden(true, false);
    EXPECT_TRUE(tabs->isTabBarHidden());

    auto* window = new Window;
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_FALSE(tabs->isTabBarHidden()) << "the root alone on its stack shows the bar";
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    EXPECT_TRUE(gate);
    // With the bar shown, the tab content gets the window's 667 minus the tab bar height.
    EXPECT_EQ(navs[0]->height(), 667 - TabBar::kHeight);

    QStringList log;
    auto* nav = static_cast<NavigationController*>(navs[0]);
    nav->pushViewController(new Screen("pushed", log), true);
    // State and layout are checked right after the animated push, without processing any events in
    // between.
    EXPECT_TRUE(tabs->isTabBarHidden()) << "settled at once, though animated";
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_FALSE(gate);
    EXPECT_EQ(navs[0]->height(), 667) << "the pushed screen gets the whole height";

    nav->popViewController(true);
    // The pop leaves the root alone again, so TabRoot's willAppear re-shows the bar and its
    // didAppear reopens the gate.
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    EXPECT_TRUE(gate);
    EXPECT_EQ(navs[0]->height(), 667 - TabBar::kHeight);
}

// owningViewController starts from the widget's parent and looks upward. A plain widget maps to
// the nearest controller above it, a controller maps to the one containing it, and anything with
// no controller above maps to null, as does null itself.
TEST_F(UiKitTest, OwningViewControllerStartsAboveTheView)
{
    QStringList log;
    auto* screen = new Screen("screen", log);
    auto* nav = new NavigationController(screen);
    auto* box = new QWidget(screen);
    auto* cell = new QWidget(box);
    auto* inner = new Screen("inner", log);
    // inner is a controller placed under a plain widget of another controller; it is not pushed.
    inner->setParent(box);
    auto* innerLabel = new QWidget(inner);

    EXPECT_EQ(owningViewController(cell), screen);
    EXPECT_EQ(owningViewController(box), screen);
    // Because the search starts at the parent, a screen maps to its navigation controller and not
    // to itself.
    EXPECT_EQ(owningViewController(screen), nav) << "the view itself is not examined";
    EXPECT_EQ(owningViewController(inner), screen);
    EXPECT_EQ(owningViewController(innerLabel), inner);
    EXPECT_EQ(owningViewController(nav), nullptr);
    QWidget orphan;
    EXPECT_EQ(owningViewController(&orphan), nullptr);
    EXPECT_EQ(owningViewController(nullptr), nullptr);
    // Deleting the navigation controller frees the whole tree built above; the stack-local orphan
    // is freed on return.
    delete nav;
}

namespace {
// Counts the messages sent through the installed handler, so the test can show that lookups log
// nothing.
int g_messages = 0;
void countMessages(QtMsgType, const QMessageLogContext&, const QString&) { ++g_messages; }
} // namespace

// Names given bare, with .svg or with .png all resolve to the .svg resource of the same base name.
// Unknown or empty names give an empty path and a null pixmap, and no lookup logs a message.
TEST_F(UiKitTest, ImagesResolveNamesAndMissOnQuietly)
{
    struct Case {
        QString name;
        QString path;
    };
    const QList<Case> cases = {
        {"home_home", ":/images/home_home.svg"},
        {"home_home_s", ":/images/home_home_s.svg"},
        {"nav_back.svg", ":/images/nav_back.svg"},
        {"FirstImage.png", ":/images/FirstImage.svg"},
        {"ThirdImage.png", ":/images/ThirdImage.svg"},
        {"no_such_picture", ""},
        {"no_such_picture.png", ""},
        {"", ""},
    };
    g_messages = 0;
    // The previous handler is saved here and restored after the loop, so later tests log as usual.
    const QtMessageHandler previous = qInstallMessageHandler(countMessages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Images::resourcePath(c.name), c.path);
        const QPixmap pixmap = Images::named(c.name);
        EXPECT_EQ(pixmap.isNull(), c.path.isEmpty());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_messages, 0) << "a missing picture is not reported";

    // Without a size a picture keeps its own 375x667; with one it comes at the size asked.
    EXPECT_EQ(Images::named("FirstImage.png").deviceIndependentSize().toSize(), QSize(375, 667));
    EXPECT_EQ(Images::named("home_wo", QSize(50, 50)).deviceIndependentSize().toSize(), QSize(50, 50));
    // Scaled keeps the proportions of a picture that is not square.
    EXPECT_EQ(Images::scaled("FirstImage", 0.5).deviceIndependentSize().toSize(), QSize(188, 334));
    EXPECT_TRUE(Images::scaled("no such picture", 0.5).isNull());
    // The back arrow is drawn at 26x42 and tinted. Row 21 is the vertical middle of the 42-pixel
    // height, and the last column is expected to be fully transparent.
    const QImage arrow = Images::tinted(Images::named("nav_back", QSize(26, 42)), QColor(246, 65, 64)).toImage();
    // On the arrow's tip the tint shows; beside it stays clear.
    EXPECT_EQ(arrow.pixelColor(6, 21), QColor(246, 65, 64));
    EXPECT_EQ(arrow.pixelColor(arrow.width() - 1, 21).alpha(), 0);
}

// Replaces the window's root from a click on the old root's own button. The new root loads and
// swaps in with the usual callback order, fills the window and stays below overlays, and the old
// root is deleted later.
TEST_F(UiKitTest, WindowReplacesItsRootFromTheRootsOwnButton)
{
    QStringList log;
    auto* window = new Window;
    QPointer<Screen> guide = new Screen("guide", log);
    // The button is a child of guide. Guide goes only through a deferred delete, so the button
    // still exists while its clicked handler runs.
    auto* start = new QPushButton("立即体验", guide);
    window->setRootViewController(guide);
    window->makeKeyAndVisible();
    EXPECT_EQ(Window::keyWindow(), window);
    EXPECT_EQ(window->size(), QSize(375, 667));
    auto* overlay = new QWidget;
    window->addOverlay(overlay);

    auto* shell = new Screen("shell", log);
    QObject::connect(start, &QPushButton::clicked, [&] { window->setRootViewController(shell); });
    log.clear();
    start->click();
    // The entries carry no n= suffix because neither screen is in a navigation controller.
    EXPECT_EQ(log, (QStringList{"shell.load", "guide.willDisappear", "shell.willAppear", "guide.didDisappear",
                                "shell.didAppear"}));
    EXPECT_EQ(window->rootViewController(), shell);
    EXPECT_EQ(shell->geometry(), QRect(0, 0, 375, 667));
    const QObjectList children = window->children();
    // The new root sits before the overlay in child order, so the overlay still paints over it.
    EXPECT_LT(children.indexOf(shell), children.indexOf(overlay)) << "overlays stay above the root";
    flushDeletes();
    EXPECT_TRUE(guide.isNull());
}

// What waits for the first paint runs after it (and its settle time), once,
// and never before the window has been drawn; work given later still runs
// (queued).
TEST_F(UiKitTest, WorkAfterTheFirstPaintWaitsForIt)
{
    auto* window = new Window;
    QStringList log;
    window->afterFirstPaint([&] { log << "first"; });
    window->afterFirstPaint([&] { log << "settled"; }, 0.5);
    // Processing events on a window that was never shown must not run any queued work.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << "a hidden window has not been drawn";

    window->setRootViewController(new Screen("home", log));
    log.clear();
    window->makeKeyAndVisible();
    EXPECT_FALSE(log.contains("first")) << "showing is not drawing";
    // Up to 20 rounds of event processing give the window time to paint and the callback time to
    // run.
    for (int i = 0; i < 20 && !log.contains("first"); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(log.contains("first"));
    EXPECT_EQ(log.count("first"), 1);
    // Work with a settle time waits that much longer after the paint.
    EXPECT_FALSE(log.contains("settled"));
    // The settle time is measured on the test clock: 0.4 of the 0.5 is not enough, and the next
    // 0.1 completes it.
    clock().advance(0.4);
    EXPECT_FALSE(log.contains("settled"));
    clock().advance(0.1);
    EXPECT_EQ(log.count("settled"), 1);

    window->afterFirstPaint([&] { log << "later"; });
    EXPECT_FALSE(log.contains("later")) << "queued, not run inside the call";
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("later"), 1);
    // A later paint does not rerun work that already ran after the first one.
    window->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("first"), 1);
    delete window;
}

// Three 375-wide pages: the page index and the content offset follow each other, and out-of-range
// page requests are clamped.
TEST_F(UiKitTest, PagingScrollViewMovesByPages)
{
    PagingScrollView view;
    view.resize(375, 667);
    view.setPagingEnabled(true);
    view.setContentSize(QSize(3 * 375, 0));
    for (int i = 0; i < 3; ++i)
        (new QWidget(view.contentView()))->setGeometry(i * 375, 0, 375, 667);
    QSignalSpy pages(&view, &PagingScrollView::currentPageChanged);
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.currentPage(), 0);

    // Page 2 puts the offset at 2 x 375 = 750.
    view.scrollToPage(2);
    EXPECT_EQ(view.currentPage(), 2);
    EXPECT_EQ(view.contentOffset(), QPoint(750, 0));
    // 9 is held at the last page, 2, so nothing changes; -1 then goes to page 0. The spy therefore
    // counts two changes, 0 to 2 and 2 to 0.
    view.scrollToPage(9);
    EXPECT_EQ(view.currentPage(), 2);
    view.scrollToPage(-1);
    EXPECT_EQ(view.contentOffset(), QPoint(0, 0));
    EXPECT_EQ(pages.count(), 2);
    // An offset of 400 lies past the first page's 375, so page 1 is reported.
    view.setContentOffset(QPoint(400, 0));
    EXPECT_EQ(view.currentPage(), 1);
}

// Renders one selected item per title and scans the image for the title color.
TEST_F(UiKitTest, TabTitlesStayInsideTheirButton)
{
    // The shell's items: image over title, the title moved 3 pt down; the
    // title's lowest ink must keep clear of the bar's bottom edge.
    const QColor titleColor(246, 65, 64);
    for (const char* title : {"首页", "商家", "个人"}) {
        SCOPED_TRACE(title);
        TabBarItem item(QString::fromUtf8(title));
        item.setImageName(QStringLiteral("home_home"));
        item.setTitlePositionAdjustment(QPointF(0, 3));
        item.setSelectedTitleColor(titleColor);
        item.setSelected(true);
        item.resize(125, TabBar::kHeight);
        // Converting to one fixed format gives pixelColor consistent values across the whole shot.
        const QImage shot = item.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int lowestInk = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts as title ink when it is strongly red and low in green and blue,
                // near the 246,65,64 title color. Scanning every row keeps the lowest row that has
                // such a pixel.
                if (c.red() > 200 && c.green() < 150 && c.blue() < 150)
                    lowestInk = y;
            }
        ASSERT_GE(lowestInk, 0) << "no title drawn";
        // The lowest ink must lie above height - 2, so the bottom two rows stay free of title ink.
        EXPECT_LT(lowestInk, shot.height() - 2);
    }
}
