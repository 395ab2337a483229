/*
 * Drives the registration screen end to end against a scripted fake shop server and a controllable
 * clock. Each test reaches the screen the way a person does, through the login screen's register
 * button. It then types and taps, and checks the tips shown, the requests the server recorded and
 * where navigation ended. The fixture helpers chain together: openFromLogin pushes a login screen
 * and taps through, receiveCode relies on the eleventh digit to trigger the number check and code
 * send, and fill retypes the code and password. Looping tests share the server's scripts and
 * recorded requests, so each case clears them, pops back to root and advances the clock before the
 * next.
 */
#include "account/AccountScreenTest.h"

#include "account/AccountForm.h"
#include "account/EnterLoginViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "account/register/RegisterProtocolViewController.h"
#include "common/ServerHtml.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomLabel.h"
#include "common/controls/CustomTimeButton.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/helpers/DesHelper.h"
#include "core/network/NetRequest.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Switch.h"
#include "stores/order/OrderPayViewController.h"

#include <QApplication>
#include <QTest>
#include <QSignalBlocker>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

using shopserver::Reply;
using testsupport::waitUntil;

namespace {

// Eleven digits: typing the last one is what triggers the number check and the code send.
const QString kPhone = QStringLiteral("13512345678");
// The password contains a "+"; the tests expect only its MD5 digest, both in the register request
// and in the shop's stored user.
const QString kPassword = QStringLiteral("pass+word1");

// Builds the {status, msg} JSON reply that the scripted routes return. What a status means depends
// on the route: check_user treats only 1 as free, while register goes by msg, not status.
Reply status(int status, const QString& msg)
{
    return Reply::json(QJsonObject{{"status", status}, {"msg", msg}});
}

class RegisterScreenTest : public AccountScreenTest {
protected:
    // As a person gets there: the login screen's "注册".
    EnterRegistViewController* openFromLogin(const QString& recommendCode = {}, bool goToPay = false,
                                             const QVariantMap& store = {})
    {
        // Starting from the login screen means the register screen inherits the recommend code,
        // go-to-pay flag and order info that login carries; later tests check these arrive.
        auto* login = push(new EnterLoginViewController);
        login->setRecommendCode(recommendCode);
        login->setIsGoToPay(goToPay);
        login->setOrderInfo(store);
        tap(login->registButton());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        auto* screen = qobject_cast<EnterRegistViewController*>(nav->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Types the number (its 11th digit sends the code) and waits for the code.
    QString receiveCode(EnterRegistViewController* screen, const QString& phone = kPhone)
    {
        // The eleventh digit starts check_user and then send_verify; nothing else needs tapping.
        type(screen->phoneTextField(), phone);
        // The countdown starting marks the send as answered, so codeFor can then read the code the
        // fake shop issued for that number.
        waitUntil([&] { return screen->timeButton()->isCounting(); });
        return codeFor(phone);
    }

    void fill(EnterRegistViewController* screen, const QString& code, const QString& password)
    {
        // retype replaces whatever the field held, so fill can be called again and again on one
        // screen across loop cases.
        retype(screen->codeTextField(), code);
        retype(screen->setPasswordField(), password);
    }
};

TEST_F(RegisterScreenTest, TheEleventhDigitSendsACodeAndTheCountdownStarts)
{
    EnterRegistViewController* screen = openFromLogin();
    EXPECT_EQ(screen->title(), "注册");
    EXPECT_EQ(screen->setPasswordField()->echoMode(), QLineEdit::Password);

    // Ten digits only; settling and finding zero requests proves nothing goes out before the
    // eleventh digit.
    type(screen->phoneTextField(), kPhone.left(10));
    settle();
    EXPECT_EQ(server.requestCount(), 0);

    type(screen->phoneTextField(), kPhone.right(1));
    ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
    EXPECT_FALSE(screen->isLoading());
    // The overlay is gone once the send is answered; exactly one tip is shown.
    EXPECT_EQ(tips(), QStringList{"验证码已发送,请注意查收"});
    EXPECT_FALSE(screen->timeButton()->timeButton()->isEnabled());
    // The countdown label starts at "120" and the button stays disabled while it runs.
    EXPECT_EQ(screen->timeButton()->numberLabel()->text(), "120");
    // "120" and "秒后重新获取" each fit their label, and both fit the button.
    for (QLabel* label : {static_cast<QLabel*>(screen->timeButton()->numberLabel()),
                          static_cast<QLabel*>(screen->timeButton()->textLabel())}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_TRUE(screen->timeButton()->timeButton()->rect().contains(label->geometry()));
    }

    // Exactly two requests, in order: the number is checked first, and the code is sent only after
    // the check says free.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).routeKey, "member/check_user");
    EXPECT_EQ(server.requests().at(0).query.value("user_name"), kPhone);
    const shopserver::Request send = server.requests().at(1);
    EXPECT_EQ(send.routeKey, "home/send_verify");
    EXPECT_EQ(send.query.value("user_name"), kPhone);
    // The secret is the phone number DES-encrypted with the app's DesKey setting, recomputed here
    // with the same helper.
    EXPECT_EQ(send.query.value("secret"), DesHelper::encryptUseDES(kPhone, AppSettings::value(AppSettings::DesKey)));
    // The send carries no type, whereas the code check later carries one.
    EXPECT_FALSE(send.query.contains("type"));
    EXPECT_FALSE(codeFor(kPhone).isEmpty());
}

TEST_F(RegisterScreenTest, NoSecondCodeWhileACountdownRunsOrACodeIsOnItsWay)
{
    EnterRegistViewController* screen = openFromLogin();
    ASSERT_FALSE(receiveCode(screen).isEmpty());
    settle();

    // Retyping the last digit, or another number, during the countdown.
    QTest::keyClick(screen->phoneTextField(), Qt::Key_Backspace);
    type(screen->phoneTextField(), kPhone.right(1));
    retype(screen->phoneTextField(), "13612345678");
    settle();
    EXPECT_EQ(server.requestCount("member/check_user"), 1);
    EXPECT_EQ(server.requestCount("home/send_verify"), 1);
    EXPECT_TRUE(screen->timeButton()->isCounting());

    // Once the countdown is over, the 11th digit sends again.
    clock().advance(CustomTimeButton::kCountdownSeconds);
    ASSERT_FALSE(screen->timeButton()->isCounting());
    retype(screen->phoneTextField(), kPhone);
    ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
    EXPECT_EQ(server.requestCount("home/send_verify"), 2);
    settle();

    // A code on its way: the check is held, the digit typed again.
    clock().advance(CustomTimeButton::kCountdownSeconds);
    // A held reply keeps check_user unanswered until releaseAll, which simulates a code request
    // still on its way.
    server.script("member/check_user", status(1, "该手机号可以注册").held());
    QTest::keyClick(screen->phoneTextField(), Qt::Key_Backspace);
    type(screen->phoneTextField(), kPhone.right(1));
    // The pending check must be registered before typing again, or the second digit could race
    // ahead of it.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    QTest::keyClick(screen->phoneTextField(), Qt::Key_Backspace);
    type(screen->phoneTextField(), kPhone.right(1));
    // Neither the retyped digit nor a tap on the send button may start a second check while one is
    // pending.
    tap(screen->timeButton()->timeButton());
    settle();
    // Three checks: one from each of the two earlier rounds plus the held one.
    EXPECT_EQ(server.requestCount("member/check_user"), 3);
    server.releaseAll();
    // Releasing the held check yields exactly one send, making three in total.
    ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
    EXPECT_EQ(server.requestCount("home/send_verify"), 3);
}

TEST_F(RegisterScreenTest, OnlyAFreeNumberGetsACode)
{
    struct Case {
        const char* name;
        QString phone;
        std::optional<Reply> checkReply; // the demo shop's own answer when none
        QString tip;
        bool sent;
    };
    // Cases: a number the demo shop already has, a malformed number the shop rejects, an unknown
    // status whose msg is shown as is, and a free number. Only the last gets a code.
    const QList<Case> cases = {
        {"a demo user's number", "13800138000", std::nullopt, "该手机号已注册", false},
        {"not a telephone number", "12345678901", std::nullopt, "手机号码不正确", false},
        // Only 1 says free; anything else is no yes.
        {"an unknown status", kPhone, status(2, "系统繁忙"), "系统繁忙", false},
        {"a free number", kPhone, std::nullopt, "验证码已发送,请注意查收", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and scripts are both cleared, so each case counts only its own traffic and
        // falls back to the demo shop's answers.
        server.clearRequests();
        server.clearScripts();
        if (c.checkReply)
            server.script("member/check_user", *c.checkReply);
        EnterRegistViewController* screen = openFromLogin();
        type(screen->phoneTextField(), c.phone);
        // Every case ends in a tip, whether it is a refusal or the sent notice.
        ASSERT_TRUE(waitForTip());
        settle();
        EXPECT_EQ(server.requestCount("member/check_user"), 1);
        EXPECT_EQ(server.requestCount("home/send_verify"), c.sent ? 1 : 0);
        EXPECT_EQ(screen->timeButton()->isCounting(), c.sent);
        EXPECT_FALSE(screen->isLoading());
        // Popping to root discards this case's screen, so the next case opens a fresh one.
        nav->popToRootViewController(false);
        clock().advance(2);
    }
}

TEST_F(RegisterScreenTest, ARefusedCodeLeavesTheButtonUsable)
{
    // The send is refused with status 0. The screen shows its own failure text, not the server's
    // msg.
    server.script("home/send_verify", status(0, "请60秒后再获取验证码"));
    EnterRegistViewController* screen = openFromLogin();
    type(screen->phoneTextField(), kPhone);
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(tips(), QStringList{"验证码获取失败"});
    EXPECT_FALSE(screen->timeButton()->isCounting());
    // A refused send leaves the button enabled, so a retry is possible without waiting.
    EXPECT_TRUE(screen->timeButton()->timeButton()->isEnabled());

    settle();
    // With scripts cleared, the retry is answered by the demo shop and succeeds, making two sends.
    server.clearScripts();
    tap(screen->timeButton()->timeButton());
    ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
    EXPECT_EQ(server.requestCount("home/send_verify"), 2);
}

TEST_F(RegisterScreenTest, TheFormIsCheckedInOrderBeforeTheCodeAndTheCodeBeforeRegistering)
{
    struct Case {
        const char* name;
        QString phone;
        QString code; // "right" for the code the shop sent
        QString password;
        bool agreed;
        QString tip;
        int codeChecks; // check_verify_code requests this case sends
    };
    // Checks run in a fixed order: phone or code empty, then password empty, then agreement off,
    // then the server code check, then register. A case with several faults shows only the first.
    const QList<Case> cases = {
        {"no number", "", "right", kPassword, true, "手机号或验证码不能为空", 0},
        {"no code", kPhone, "", kPassword, true, "手机号或验证码不能为空", 0},
        {"no code, no password, not agreed: the first check wins", kPhone, "", "", false,
         "手机号或验证码不能为空", 0},
        {"no password", kPhone, "right", "", true, "密码不能为空", 0},
        {"no password, not agreed", kPhone, "right", "", false, "密码不能为空", 0},
        {"agreement switched off", kPhone, "right", kPassword, false, "您还没有同意协议", 0},
        {"a wrong code", kPhone, "000000", kPassword, true, "注册验证码输入错误", 1},
        {"the right code for another number", "13612345678", "right", kPassword, true, "注册验证码输入错误", 1},
        {"all right", kPhone, "right", kPassword, true, "注册成功", 1},
    };
    // One code is received up front; the running countdown keeps every retyped number from sending
    // again, which is why send_verify stays at zero in each case.
    EnterRegistViewController* screen = openFromLogin();
    const QString code = receiveCode(screen);
    ASSERT_FALSE(code.isEmpty());
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The countdown keeps a changed number from asking for a code.
        retype(screen->phoneTextField(), c.phone);
        // "right" is replaced by the code the shop actually sent.
        fill(screen, c.code == "right" ? code : c.code, c.password);
        screen->switchBtn()->setChecked(c.agreed);

        tap(screen->registButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips().value(0), c.tip);
        EXPECT_EQ(server.requestCount("home/check_verify_code"), c.codeChecks);
        if (c.codeChecks) {
            const shopserver::Request check = server.lastRequest("home/check_verify_code");
            // The check carries the typed number, which is why the right code paired with another
            // number is refused by the shop.
            EXPECT_EQ(check.query.value("user_name"), c.phone);
            EXPECT_EQ(check.query.value("type"), "4");
        }
        // Only the final, fully valid case registers; it is last because success leaves the
        // screen.
        EXPECT_EQ(server.requestCount("member/register"), c.tip == "注册成功" ? 1 : 0);
        EXPECT_EQ(server.requestCount("home/send_verify"), 0);
        // Failing cases stay on the register screen, and the loop settles before reusing it.
        if (c.tip != "注册成功") {
            EXPECT_EQ(nav->topViewController(), screen);
            settle();
        }
    }
    // Success pops back to root after registering and logging in.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));

    const shopserver::Request registered = server.lastRequest("member/register");
    EXPECT_EQ(registered.query.value("user_name"), kPhone);
    EXPECT_EQ(registered.query.value("password"), NetRequest::MD5(kPassword));
    EXPECT_EQ(registered.query.value("valid_code"), code);
    EXPECT_EQ(registered.query.value("isfrom"), "5");
    // With no recommend code and nothing typed, the referee is sent as an empty string.
    EXPECT_EQ(registered.query.value("share_man"), "");
    // The shop keeps the digest only.
    EXPECT_EQ(server.demo().findUser(kPhone).value().value("password_md5").toString(), NetRequest::MD5(kPassword));
    // Logged in at once, with the plain password's digest.
    EXPECT_EQ(server.lastRequest("member/dologin").query.value("user_name"), kPhone);
    EXPECT_TRUE(delegate.isLogin());
    EXPECT_EQ(UserEntityPart::getInstance().getUserName(), kPhone);
    // Success posts a login notice and then a refresh notice, in that order.
    EXPECT_EQ(posted, (QStringList{"Login:login", "RefreshInfo:"}));
}

// Five wrong codes void the one sent: the screen says so, and the right
// code no longer registers.
TEST_F(RegisterScreenTest, AGuessedCodeIsVoidAndTheScreenSaysSo)
{
    EnterRegistViewController* screen = openFromLogin();
    const QString code = receiveCode(screen);
    ASSERT_FALSE(code.isEmpty());
    settle();
    // The wrong code is chosen to differ from the real one whatever the shop issued.
    const QString wrong = code == "000000" ? "000001" : "000000";
    const QString voided = "验证码错误次数过多,请重新获取";
    // Five wrong tries: the first four report a wrong code and the fifth voids it. The sixth try
    // uses the right code and still gets the voided tip.
    const QStringList expected = {"注册验证码输入错误", "注册验证码输入错误", "注册验证码输入错误",
                                  "注册验证码输入错误", voided, voided};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        fill(screen, i + 1 < expected.size() ? wrong : code, kPassword);
        tap(screen->registButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips().value(0), expected.at(i));
        settle();
    }
    EXPECT_EQ(server.requestCount("member/register"), 0);
    // No user is created, and the screen stays put.
    EXPECT_FALSE(server.demo().findUser(kPhone).has_value());
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(RegisterScreenTest, OnlyTheTextRegisteredCountsAsDone)
{
    struct Case {
        const char* name;
        int status;
        QString msg;
        bool done;
    };
    // Success is decided by register's msg matching the text exactly; status does not matter, and
    // a trailing space is enough to fail.
    const QList<Case> cases = {
        {"status 1 with another text", 1, "注册失败,请稍后再试", false},
        {"the text with a space", 1, "注册成功 ", false},
        {"status 0 with the text", 0, "注册成功", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The code check is scripted to pass, so the code typed by fill is accepted whatever it
        // is.
        server.script("home/check_verify_code", status(1, "验证成功"));
        server.script("member/register", status(c.status, c.msg));
        EnterRegistViewController* screen = openFromLogin();
        // The code and password are filled before the number, so the number's last digit is what
        // sends a code.
        fill(screen, "123456", kPassword);
        retype(screen->phoneTextField(), "13512345679");
        ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
        settle();

        tap(screen->registButton());
        ASSERT_TRUE(waitForRequest("member/register"));
        ASSERT_TRUE(waitForTip());
        // The register reply's msg is shown verbatim as the tip.
        EXPECT_EQ(tips().value(0), c.msg);
        if (c.done) {
            // The shop never made this user: the login is refused and the screen stays.
            ASSERT_TRUE(waitForRequest("member/dologin"));
        }
        settle();
        EXPECT_EQ(server.requestCount("member/dologin"), c.done ? 1 : 0);
        // In every case the screen stays and the typed password is kept, and no notice is posted.
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(screen->setPasswordField()->text(), kPassword);
        EXPECT_TRUE(posted.isEmpty());
        nav->popToRootViewController(false);
        // Moves past the countdown before the next case sends a code to the same number.
        clock().advance(CustomTimeButton::kCountdownSeconds + 1);
    }
}

TEST_F(RegisterScreenTest, ARecommendationCodeIsLockedAndSentAsTheReferee)
{
    struct Case {
        const char* name;
        QString recommendCode;
        QString typed;
        QString sent;
    };
    // A recommend code from the opener prefills and disables the referee field, so typed text is
    // ignored. Without one, the typed referee, or an empty string, is sent.
    const QList<Case> cases = {
        {"the opener's code, locked", "HY8821", "X", "HY8821"},
        {"no code: the typed referee", "", "HY1024", "HY1024"},
        {"no code, nothing typed", "", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A distinct number per case, so each registers a fresh user.
        const QString phone = QStringLiteral("1391234560%1").arg(n++);
        EnterRegistViewController* screen = openFromLogin(c.recommendCode);
        EXPECT_EQ(screen->refereesField()->text(), c.recommendCode);
        EXPECT_EQ(screen->refereesField()->isEnabled(), c.recommendCode.isEmpty());
        if (screen->refereesField()->isEnabled())
            type(screen->refereesField(), c.typed);
        const QString code = receiveCode(screen, phone);
        fill(screen, code, kPassword);
        tap(screen->registButton());
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
        EXPECT_EQ(server.lastRequest("member/register").query.value("share_man"), c.sent);
        // The referee is stored on the shop's user as well as sent.
        EXPECT_EQ(server.demo().findUser(phone).value().value("share_man").toString(), c.sent);
        clock().advance(2);
    }
}

TEST_F(RegisterScreenTest, RegisteringOnTheWayToPayGoesOnToTheBill)
{
    // A store detail screen sits under login, so the pay screen can be checked to land on top of
    // it.
    auto* storeDetail = push(new BaseViewController);
    const QVariantMap store{{"store_id", "51"}, {"store_name", "粤香茶餐厅"}};
    EnterRegistViewController* screen = openFromLogin("HY8821", true, store);
    EXPECT_TRUE(screen->isGoToPay());
    EXPECT_EQ(screen->orderInfo(), store);
    // receiveCode runs before fill, so the code field gets the code that was just sent.
    fill(screen, receiveCode(screen), kPassword);

    tap(screen->registButton());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<OrderPayViewController*>(nav->topViewController()); }));
    auto* bill = qobject_cast<OrderPayViewController*>(nav->topViewController());
    EXPECT_EQ(bill->orderInfo(), store);
    // The login and the registration have done their work.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, storeDetail, bill}));
    EXPECT_TRUE(delegate.isLogin());
    settle();
    // The pay path posts only the pay login notice, without the refresh that a plain registration
    // posts.
    EXPECT_EQ(posted, QStringList{"Login:pay"}) << "no RefreshInfo";
}

TEST_F(RegisterScreenTest, TransportFailuresHideTheOverlayAndKeepTheTexts)
{
    struct Case {
        const char* name;
        QString failing; // route key whose connection drops
        bool byNext;     // the step is reached by the next button
    };
    // The first two steps are triggered by typing the number; the code check and register are
    // reached by the register button after a real code has been received.
    const QList<Case> cases = {
        {"check number", "member/check_user", false},
        {"send code", "home/send_verify", false},
        {"check code", "home/check_verify_code", true},
        {"register", "member/register", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        server.clearRequests();
        // A fresh number per case, so earlier registrations and countdowns do not interfere.
        const QString phone = QStringLiteral("1371234560%1").arg(n++);
        EnterRegistViewController* screen = openFromLogin();
        QString code = "123456";
        if (c.byNext) {
            code = receiveCode(screen, phone);
            settle();
        }
        // A dropped connection is tried again by the network layer: drop every try.
        server.script(c.failing, Reply::closed());
        if (c.byNext) {
            fill(screen, code, kPassword);
            tap(screen->registButton());
        } else {
            // The fields are filled first, then the number is typed, so its last digit fires the
            // failing request.
            fill(screen, code, kPassword);
            type(screen->phoneTextField(), phone);
        }
        // A write (the registration) is asked again after pauses: they pass.
        for (int second = 0; second < 10 && !waitUntil([&] { return !tips().isEmpty(); }, 50); ++second)
            clock().advance(1);
        ASSERT_TRUE(waitForTip());
        // However many retries happen, a single tip is shown, the overlay is hidden and all typed
        // texts remain.
        EXPECT_EQ(tips().size(), 1);
        EXPECT_FALSE(screen->isLoading());
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(screen->phoneTextField()->text(), phone);
        EXPECT_EQ(screen->codeTextField()->text(), code);
        EXPECT_EQ(screen->setPasswordField()->text(), kPassword);
        settle();

        // The road can be walked again.
        server.clearScript(c.failing);
        const int before = server.requestCount(c.failing);
        if (c.byNext) {
            tap(screen->registButton());
            ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
        } else {
            tap(screen->timeButton()->timeButton());
            ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
        }
        EXPECT_EQ(server.requestCount(c.failing), before + 1);
        nav->popToRootViewController(false);
        clock().advance(2);
    }
}

TEST_F(RegisterScreenTest, EveryControlIsReachedByItsNameAndPressed)
{
    EnterRegistViewController* screen = openFromLogin();
    struct Case {
        const char* name;
        QAccessible::Role role;
    };
    // Each control is found by its accessible name and role, then pressed.
    const QList<Case> cases = {
        {"同意用户注册协议", QAccessible::CheckBox},
        {"获取验证码", QAccessible::Button},
        {"注册", QAccessible::Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testsupport::pressAccessible(screen, c.name, c.role));
    }
    // Pressing the agreement switch toggles it off from its default on state.
    EXPECT_FALSE(screen->switchBtn()->isChecked());
    // The display-only tick box is no second control beside the switch:
    // readers pass it and Tab does not stop on it.
    EXPECT_FALSE(testsupport::pressAccessible(screen, "勾选", QAccessible::CheckBox));
    // The tick box exists but is hidden from readers, not focusable, not checkable and outside the
    // Tab chain; pressing the switch leaves it unticked.
    QAccessibleInterface* tick = QAccessible::queryAccessibleInterface(screen->selectBtn());
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->state().invisible);
    EXPECT_FALSE(tick->state().focusable);
    EXPECT_FALSE(tick->state().checkable);
    EXPECT_FALSE(KeyboardNavigation::focusChain(screen).contains(screen->selectBtn()));
    EXPECT_FALSE(screen->selectButtonStatus());
    // The send-code button asked for a code for no number; "注册" found the fields empty.
    ASSERT_TRUE(waitForTip());
    // The presses of the send and register buttons, made with every field empty, produce the
    // empty-field tip.
    EXPECT_TRUE(tips().contains("手机号或验证码不能为空"));

    // A push button's press is an animated click: it lands a moment later.
    EXPECT_TRUE(testsupport::pressAccessible(screen, "用户注册协议", QAccessible::Button));
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<RegisterProtocolViewController*>(nav->topViewController()); }));
}

TEST_F(RegisterScreenTest, TheTickBoxOnlyShowsATick)
{
    EnterRegistViewController* screen = openFromLogin();
    // The tick box toggles only its own status and its "√" text; the switch, which decides
    // agreement, stays checked until it is tapped itself.
    EXPECT_FALSE(screen->selectButtonStatus());
    tap(screen->selectBtn());
    EXPECT_TRUE(screen->selectButtonStatus());
    EXPECT_EQ(screen->selectBtn()->text(), "√");
    tap(screen->selectBtn());
    EXPECT_FALSE(screen->selectButtonStatus());
    EXPECT_EQ(screen->selectBtn()->text(), "");
    EXPECT_TRUE(screen->switchBtn()->isChecked());
    tap(screen->switchBtn());
    EXPECT_FALSE(screen->switchBtn()->isChecked());
}

TEST_F(RegisterScreenTest, TheAgreementShowsRenderedAsTheServerEscapedItAndNoScripts)
{
    struct Case {
        const char* name;
        std::optional<Reply> reply; // the demo shop's agreement when none
        QStringList shown;
        QStringList notShown;
    };
    const QByteArray scripted =
        "{\"status\": 1, \"data\": \"%3Cp%3EVIP%2B%E4%BC%9A%E5%91%98+1%20%2B%201%3C%2Fp%3E"
        "%3Cscript%3Edocument.write('injected')%3C%2Fscript%3E\"}";
    // The demo agreement must appear as plain text, without markup or percent escapes. The
    // scripted data must show its expected text without the script's output. A refusal shows
    // nothing, not even its msg.
    const QList<Case> cases = {
        {"the demo agreement", std::nullopt, {"禾悦坊用户注册协议", "DOD+消费券", "+86 755 8632 1570"}, {"<h4>", "%"}},
        // Read as the about text of the same request: a raw "+" is an escaped space.
        {"escaped and raw plus signs, a script", Reply::jsonText(scripted), {"VIP+会员 1 + 1"}, {"injected", "document"}},
        {"refused", status(0, "协议不存在"), {}, {"协议不存在"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        if (c.reply)
            server.script("home/get_agreement", *c.reply);
        EnterRegistViewController* screen = openFromLogin();
        tap(screen->protoColLable());
        auto* agreement = qobject_cast<RegisterProtocolViewController*>(nav->topViewController());
        ASSERT_NE(agreement, nullptr);
        EXPECT_EQ(agreement->title(), "用户注册协议");
        // The agreement screen shows its loading state until the reply arrives.
        EXPECT_TRUE(agreement->isLoading());
        ASSERT_TRUE(waitUntil([&] { return !agreement->isLoading(); }));
        // The agreement is requested with code "eula".
        EXPECT_EQ(server.lastRequest("home/get_agreement").query.value("code"), "eula");
        const QString text = agreement->protocolView()->toPlainText();
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
        for (const QString& s : c.notShown)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
        // The text is empty exactly when nothing is expected to be shown, which is only the
        // refused case.
        EXPECT_EQ(text.isEmpty(), c.shown.isEmpty());
        nav->popToRootViewController(false);
    }
}

} // namespace

// 获取验证码 pressed by the keyboard disables itself for the countdown: the
// focus goes to the code field, typed next, not on past it to 注册.
TEST_F(RegisterScreenTest, AfterACodeIsSentByKeyTheCodeFieldHasTheFocus)
{
    EnterRegistViewController* screen = openFromLogin();
    {
        // Set without the eleventh digit's own sending.
        const QSignalBlocker quiet(screen->phoneTextField());
        screen->phoneTextField()->setText(kPhone);
    }
    // The window is activated so that focus changes take effect in the test.
    window->activateWindow();
    QWidget* button = screen->timeButton()->timeButton();
    KeyboardNavigation::giveFocus(button);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == button; }));
    // Return on the focused button presses it, which sends the code and starts the countdown.
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->timeButton()->isCounting(); }));
    // The disabled button hands focus to the code field.
    EXPECT_EQ(QApplication::focusWidget(), screen->codeTextField());
}

// What a registration's "msg" shows: a text as sent, a number as amounts
// read; never a double's own rendering such as "1e+300".
TEST(RegistrationMessage, ReadsTextsAsSentAndNumbersAsAmounts)
{
    struct Case {
        const char* name;
        QJsonValue msg;
        QString shown;
    };
    // A text is shown as is, a small number as digits, and 1e300, a missing msg or an object as
    // empty. An overlong text is cut to 2000 characters followed by an ellipsis.
    const QList<Case> cases = {
        {"a text", QStringLiteral("注册成功"), QStringLiteral("注册成功")},
        {"a small number", 5, "5"},
        {"1e300", 1e300, QString()},
        {"missing", QJsonValue(QJsonValue::Undefined), QString()},
        {"an object", QJsonObject{{"a", 1}}, QString()},
        {"a very long text", QString(100000, QLatin1Char('x')), QString(2000, QLatin1Char('x')) + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Status 0 throughout; msg is inserted only when defined, so the missing case has no key
        // at all.
        QJsonObject reply{{"status", 0}};
        if (!c.msg.isUndefined())
            reply.insert("msg", c.msg);
        EXPECT_EQ(AccountForm::replyMessage(reply), c.shown);
    }
}
