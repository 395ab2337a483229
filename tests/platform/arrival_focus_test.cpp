// A screen that comes by the keyboard takes the focus, so that a screen
// reader is told of it: its first control, else its title as a heading,
// which hands the focus on to the first control that comes later.
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "platform/overlay/ProgressHUD.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testsupport;

namespace {

// A screen of words, with a button now, later (shown when asked) or never;
// loading, it shows a loading overlay until the answer comes.
class Screen : public ViewController {
public:
    enum class Button { Now, Later, None };
    Screen(const QString& title, Button button, bool loading = false) : m_button(button), m_loading(loading)
    {
        setTitle(title);
    }

    // The answer: the loading overlay goes, the button that came with it shows.
    void showButton()
    {
        if (m_hud)
            m_hud->hide(false);
        if (m_late)
            m_late->show();
    }

protected:
    void viewDidLoad() override
    {
        auto* words = new QLabel(QStringLiteral("用户名 禾小悦"), this);
        words->setGeometry(15, 20, 300, 30);
        if (m_loading) {
            m_hud = new ProgressHUD(this);
            m_hud->show(false);
        }
        if (m_button == Button::None)
            return;
        auto* button = new QPushButton(QStringLiteral("确定"), this);
        button->setAccessibleName(QStringLiteral("确定"));
        button->setGeometry(15, 80, 300, 40);
        if (m_button == Button::Later) {
            button->hide();
            m_late = button;
        }
    }

private:
    Button m_button;
    bool m_loading;
    QPointer<QPushButton> m_late;
    QPointer<ProgressHUD> m_hud;
};

class ArrivalFocusTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = new Window;
        opener = new QPushButton(QStringLiteral("个人资料"));
        opener->setAccessibleName(QStringLiteral("个人资料"));
        root = new Screen(QStringLiteral("个人"), Screen::Button::None);
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        opener->setParent(root);
        opener->setGeometry(15, 200, 200, 40);
        opener->show();
        KeyboardNavigation::giveFocus(opener);
    }
    void TearDown() override
    {
        delete window.data();
        AppTest::TearDown();
    }

    static QString focused()
    {
        QWidget* w = QApplication::focusWidget();
        QAccessibleInterface* iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        if (!iface)
            return QString();
        const QString role = iface->role() == QAccessible::Heading ? QStringLiteral("heading")
            : iface->role() == QAccessible::Button                 ? QStringLiteral("button")
                                                                   : QStringLiteral("other");
        return iface->text(QAccessible::Name) + QLatin1Char(' ') + role
            + (iface->state().focused ? QString() : QStringLiteral(" (not told focused)"));
    }

    QPointer<Window> window;
    QPointer<QPushButton> opener;
    Screen* root = nullptr;
    NavigationController* nav = nullptr;
};

} // namespace

TEST_F(ArrivalFocusTest, APushedScreenTakesItsFirstControlElseItsTitleUntilOneComes)
{
    struct Case {
        const char* name;
        Screen::Button button;
        bool loading;
        QString arrival;    // what has the focus once the screen is in
        QString afterwards; // once the answer has come (a control that comes late shown)
    };
    const Case cases[] = {
        {"a control at once", Screen::Button::Now, false, "确定 button", "确定 button"},
        {"no control: the title", Screen::Button::None, false, "我的资料 heading", "我的资料 heading"},
        {"a control that comes later", Screen::Button::Later, false, "我的资料 heading", "确定 button"},
        // Loading: the control that comes with the answer is told alone, as after Tab.
        {"loading, a control comes with the answer", Screen::Button::Later, true, "", "确定 button"},
        {"loading, no control comes", Screen::Button::None, true, "", "我的资料 heading"},
    };
    HeldReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardNavigation::giveFocus(opener);
        QStringList toldFocused;
        Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
            QAccessibleInterface* iface = event.accessibleInterface();
            if (event.type() == QAccessible::Focus && iface)
                toldFocused << iface->text(QAccessible::Name);
            return false;
        });
        auto* screen = new Screen(QStringLiteral("我的资料"), c.button, c.loading);
        nav->pushViewController(screen, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), c.arrival);
        screen->showButton();
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), c.afterwards);
        const QString first = (c.arrival.isEmpty() ? c.afterwards : c.arrival).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(toldFocused.value(0), first) << "readers are told";

        // The title is no Tab stop and offers nothing to press.
        EXPECT_FALSE(KeyboardNavigation::focusChain(window).contains(nav->navigationBar()->titleHeading()));
        nav->popViewController(false);
        EXPECT_EQ(focused(), "个人资料 button") << "back on the control that opened it";
    }
}

TEST_F(ArrivalFocusTest, BackOnAScreenWhoseOpenerIsGoneTheTitleTakesTheFocus)
{
    auto* screen = new Screen(QStringLiteral("我的资料"), Screen::Button::None);
    nav->pushViewController(screen, false);
    QCoreApplication::processEvents();
    delete opener.data();
    nav->popViewController(false);
    EXPECT_EQ(focused(), "个人 heading");
}

TEST_F(ArrivalFocusTest, TheHeadingSaysTheWholeTitleHoweverTheBarElidesIt)
{
    const QString title = QStringLiteral("同意用户注册协议并阅读全部条款与隐私政策说明");
    auto* screen = new Screen(title, Screen::Button::None);
    nav->pushViewController(screen, false);
    QCoreApplication::processEvents();
    QWidget* heading = nav->navigationBar()->titleHeading();
    ASSERT_TRUE(heading);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(heading);
    EXPECT_EQ(iface->text(QAccessible::Name), title);
    // Where-am-I reads a heading's text.
    ASSERT_TRUE(iface->textInterface());
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), title);
    EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());
}

namespace {

// A login-like screen: its fields are filled (with nothing) as it loads.
class FieldScreen : public ViewController {
protected:
    void viewDidLoad() override
    {
        setTitle(QStringLiteral("登录"));
        for (const QString& name : {QStringLiteral("请输入手机号码"), QStringLiteral("请输入登录密码")}) {
            auto* field = new QLineEdit(this);
            field->setAccessibleName(name);
            field->setGeometry(15, name.contains(QStringLiteral("手机")) ? 20 : 70, 300, 40);
            field->setText(QStringLiteral("1"));
            field->setText(QString());
        }
    }
};

} // namespace

// A reader told of a caret moving in a field before the focus comes takes
// the field as focused already and says nothing when it is: the first
// thing told of the new screen is its field taking the focus.
TEST_F(ArrivalFocusTest, AScreenWhoseFieldsAreFilledAsItLoadsIsToldByItsFieldTakingTheFocus)
{
    HeldReader reader;
    QStringList told;
    Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
        auto* w = qobject_cast<QWidget*>(event.object());
        if (w && qobject_cast<QLineEdit*>(w)
            && (event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::Focus))
            told << (event.type() == QAccessible::Focus ? QStringLiteral("focus ") : QStringLiteral("caret "))
                    + w->accessibleName();
        return false;
    });
    nav->pushViewController(new FieldScreen, false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first(), "focus 请输入手机号码") << told.join(", ").toStdString();
}
