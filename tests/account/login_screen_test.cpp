/*
 * Drives the login screen inside a real window and navigation stack against a scripted local shop
 * server, then checks tips, requests, the stack after login and the "Login" notifications. SetUp
 * starts the server, builds window, navigation controller and root screen, and records every
 * "Login" notification together with the screen that was on top when it went out, so tests can
 * tell whether the notice came before or after the stack changed. Tests push the screen, type with
 * simulated key clicks and tap with simulated mouse clicks. They then poll with waitUntil for the
 * asynchronous reply, and use settle before asserting that something did not happen.
 */
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/entity/UserSessionKeys.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "core/shell/Brand.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "stores/order/OrderPayViewController.h"

#include <QAction>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Background of the login button while it is not armed; every freshly loaded screen is expected to
// start with it, and the colour test compares it against the brand colour.
const QColor kGrey(239, 239, 239);

// A "Login" notification and the screen on top when it went out.
struct Posted {
    QVariant object;
    // A QPointer, so a screen deleted after the notice reads as null rather than dangling when the
    // tests compare it later.
    QPointer<ViewController> top;
};

// Each test gets a fresh server, window and stack, so no state from one TEST_F carries into the
// next.
class LoginScreenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // An ASSERT in SetUp ends the test before any screen is built if the local server cannot
        // start.
        ASSERT_TRUE(testsupport::startShopServer(server));

        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        // The root screen stays at the bottom of the stack, and tests compare whole stacks against
        // it after a login pops or pushes.
        window->setRootViewController(nav);

        // The top screen is read inside the handler, at the moment of posting, because by the time
        // a test looks the login may already have popped or replaced itself.
        NotificationCenter::defaultCenter().addObserver(&observer, "Login", [this](const QVariant& object) {
            posted.push_back({object, nav->topViewController()});
        });
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }

    // Pushed without animation, so the screen is the top of the stack as soon as this returns.
    EnterLoginViewController* pushLogin()
    {
        auto* screen = new EnterLoginViewController;
        nav->pushViewController(screen, false);
        return screen;
    }
    static void type(QLineEdit* field, const QString& text)
    {
        QTest::keyClicks(field, text);
    }
    static void tap(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList tips() const { return Helper::visibleTips(window.get()); }
    // Lets a reply that should not come have its chance to arrive.
    static void settle() { waitUntil([] { return false; }, 150); }

    // Owned by the fixture; the tests read isLogin on it to see whether a reply actually logged
    // the user in.
    AppDelegate delegate;
    ShopServer server;
    std::unique_ptr<Window> window;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
    // The observer's lifetime bounds the "Login" subscription to this fixture.
    QObject observer;
    std::vector<Posted> posted;
};

// Only the name is typed. The empty password must be caught on the screen, before any request,
// with the screen staying on top and no notice posted.
TEST_F(LoginScreenTest, EmptyPasswordIsTippedAndNothingIsSent)
{
    EnterLoginViewController* screen = pushLogin();
    EXPECT_EQ(screen->title(), "登录");
    EXPECT_EQ(screen->pswField()->echoMode(), QLineEdit::Password);
    type(screen->userNameField(), kDemoUser);

    tap(screen->loginButton());
    // Gives a request that wrongly went out time to reach the server before requestCount is
    // checked.
    settle();

    EXPECT_EQ(tips(), QStringList{"请输入您的登录密码"});
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(posted.empty());
}

// One scripted refusal serves both cases: the first reaches it, and the second stops the server,
// so the same tap meets a transport failure instead. Either way, the typed texts must survive.
TEST_F(LoginScreenTest, RefusedOrFailedLoginKeepsTheScreenAndTheTexts)
{
    struct Case {
        const char* name;
        bool serverDown;
        QString tip;
    };
    const QList<Case> cases = {
        {"refused: the server's msg", false, "账号已被冻结"},
        {"transport failure: the gateway's tip", true, "未能连接到服务器。"},
    };
    // A reply with status 0 is a refusal, and its msg is expected to become the tip word for word.
    server.script("member/dologin", Reply::json(QJsonObject{{"status", 0}, {"msg", "账号已被冻结"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverDown)
            server.stop();
        EnterLoginViewController* screen = pushLogin();
        type(screen->userNameField(), kDemoUser);
        type(screen->pswField(), kDemoPassword);

        tap(screen->loginButton());
        // Waits for the first tip, then settles, so a second tip arriving late would make the
        // exact one-item comparison fail.
        ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
        settle();

        EXPECT_EQ(tips(), QStringList{c.tip});
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(screen->userNameField()->text(), kDemoUser);
        EXPECT_EQ(screen->pswField()->text(), kDemoPassword);
        EXPECT_TRUE(posted.empty());
        EXPECT_FALSE(delegate.isLogin());
        if (!c.serverDown) {
            const shopserver::Request request = server.lastRequest("member/dologin");
            EXPECT_EQ(request.query.value("user_name"), kDemoUser);
            // The password goes out as a fixed 32-character hex digest, not as the typed text.
            EXPECT_EQ(request.query.value("password"), "e14fcd72fc01736928c70c08a0328de5");
        }
        nav->popViewController(false);
        clock().advance(2);
    }
}

// storeDetail marks where login began. A successful reply must post "login" while the login screen
// is still on top, and then leave exactly the screens beneath it.
TEST_F(LoginScreenTest, PlainLoginPostsLoginAndPopsTheScreen)
{
    auto* storeDetail = new BaseViewController;
    nav->pushViewController(storeDetail, false);
    QPointer<EnterLoginViewController> screen = pushLogin();
    type(screen->userNameField(), kDemoUser);
    type(screen->pswField(), kDemoPassword);

    tap(screen->loginButton());
    ASSERT_TRUE(waitUntil([&] { return !posted.empty(); }));

    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, QVariant("login"));
    EXPECT_EQ(posted[0].top, screen.data()); // before the pop
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, storeDetail}));
    EXPECT_TRUE(delegate.isLogin());
    EXPECT_EQ(tips(), QStringList{"登录成功"});
}

// With isGoToPay set, the same success posts "pay" instead of "login" and pushes the bill screen
// carrying the order info map it was given.
TEST_F(LoginScreenTest, LoginForPayingGoesOnToTheBillWithTheStore)
{
    const QVariantMap store{{"store_id", "51"}, {"store_name", "粤香茶餐厅"}};
    QPointer<EnterLoginViewController> screen = pushLogin();
    screen->setIsGoToPay(true);
    screen->setOrderInfo(store);
    screen->setRecommendCode("R100");
    type(screen->userNameField(), kDemoUser);
    type(screen->pswField(), kDemoPassword);

    tap(screen->loginButton());
    ASSERT_TRUE(waitUntil([&] { return !posted.empty(); }));

    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, QVariant("pay"));
    EXPECT_EQ(posted[0].top, screen.data()); // before the push
    auto* bill = qobject_cast<OrderPayViewController*>(nav->topViewController());
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->orderInfo(), store);
    EXPECT_TRUE(delegate.isLogin());
    // The login has done its work: back from the bill leads to where paying began.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, bill}));
    // The replaced login screen is expected to be deleted only once the event loop runs, so the
    // QPointer is checked after settle.
    settle();
    EXPECT_TRUE(screen.isNull());
}

// Both taps are expected to reach the server, since heldCount reaches 2, so the screen does not
// block the second request. The test instead checks that only one reply moves the stack. The first
// release moves the screen off the top. The second release must not pop storeDetail or push a
// second bill.
TEST_F(LoginScreenTest, TwoTapsMoveOnOnce)
{
    struct Case {
        const char* name;
        bool goToPay;
    };
    const QList<Case> cases = {{"plain login", false}, {"login for paying", true}};
    server.script("member/dologin", Reply::json(QJsonObject{{"status", 1},
                                                            {"msg", "登录成功"},
                                                            {"data", QJsonObject{{"token", "T1"}, {"user_id", "1"}}}})
                                        .held());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* storeDetail = new BaseViewController;
        nav->pushViewController(storeDetail, false);
        EnterLoginViewController* screen = pushLogin();
        screen->setIsGoToPay(c.goToPay);
        type(screen->userNameField(), kDemoUser);
        type(screen->pswField(), kDemoPassword);

        tap(screen->loginButton());
        tap(screen->loginButton());
        // Both replies are held by the server until released, which fixes their order: the first
        // is released alone and its effect awaited before the second goes out.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
        server.release();
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != screen; }));
        server.release();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 0; }));
        settle();

        const QList<ViewController*> stack = nav->viewControllers();
        if (c.goToPay) {
            ASSERT_EQ(stack.size(), 3);
            EXPECT_EQ(stack.mid(0, 2), (QList<ViewController*>{root, storeDetail}));
            EXPECT_NE(qobject_cast<OrderPayViewController*>(stack.last()), nullptr);
        } else {
            EXPECT_EQ(stack, (QList<ViewController*>{root, storeDetail}));
        }
        // Resets the stack and the recorded notices so that the next case starts from root with an
        // empty list.
        nav->popToRootViewController(false);
        posted.clear();
        clock().advance(2);
    }
}

// The cases give two rules. A typed or deleted character arms the button only if both fields held
// text before the change, and an edit never turns it back to grey. For example, with name "138"
// and an empty password, the first password character leaves it grey while the second turns it
// red. Clearing a field, or asking to clear one, arms the button if either field held text and
// greys it when both were empty.
TEST_F(LoginScreenTest, LoginButtonColourFollowsTheTextsBeforeEachChange)
{
    enum class Op { Type, Backspace, Clear, AskClear };
    struct Case {
        const char* name;
        QString user;
        QString psw;
        bool startRed;
        Op op;
        bool onUser; // which field the change is made in
        QColor expected;
    };
    const QColor red = Brand::color();
    const QList<Case> cases = {
        {"typing into two empty fields", "", "", false, Op::Type, true, kGrey},
        {"first password character: it was empty before", "138", "", false, Op::Type, false, kGrey},
        {"second password character", "138", "1", false, Op::Type, false, red},
        {"typing a name while both hold text", "138", "1", false, Op::Type, true, red},
        {"deleting while both hold text", "138", "12", false, Op::Backspace, false, red},
        {"never turned back by an edit", "", "1", true, Op::Backspace, false, red},
        {"clearing a field with text", "138", "", false, Op::Clear, true, red},
        {"clearing with the other field holding text", "", "1", false, Op::Clear, false, red},
        {"clear asked with both empty", "", "", true, Op::AskClear, true, kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh screen that is never pushed; view() loads it so the fields and
        // button exist.
        auto screen = std::make_unique<EnterLoginViewController>();
        screen->view();
        EXPECT_EQ(screen->loginButton()->backgroundColor(), kGrey);
        // These preset texts, and the optional red start, are the state the rule reads before the
        // change.
        screen->userNameField()->setText(c.user);
        screen->pswField()->setText(c.psw);
        if (c.startRed)
            screen->loginButton()->setBackgroundColor(red);
        QLineEdit* field = c.onUser ? screen->userNameField() : screen->pswField();

        switch (c.op) {
        case Op::Type:
            type(field, "9");
            EXPECT_TRUE(field->text().endsWith("9"));
            break;
        case Op::Backspace:
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case Op::Clear: {
            QAction* clear = nullptr;
            // The clear action is found by its text among the field's actions, and it is expected
            // to be visible because the field holds text.
            for (QAction* action : field->actions()) {
                if (action->text() == "清除")
                    clear = action;
            }
            ASSERT_NE(clear, nullptr);
            EXPECT_TRUE(clear->isVisible());
            clear->trigger();
            EXPECT_TRUE(field->text().isEmpty());
            break;
        }
        case Op::AskClear:
            // Calls the clear hook directly, and expects it to allow the clear.
            EXPECT_TRUE(screen->textFieldShouldClear(field));
            break;
        }
        EXPECT_EQ(screen->loginButton()->backgroundColor(), c.expected);
    }
}

// The remembered account is read when the screen is created. Only a map fills the fields: phone
// alone fills the name, phone and password fill both, and a plain string fills nothing.
TEST_F(LoginScreenTest, FieldsStartWithTheRememberedAccount)
{
    struct Case {
        const char* name;
        QVariant remembered;
        QString user;
        QString psw;
    };
    const QList<Case> cases = {
        {"nothing remembered", QVariant(), "", ""},
        {"phone and password", QVariantMap{{"phone", kDemoUser}, {"password", kDemoPassword}}, kDemoUser,
         kDemoPassword},
        {"phone only", QVariantMap{{"phone", "13900139000"}}, "13900139000", ""},
        {"not an account", QVariant("13800138000"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before pushLogin, because the fields are filled when the screen is built.
        UserDefaults::standard().setObject(UserSessionKeys::UserAccountPwd, c.remembered);
        EnterLoginViewController* screen = pushLogin();
        EXPECT_EQ(screen->userNameField()->text(), c.user);
        EXPECT_EQ(screen->pswField()->text(), c.psw);
        nav->popViewController(false);
    }

    // A prefilled account logs in as it stands.
    UserDefaults::standard().setObject(UserSessionKeys::UserAccountPwd,
                                       QVariantMap{{"phone", kDemoUser}, {"password", kDemoPassword}});
    // Nothing is typed: the prefilled texts go out as they stand, and a success pops back to root.
    tap(pushLogin()->loginButton());
    ASSERT_TRUE(waitUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(server.lastRequest("member/dologin").query.value("user_name"), kDemoUser);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(LoginScreenTest, ReturnKeyAndBackgroundEndEditing)
{
    EnterLoginViewController* screen = pushLogin();
    // Qt gives keyboard focus only within the active window, so without this the hasFocus asserts
    // would fail from the start.
    QApplication::setActiveWindow(window.get());
    for (QLineEdit* field : {screen->userNameField(), screen->pswField()}) {
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(field->hasFocus());

        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        // The click lands centred, 20 pixels above the screen's bottom edge, on the screen itself
        // rather than on a field.
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(screen->width() / 2, screen->height() - 20));
        EXPECT_FALSE(field->hasFocus());
    }
    EXPECT_EQ(server.requestCount(), 0); // return does not log in
}

} // namespace
