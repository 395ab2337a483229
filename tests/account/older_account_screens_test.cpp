// The account screens that no screen opens, reached directly.
#include "account/AccountScreenTest.h"

#include "account/EnterLoginViewController.h"
#include "account/LoginViewController.h"
#include "account/VerifyCodeCountdown.h"
#include "account/password/ForgetResetViewController.h"
#include "account/password/ForgetViewController.h"
#include "account/password/ResetPswViewController.h"
#include "account/register/CompleteRegistViewController.h"
#include "account/register/PromptAlertView.h"
#include "account/register/RegisterViewController.h"
#include "common/controls/CustomButton.h"
#include "core/entity/UserEntityPart.h"
#include "core/entity/UserSessionKeys.h"
#include "core/network/NetRequest.h"
#include "platform/UserDefaults.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using shopserver::Reply;
using testsupport::kDemoPassword;
using testsupport::kDemoUser;
using testsupport::waitUntil;

namespace {

// Eleven digits; the registration test types a twelfth and expects the field to refuse it.
const QString kPhone = QStringLiteral("13512345678");

class OlderAccountScreensTest : public AccountScreenTest {};

// The first tap has no number and must tip without a request. The second is in flight while
// isLoading is true, and the countdown starts once the shop answers.
TEST_F(OlderAccountScreensTest, TheOlderCountdownRunsOnceAndComesBackAsResend)
{
    auto* screen = push(new RegisterViewController);
    EXPECT_EQ(screen->title(), "注册");
    EXPECT_EQ(screen->verifyButtonTitleLabel()->text(), "获取验证码");

    tap(screen->verifyButton());
    EXPECT_EQ(tips(), QStringList{"请输入正确的手机号码"});
    settle();
    EXPECT_EQ(server.requestCount(), 0);

    type(screen->phoneNumTextField(), kPhone + "9"); // one digit too many is not taken
    EXPECT_EQ(screen->phoneNumTextField()->text(), kPhone);
    tap(screen->verifyButton());
    // Loading is expected to be set synchronously by the tap and cleared when the code reply
    // starts the countdown.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([&] { return screen->countdown()->isRunning(); }));
    EXPECT_FALSE(screen->isLoading());
    const shopserver::Request sent = server.lastRequest("users/getRegPhoneVerifyCode");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.form.value("userPhone"), kPhone);
    EXPECT_FALSE(sent.form.value("secret").isEmpty());
    // codeFor gives the code the shop issued to that number, proving the request really made one.
    EXPECT_FALSE(codeFor(kPhone).isEmpty());

    struct Step {
        double after; // seconds since the last step
        QString label;
        bool enabled;
    };
    // Times are relative. At 0 s the label is the plain count 120, at 1 s it is 119 with a seconds
    // suffix, and at 119 s it is 1. At 120 s it turns to the enabled resend title, which stays the
    // same at 125 s. The accessible name is expected to mirror the label each time.
    const QList<Step> steps = {
        {0, "120", false}, {1, "119秒", false}, {118, "1秒", false}, {1, "重新发送", true}, {5, "重新发送", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label.toStdString());
        clock().advance(s.after);
        EXPECT_EQ(screen->verifyButtonTitleLabel()->text(), s.label);
        EXPECT_EQ(screen->verifyButton()->isEnabled(), s.enabled);
        EXPECT_EQ(screen->verifyButton()->accessibleName(), s.label);
    }
    EXPECT_FALSE(screen->countdown()->isRunning());
    // Once finished, the count is back at kSeconds, so a resend starts a full countdown.
    EXPECT_EQ(screen->countdown()->count(), VerifyCodeCountdown::kSeconds);

    tap(screen->verifyButton());
    ASSERT_TRUE(waitUntil([&] { return screen->countdown()->isRunning(); }));
    EXPECT_EQ(server.requestCount("users/getRegPhoneVerifyCode"), 2);
}

// The checks run phone, code length, password, repeat, repeat length and match, in that order.
// Only the last two cases reach the shop, one refused for its code and one accepted.
TEST_F(OlderAccountScreensTest, OlderRegistrationLeavesTheCodeToTheShopAndRemembersNoPassword)
{
    struct Case {
        const char* name;
        QString phone;
        QString code; // "right" for the code the shop sent
        QString password;
        QString repeat;
        QString tip;
    };
    const QList<Case> cases = {
        {"not a number", "1351234567", "right", "abcdef", "abcdef", "请输入正确的手机号码"},
        {"a short code", kPhone, "12345", "abcdef", "abcdef", "请输入正确的验证码"},
        {"no password", kPhone, "right", "", "abcdef", "您尚未输入密码，请输入"},
        {"no repeat", kPhone, "right", "abcdef", "", "请再次输入您的密码"},
        {"a short repeat", kPhone, "right", "abcdef", "abcde", "您输入的密码过短，请重新输入"},
        {"different", kPhone, "right", "abcdef", "abcdeg", "两次输入的密码不一致，请检查后重新输入"},
        // Not the built-in default any more: only the shop knows the code.
        {"the old default code", kPhone, "907214", "abcdef", "abcdef", "验证码错误或已过期"},
        {"the right code", kPhone, "right", "abc+ef", "abc+ef", "注册成功"},
    };
    auto* screen = push(new RegisterViewController);
    type(screen->phoneNumTextField(), kPhone);
    tap(screen->verifyButton());
    ASSERT_TRUE(waitUntil([&] { return screen->countdown()->isRunning(); }));
    const QString code = codeFor(kPhone);
    // The issued code must differ from the old default, so that the default-code case is judged by
    // the shop and not by chance.
    ASSERT_NE(code, "907214");
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        retype(screen->phoneNumTextField(), c.phone);
        // The marker "right" is swapped for the code the shop actually issued.
        retype(screen->verifyTextField(), c.code == "right" ? code : c.code);
        retype(screen->passwordTextField(), c.password);
        retype(screen->passwordRepeatTextField(), c.repeat);
        tap(screen->registerButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{c.tip});
        // A request is expected exactly for the two tips that only the shop can give.
        const bool sent = c.tip == "验证码错误或已过期" || c.tip == "注册成功";
        EXPECT_EQ(server.requestCount("users/regist"), sent ? 1 : 0);
        EXPECT_FALSE(screen->isLoading());
        settle();
    }
    const shopserver::Request sent = server.lastRequest("users/regist");
    EXPECT_EQ(sent.form.value("userPhone"), kPhone);
    // The plus sign arriving intact shows that the form value was encoded, not read as a space.
    EXPECT_EQ(sent.form.value("loginPwd"), "abc+ef");
    EXPECT_EQ(sent.form.value("reUserPwd"), "abc+ef");
    EXPECT_EQ(sent.form.value("mobileCode"), code);
    EXPECT_EQ(sent.form.value("protocol"), "1");

    // The shop made the user, with the digest only.
    const QJsonObject user = server.demo().findUser(kPhone).value();
    // The shop keeps only the MD5 digest, matching NetRequest::MD5 of the typed text.
    EXPECT_EQ(user.value("password_md5").toString(), NetRequest::MD5("abc+ef"));
    UserEntityPart& session = UserEntityPart::getInstance();
    EXPECT_EQ(session.getUserId(), user.value("user_id").toString());
    EXPECT_FALSE(session.getUserIdentity().isEmpty());
    // The remembered account holds the phone alone, and no password key reaches UserDefaults.
    EXPECT_EQ(session.getUserAccountPassword(), (QVariantMap{{"phone", kPhone}}));
    EXPECT_FALSE(UserDefaults::standard().objectForKey(UserSessionKeys::UserAccountPwd).toMap().contains("password"));

    // The login screen starts with the number and an empty password.
    auto* login = push(new EnterLoginViewController);
    EXPECT_EQ(login->userNameField()->text(), kPhone);
    EXPECT_EQ(login->pswField()->text(), "");
}

// Two login screens sit beneath the road, so the end can show that it returns to the nearest one
// only.
TEST_F(OlderAccountScreensTest, OlderForgottenPasswordRoad)
{
    EnterLoginViewController* farLogin = push(new EnterLoginViewController);
    EnterLoginViewController* login = push(new EnterLoginViewController);
    auto* first = push(new ForgetViewController);
    EXPECT_EQ(first->title(), "找回密码");

    struct Case {
        const char* name;
        QString phone;
        QString code;
        QString tip; // empty: nothing at all
    };
    const QList<Case> cases = {
        {"not a number", "23800138000", "123456", "请输入正确的手机号码"},
        {"a short code", kDemoUser, "12345", "请输入正确的验证码"},
        // Any well-formed code: the code is judged by the shop at the reset.
        {"a well-formed code", kDemoUser, "907214", ""},
    };
    // The next button checks only the shape of the number and code. A well-formed pair shows no
    // tip and sends nothing, which requestCount confirms after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        retype(first->phoneNumTextField(), c.phone);
        retype(first->verifyTextField(), c.code);
        tap(first->nextButton());
        EXPECT_EQ(tips(), c.tip.isEmpty() ? QStringList() : QStringList{c.tip});
        EXPECT_EQ(nav->topViewController(), first);
        settle();
    }
    EXPECT_EQ(server.requestCount(), 0);

    tap(first->verifyButton());
    ASSERT_TRUE(waitUntil([&] { return first->countdown()->isRunning(); }));
    EXPECT_EQ(server.lastRequest("users/getPwdPhoneVerifyCode").form.value("userPhone"), kDemoUser);
    const QString code = codeFor(kDemoUser);
    ASSERT_FALSE(code.isEmpty());

    struct ResetCase {
        const char* name;
        QString code;
        QString password;
        QString repeat;
        QString tip;
    };
    const QList<ResetCase> resets = {
        {"no password", code, "", "", "您尚未输入密码，请输入"},
        {"no repeat", code, "abcdef", "", "请再次输入您的密码"},
        {"a short one", code, "abcde", "abcdef", "您输入的密码过短，请重新输入"},
        {"different", code, "abcdef", "abcdeg", "两次输入的密码不一致，请检查后重新输入"},
        {"a wrong code", "907214", "abcdef", "abcdef", "验证码错误或已过期"},
        {"the right code", code, "abcdef", "abcdef", "修改成功,请重新登陆!"},
    };
    // Marks the user as logged in, so the successful reset can be seen logging out.
    delegate.setIsLogin(true);
    UserEntityPart::getInstance().setUserLoginStatus(true);
    UserEntityPart::getInstance().setUserIdentity("T1");
    auto* reset = push(new ForgetResetViewController);
    EXPECT_EQ(reset->title(), "重置密码");
    for (const ResetCase& c : resets) {
        SCOPED_TRACE(c.name);
        // The phone and code are handed over as the first step would; the shop checks the code
        // only when the reset is sent.
        reset->setUserPhoneNum(kDemoUser, c.code);
        retype(reset->passwordTextField(), c.password);
        retype(reset->passwordRepeatTextField(), c.repeat);
        tap(reset->confirmButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{c.tip});
        // Every failing case keeps the reset screen on top and the user logged in.
        if (c.tip != "修改成功,请重新登陆!") {
            EXPECT_EQ(nav->topViewController(), reset);
            EXPECT_TRUE(delegate.isLogin());
        }
        settle();
    }
    const shopserver::Request sent = server.lastRequest("users/rePwd");
    EXPECT_EQ(sent.form.value("userPhone"), kDemoUser);
    EXPECT_EQ(sent.form.value("loginPwd"), "abcdef");
    EXPECT_EQ(sent.form.value("mobileCode"), code);

    // Logged out, and back once to the nearest login screen.
    EXPECT_FALSE(delegate.isLogin());
    EXPECT_FALSE(UserEntityPart::getInstance().getUserLoginStatus());
    EXPECT_EQ(UserEntityPart::getInstance().getUserIdentity(), "");
    // The reset and forget screens are removed, leaving the nearer login on top and the farther
    // one beneath it.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, farLogin, login}));
    EXPECT_EQ(server.demo().findUser(kDemoUser).value().value("password_md5").toString(), NetRequest::MD5("abcdef"));
}

// Both kinds of empty password give the same tip. A success registers, logs in and returns to
// root.
TEST_F(OlderAccountScreensTest, TheOlderSecondStepRegistersAndLogsIn)
{
    struct Case {
        const char* name;
        QString password;
        QString repeat;
        QString tip;
    };
    const QList<Case> cases = {
        {"no password", "", "abcdef", "密码不能为空"},
        {"no repeat", "abcdef", "", "密码不能为空"},
        {"different", "abcdef", "abcdeg", "两次密码不一致"},
        {"the same", "abcdef", "abcdef", "注册成功"},
    };
    auto* first = push(new BaseViewController);
    // A registration code, as the shop issues one to "send_verify" without a type.
    const QString code = server.demo().issueCode(kPhone, "register");
    auto* screen = new CompleteRegistViewController;
    screen->setUserName(kPhone);
    screen->setCode(code);
    // The command code is expected to show in its field and to go out as share_man.
    screen->setCommandCode("13800138000");
    push(screen);
    EXPECT_EQ(screen->title(), "注册");
    EXPECT_EQ(screen->commandTextField()->text(), "13800138000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        retype(screen->pswTextField(), c.password);
        retype(screen->repeatPswField(), c.repeat);
        tap(screen->registButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips().value(0), c.tip);
        // After success, no settle is done; the pop to root is awaited instead.
        if (c.tip != "注册成功")
            settle();
    }
    // The pop goes all the way to root, past first as well as the registration screen.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
    Q_UNUSED(first);
    const shopserver::Request sent = server.lastRequest("member/register");
    EXPECT_EQ(sent.query.value("user_name"), kPhone);
    // As with login, the password goes out as its digest in the query.
    EXPECT_EQ(sent.query.value("password"), NetRequest::MD5("abcdef"));
    EXPECT_EQ(sent.query.value("valid_code"), code);
    EXPECT_EQ(sent.query.value("isfrom"), "5");
    EXPECT_EQ(sent.query.value("share_man"), "13800138000");
    EXPECT_TRUE(delegate.isLogin());
}

// Tag 0 answers "yes" and tag 1 answers "no", and both remove the prompt. Any other tag posts
// nothing and leaves the prompt in place.
TEST_F(OlderAccountScreensTest, ThePromptAnswersYesOrNoAndGoes)
{
    struct Case {
        const char* name;
        int tag;
        QStringList answers;
        bool removed;
    };
    const QList<Case> cases = {
        {"accept", 0, {"yes"}, true},
        {"decline", 1, {"no"}, true},
        {"another tag", 7, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList answers;
        QObject listener;
        NotificationCenter::defaultCenter().addObserver(&listener, "acceptYesOrNo", [&](const QVariant& object) {
            answers << object.toString();
        });
        auto* prompt = new PromptAlertView(QVariantMap{{"recommendCode", "HY8821"}}, window.get());
        prompt->setGeometry(window->rect());
        prompt->show();
        EXPECT_EQ(prompt->recommendCode()->text(), "您的好友推荐码为 HY8821 ，是否使用该推荐码注册？");
        QPointer<PromptAlertView> guard(prompt);
        if (c.tag == 0)
            tap(prompt->acceptButton());
        else if (c.tag == 1)
            tap(prompt->declineButton());
        else
            prompt->acceptBtnCLick(c.tag);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(prompt->isRemoved(), c.removed);
        // The removed prompt is expected to be deleted later, so posted deletions are flushed
        // before the guard is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(guard.isNull(), c.removed);
        // Deletes the prompt that stayed; for a removed one the guard is null, and deleting null
        // does nothing.
        delete guard.data();
    }
}

TEST_F(OlderAccountScreensTest, TheEmptyResetScreenShowsNothing)
{
    auto* screen = push(new ResetPswViewController);
    EXPECT_EQ(nav->topViewController(), screen);
    // The screen builds no child widgets at all.
    EXPECT_TRUE(screen->findChildren<QWidget*>().isEmpty());
}

} // namespace

// Return in the password field sends nothing and shows no tip. Pushing another screen hides the
// bar while the older screen stays beneath.
TEST_F(OlderAccountScreensTest, TheOlderLoginScreenSendsNothingAndHidesTheBarWhenLeft)
{
    auto* screen = push(new LoginViewController);
    EXPECT_EQ(screen->title(), "登录");
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->pswTextField()->echoMode(), QLineEdit::Password);
    type(screen->userTextField(), kDemoUser);
    type(screen->pswTextField(), kDemoPassword);
    QTest::keyClick(screen->pswTextField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(tips().isEmpty());

    push(new BaseViewController);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->viewControllers().size(), 3) << "the older screen stays beneath";
}
