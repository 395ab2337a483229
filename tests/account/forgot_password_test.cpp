/*
 * Walks the forgot-password flow against the demo shop, starting from a login screen. Step 1 asks
 * the shop for a code and checks it; step 2 takes the new password and returns to the login
 * screen. The fixture helpers drive the screens the way a user would: openFromLogin reaches step
 * 1, and reachStep2 fetches a real code from the shop's console and goes on to step 2. Each test
 * runs a table of cases under SCOPED_TRACE, with settle() between cases so the last tip goes and
 * the virtual clock moves on.
 */
#include "account/AccountScreenTest.h"

#include "account/EnterLoginViewController.h"
#include "account/password/FindPswViewController.h"
#include "account/password/ForgetPswView.h"
#include "account/password/ForgettViewController.h"
#include "common/controls/CustomButton.h"
#include "core/AppSettings.h"
#include "core/helpers/DesHelper.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"

#include <QJsonObject>
#include <QPushButton>

using shopserver::Reply;
using testsupport::kDemoPassword;
using testsupport::kDemoUser;
using testsupport::waitUntil;

namespace {

// Seven characters, so it passes step 2's six-character minimum.
const QString kNewPassword = QStringLiteral("hy+2016");

class ForgotPasswordTest : public AccountScreenTest {
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A caller that needs the screen checks the result itself.
    ForgettViewController* openFromLogin()
    {
        login = push(new EnterLoginViewController);
        tap(login->forgetButton());
        auto* screen = qobject_cast<ForgettViewController*>(nav->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Step 1 walked with the code the shop sent: step 2 on top.
    FindPswViewController* reachStep2(const QString& phone = kDemoUser)
    {
        ForgettViewController* step1 = openFromLogin();
        type(step1->phoneTextField(), phone);
        tap(step1->getCodeButton());
        // The code exists only as a line the shop prints to the console, so the wait lasts until
        // codeFor finds it.
        waitUntil([&] { return !codeFor(phone).isEmpty(); });
        type(step1->codeTextField(), codeFor(phone));
        // Lets the tip about the sent code go, so it is not still showing when step 2 opens.
        settle();
        tap(step1->nextButton());
        // The cast yields null until step 2 is on top; waitUntil treats the pointer as a bool.
        waitUntil([&] { return qobject_cast<FindPswViewController*>(nav->topViewController()); });
        return qobject_cast<FindPswViewController*>(nav->topViewController());
    }

    // Uses retype, so a case never inherits text from the case before it.
    static void fill(FindPswViewController* step2, const QString& password, const QString& repeat)
    {
        retype(step2->forgetView()->pswTextfield(), password);
        retype(step2->forgetView()->repeatPswTextfield(), repeat);
    }

    // Set by openFromLogin; the tests check that a finished flow lands back on this screen.
    EnterLoginViewController* login = nullptr;
};

TEST_F(ForgotPasswordTest, StepOneAsksForACodeOnEveryTapAndTheShopSaysWhenItWillNot)
{
    ForgettViewController* screen = openFromLogin();
    EXPECT_EQ(screen->title(), "找回密码");
    EXPECT_TRUE(screen->someBool());

    // An empty field is refused on the device: the tip shows and the shop sees no request at all.
    tap(screen->getCodeButton());
    EXPECT_EQ(tips(), QStringList{"请输入手机号或邮箱号"});
    settle();
    EXPECT_EQ(server.requestCount(), 0);

    struct Case {
        const char* name;
        QString phone;
        // Added on top of the 1.5 seconds that each settle() already moves the clock.
        double wait; // seconds on the clock before the tap
        QString tip;
        bool sent;
    };
    // Times since the first send: the second tap comes after one settle, at 1.5 s, leaving 58.5 s,
    // shown as 59. The third comes at 1.5 + 1.5 + 27 = 30 s, leaving 30. The fourth comes at 30 +
    // 1.5 + 30 = 61.5 s, past the minute, so a code goes out again. The last two cases are refused
    // by the shop, not by the device.
    const QList<Case> cases = {
        {"a member's number", kDemoUser, 0, "验证码已发送,请注意查收", true},
        {"again at once: the shop's minute", kDemoUser, 0, "请59秒后再获取验证码", false},
        {"half a minute later", kDemoUser, 27, "请30秒后再获取验证码", false},
        {"a minute later", kDemoUser, 30, "验证码已发送,请注意查收", true},
        {"nobody's number", "13512345678", 0, "该手机号码尚未注册", false},
        {"not a number", "1380013800", 0, "手机号码不正确", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock().advance(c.wait);
        const int codes = int(console.size());
        retype(screen->phoneTextField(), c.phone);
        tap(screen->getCodeButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{c.tip});
        // A new console line means the shop printed, and so sent, a code.
        EXPECT_EQ(console.size() > codes, c.sent);
        // No countdown: the button stays for the next tap.
        EXPECT_TRUE(screen->getCodeButton()->isEnabled());
        // Refused cases reached the shop too. The secret is the phone number encrypted with the
        // app's DES key, computed here the same way.
        const shopserver::Request sent = server.lastRequest("home/send_verify");
        EXPECT_EQ(sent.query.value("user_name"), c.phone);
        EXPECT_EQ(sent.query.value("type"), "2");
        EXPECT_EQ(sent.query.value("secret"), DesHelper::encryptUseDES(c.phone, AppSettings::value(AppSettings::DesKey)));
        settle();
    }

    // The e-mail mode words the shop's "手机号码不正确" its own way.
    screen->forgetPasswordClicked(2);
    // Mode 2 is the e-mail mode. The field still holds the last case's ten-digit number, which the
    // shop refuses as a phone number.
    EXPECT_FALSE(screen->someBool());
    EXPECT_EQ(screen->phoneTextField()->placeholderText(), "请输入邮箱号");
    tap(screen->getCodeButton());
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(tips(), QStringList{"邮箱格式不正确"});
}

TEST_F(ForgotPasswordTest, StepOneChecksTheCodeWithTheShopBeforeStepTwo)
{
    struct Case {
        const char* name;
        QString phone;
        // The real code is known only after the shop sends it, so the table uses this marker
        // instead.
        QString code; // "right" for the code the shop sent
        bool byPhone;
        QString tip; // empty: step 2 opens
    };
    const QList<Case> cases = {
        {"no number", "", "right", true, "手机号或验证码不能为空"},
        {"no code", kDemoUser, "", true, "手机号或验证码不能为空"},
        {"no code, e-mail mode", kDemoUser, "", false, "邮箱号或验证码不能为空"},
        {"a wrong code", kDemoUser, "000000", true, "找回密码验证码输入错误"},
        {"the code for another number", "13700137000", "right", true, "找回密码验证码输入错误"},
        {"the right code", kDemoUser, "right", true, ""},
    };
    // One code is fetched before the loop, and every case that needs it reuses it.
    ForgettViewController* screen = openFromLogin();
    type(screen->phoneTextField(), kDemoUser);
    tap(screen->getCodeButton());
    ASSERT_TRUE(waitUntil([&] { return !codeFor(kDemoUser).isEmpty(); }));
    const QString code = codeFor(kDemoUser);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Set on every case, because a previous case may have left the screen in e-mail mode.
        screen->forgetPasswordClicked(c.byPhone ? 1 : 2);
        retype(screen->phoneTextField(), c.phone);
        retype(screen->codeTextField(), c.code == "right" ? code : c.code);
        tap(screen->nextButton());
        if (!c.tip.isEmpty()) {
            ASSERT_TRUE(waitForTip());
            EXPECT_EQ(tips(), QStringList{c.tip});
            EXPECT_EQ(nav->topViewController(), screen);
            // Empty-field tips come from the device without a request; every other refusal is one
            // check with the shop.
            EXPECT_EQ(server.requestCount("home/check_verify_code"), c.tip.contains("不能为空") ? 0 : 1);
            settle();
            continue;
        }
        // The right-code case must stay last, because it leaves step 1 and the loop cannot go
        // back.
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != screen; }));
        auto* step2 = qobject_cast<FindPswViewController*>(nav->topViewController());
        ASSERT_NE(step2, nullptr);
        EXPECT_EQ(step2->title(), "手机找回密码");
        EXPECT_EQ(step2->phoneNumber(), kDemoUser);
        EXPECT_EQ(step2->codeNumber(), code);
        EXPECT_TRUE(step2->boolClick());
        const shopserver::Request check = server.lastRequest("home/check_verify_code");
        EXPECT_EQ(check.query.value("user_name"), kDemoUser);
        EXPECT_EQ(check.query.value("verify_code"), code);
        // Phone mode sends type 1.
        EXPECT_EQ(check.query.value("type"), "1");
    }
}

// Five wrong codes void the one sent: step 1 says so and stays.
TEST_F(ForgotPasswordTest, AGuessedCodeIsVoidAndStepOneSaysSo)
{
    ForgettViewController* screen = openFromLogin();
    type(screen->phoneTextField(), kDemoUser);
    tap(screen->getCodeButton());
    ASSERT_TRUE(waitUntil([&] { return !codeFor(kDemoUser).isEmpty(); }));
    const QString code = codeFor(kDemoUser);
    settle();
    // Any six digits that differ from the real code will do.
    const QString wrong = code == "000000" ? "000001" : "000000";
    const QString voided = "验证码错误次数过多,请重新获取";
    // The fifth wrong code already voids the sent code. The sixth try then uses the real code and
    // is still refused.
    const QStringList expected = {"找回密码验证码输入错误", "找回密码验证码输入错误", "找回密码验证码输入错误",
                                  "找回密码验证码输入错误", voided, voided};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Every try but the last types the wrong code.
        retype(screen->codeTextField(), i + 1 < expected.size() ? wrong : code);
        tap(screen->nextButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{expected.at(i)});
        EXPECT_EQ(nav->topViewController(), screen);
        settle();
    }
}

TEST_F(ForgotPasswordTest, StepTwoChecksThePasswordsInOrderThenStoresTheNewOne)
{
    struct Case {
        const char* name;
        QString password;
        QString repeat;
        QString tip;
    };
    const QList<Case> cases = {
        {"both empty", "", "", "密码不能为空"},
        // Emptiness comes before equality.
        {"an empty repeat", "abcdef", "", "密码不能为空"},
        {"an empty first", "", "abcdef", "密码不能为空"},
        {"different", "abcdef", "abcdeg", "密码两次输入不一致"},
        {"five characters", "abcde", "abcde", "密码长度不能小于6位"},
        {"five different characters: equality first", "abcde", "abcdf", "密码两次输入不一致"},
        {"exactly six", "abc+ef", "abc+ef", "密码修改成功"},
    };
    // Step 2 is reached once, and all cases run on the same screen.
    FindPswViewController* step2 = reachStep2();
    ASSERT_NE(step2, nullptr);
    const QString code = step2->codeNumber();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(step2, c.password, c.repeat);
        tap(step2->forgetView()->referButton());
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{c.tip});
        // The count covers the whole test, so it stays 0 until the only accepted case, which is
        // last.
        EXPECT_EQ(server.requestCount("member/update_password"), c.tip == "密码修改成功" ? 1 : 0);
        settle();
    }
    // The accepted case is the one that reached the shop; these checks read that request.
    const shopserver::Request sent = server.lastRequest("member/update_password");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.query.value("isfrom"), "5");
    EXPECT_EQ(sent.form.value("tel"), kDemoUser);
    EXPECT_EQ(sent.form.value("verify"), code);
    // The password leaves the device already hashed with NetRequest::MD5, together with the step 1
    // code as verify.
    EXPECT_EQ(sent.form.value("new_password"), NetRequest::MD5("abc+ef"));
    // The flow pops back to the login screen it started from.
    EXPECT_EQ(nav->topViewController(), login);
    EXPECT_FALSE(delegate.isLogin()) << "nothing is logged in on this road";
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ForgotPasswordTest, StepTwoReturnsOnceToTheNearestLoginScreen)
{
    // Puts a second login screen deeper in the stack, to show that step 2 returns only to the
    // nearest one.
    EnterLoginViewController* farLogin = push(new EnterLoginViewController);
    auto* between = push(new BaseViewController);
    FindPswViewController* step2 = reachStep2();
    ASSERT_NE(step2, nullptr);
    // root, farLogin, between, login, step 1 and step 2 make six.
    ASSERT_EQ(nav->viewControllers().size(), 6);

    fill(step2, kNewPassword, kNewPassword);
    tap(step2->forgetView()->referButton());
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == login; }));
    settle();
    // Only step 1 and step 2 are popped; the deeper login screen and the screen above it remain.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, farLogin, between, login}));

    // The number waits there; the new password logs in with it, the old
    // one no longer does.
    EXPECT_EQ(login->userNameField()->text(), kDemoUser);
    EXPECT_TRUE(farLogin->userNameField()->text().isEmpty());
    // The old password goes first, to show that the shop really replaced it.
    type(login->pswField(), kDemoPassword);
    tap(login->loginButton());
    ASSERT_TRUE(waitForTip());
    EXPECT_EQ(tips(), QStringList{"用户名或密码错误"});
    settle();
    retype(login->pswField(), kNewPassword);
    tap(login->loginButton());
    ASSERT_TRUE(waitUntil([&] { return delegate.isLogin(); }));
    // The shop now stores the MD5 hash of the new password.
    EXPECT_EQ(server.demo().findUser(kDemoUser).value().value("password_md5").toString(), NetRequest::MD5(kNewPassword));
}

TEST_F(ForgotPasswordTest, ARefusedOrLostNewPasswordKeepsStepTwo)
{
    struct Case {
        const char* name;
        Reply reply;
        QString tip;
    };
    const QList<Case> cases = {
        {"refused", Reply::json(QJsonObject{{"status", 0}, {"msg", "验证码错误或已过期"}}), "验证码错误或已过期"},
        // A dropped connection may have been carried out: asked again with
        // its key, every try dropped, the outcome is not known.
        {"no answer", Reply::closed(), QString::fromUtf8(kUnknownOutcomeTip)},
    };
    FindPswViewController* step2 = reachStep2();
    ASSERT_NE(step2, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case scripts its own answer for the password update.
        server.script("member/update_password", c.reply);
        fill(step2, kNewPassword, kNewPassword);
        tap(step2->forgetView()->referButton());
        // Loading shows while the request is pending, including during the pauses between retries.
        EXPECT_TRUE(step2->isLoading());
        // The pauses between tries pass.
        for (int second = 0; second < 10 && !testsupport::waitUntil([&] { return !tips().isEmpty(); }, 50); ++second)
            clock().advance(1);
        // The retry loop just above moves the virtual clock up to ten seconds, one second at a
        // time, until a tip shows.
        ASSERT_TRUE(waitForTip());
        EXPECT_EQ(tips(), QStringList{c.tip});
        EXPECT_FALSE(step2->isLoading());
        EXPECT_EQ(nav->topViewController(), step2);
        // Both fields keep their text, so the user can try again without retyping.
        EXPECT_EQ(step2->forgetView()->pswTextfield()->text(), kNewPassword);
        EXPECT_EQ(step2->forgetView()->repeatPswTextfield()->text(), kNewPassword);
        settle();
    }
    // Neither case changed the password stored at the shop.
    EXPECT_EQ(server.demo().findUser(kDemoUser).value().value("password_md5").toString(), NetRequest::MD5(kDemoPassword));
}

} // namespace
