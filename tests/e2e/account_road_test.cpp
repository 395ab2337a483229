// A newcomer's road, walked as a person walks it: from the "me" tab to the
// login screen, registration with the code the shop prints, the tab showing
// the new member, log out, a forgotten password reset by a second code, and
// a login with the new password. Real loopback HTTP against the demo shop;
// time moves only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "core/session/LoginHelper.h"
#include "account/password/FindPswViewController.h"
#include "account/password/ForgetPswView.h"
#include "account/password/ForgettViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomTimeButton.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "app/MainViewController.h"
#include "personal/MyInfoController.h"
#include "personal/me/PersonHeaderView.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

const QString kPhone = QStringLiteral("13612345678");
const QString kFirstPassword = QStringLiteral("hy2016+");
const QString kNewPassword = QStringLiteral("hy2017+");
constexpr int kMeTab = 2;

class AccountRoadTest : public testsupport::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        server.demo().setConsole([this](const QString& line) { console << line; });
        server.demo().setClock([this] { return qint64(1'700'000'000'000) + qint64(clock().now() * 1000); });
    }

    QString codeFor(const QString& phone) const
    {
        const QRegularExpression pattern(QStringLiteral("^verification code for %1: (\\d{6})$").arg(phone));
        for (qsizetype i = console.size() - 1; i >= 0; --i)
            if (const auto m = pattern.match(console.at(i)); m.hasMatch())
                return m.captured(1);
        return {};
    }

    QString shownName(MyInfoController* me) const { return me->headerView()->usernames()->text(); }

    // The "me" tab, then its login screen by the avatar.
    EnterLoginViewController* openLoginFromMeTab(MyInfoController* me)
    {
        letTipsGo();
        main->tabBar()->tapItem(kMeTab);
        EXPECT_EQ(main->selectedIndex(), kMeTab);
        // The tab loads the profile under its overlay first.
        EXPECT_TRUE(waitUntil([&] { return !me->isLoading(); }));
        letAnimationsEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tap(me->headerView()->headerButton()));
        return waitForScreen<EnterLoginViewController>();
    }

    QStringList console;
};

TEST_F(AccountRoadTest, RegisterLogOutResetThePasswordAndLogInAgain)
{
    ASSERT_NO_FATAL_FAILURE(launch(kMeTab));
    auto* me = qobject_cast<MyInfoController*>(stack(kMeTab)->viewControllers().value(0));
    ASSERT_NE(me, nullptr);

    // Registration, from the "me" tab's login screen.
    EnterLoginViewController* login = openLoginFromMeTab(me);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(tap(login->registButton()));
    auto* regist = waitForScreen<EnterRegistViewController>();
    ASSERT_NE(regist, nullptr);
    ASSERT_TRUE(type(regist->phoneTextField(), kPhone));
    ASSERT_TRUE(waitUntil([&] { return regist->timeButton()->isCounting(); })) << "no code was sent";
    const QString code = codeFor(kPhone);
    ASSERT_FALSE(code.isEmpty());
    letTipsGo();
    ASSERT_TRUE(type(regist->codeTextField(), code));
    ASSERT_TRUE(type(regist->setPasswordField(), kFirstPassword));
    EXPECT_TRUE(regist->switchBtn()->isChecked());
    ASSERT_TRUE(tap(regist->registButton()));

    // Logged in at once, back on the tab, which shows the new member.
    ASSERT_TRUE(waitUntil([&] { return stack(kMeTab)->topViewController() == me; })) << "still registering";
    EXPECT_TRUE(delegate->isLogin());
    EXPECT_EQ(UserEntityPart::getInstance().getUserName(), kPhone);
    clock().advance(0.5); // the tab reloads half a second after "RefreshInfo"
    ASSERT_TRUE(waitUntil([&] { return shownName(me) == kPhone; })) << shownName(me).toStdString();
    const QString userId = UserEntityPart::getInstance().getUserId();
    EXPECT_EQ(userId, server.demo().findUser(kPhone).value().value("user_id").toString());

    // Log out, as the settings screen does.
    bool loggedOut = false;
    LoginHelper::logoutWithCompletion(nullptr, [&] { loggedOut = true; });
    ASSERT_TRUE(waitUntil([&] { return loggedOut; }));
    EXPECT_FALSE(delegate->isLogin());
    EXPECT_EQ(main->selectedIndex(), 0);

    // The password is forgotten: a second code, a new password.
    login = openLoginFromMeTab(me);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(tap(login->forgetButton()));
    auto* step1 = waitForScreen<ForgettViewController>();
    ASSERT_NE(step1, nullptr);
    ASSERT_TRUE(type(step1->phoneTextField(), kPhone));
    ASSERT_TRUE(tap(step1->getCodeButton()));
    ASSERT_TRUE(waitUntil([&] { return codeFor(kPhone) != code && !codeFor(kPhone).isEmpty(); })) << "no second code";
    const QString resetCode = codeFor(kPhone);
    ASSERT_TRUE(waitUntil([&] { return !Helper::visibleTips(window).isEmpty(); })) << "the reply never came";
    letTipsGo();
    ASSERT_TRUE(type(step1->codeTextField(), resetCode));
    ASSERT_TRUE(tap(step1->nextButton()));
    auto* step2 = waitForScreen<FindPswViewController>();
    ASSERT_NE(step2, nullptr);
    ASSERT_TRUE(type(step2->forgetView()->pswTextfield(), kNewPassword));
    ASSERT_TRUE(type(step2->forgetView()->repeatPswTextfield(), kNewPassword));
    ASSERT_TRUE(tap(step2->forgetView()->referButton()));
    ASSERT_EQ(waitForScreen<EnterLoginViewController>(), login);
    EXPECT_FALSE(delegate->isLogin());
    EXPECT_EQ(stack(kMeTab)->viewControllers(), (QList<ViewController*>{me, login}));

    // The number waits in its field; the first password no longer works
    // with it, the new one does.
    letTipsGo();
    EXPECT_EQ(login->userNameField()->text(), kPhone);
    ASSERT_TRUE(type(login->pswField(), kFirstPassword));
    ASSERT_TRUE(tap(login->loginButton()));
    ASSERT_TRUE(waitUntil([&] { return Helper::visibleTips(window).contains(QStringLiteral("用户名或密码错误")); }));
    letTipsGo();
    login->pswField()->clear();
    ASSERT_TRUE(type(login->pswField(), kNewPassword));
    ASSERT_TRUE(tap(login->loginButton()));
    ASSERT_TRUE(waitUntil([&] { return stack(kMeTab)->topViewController() == me; }));
    EXPECT_TRUE(delegate->isLogin());
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return shownName(me) == kPhone; }));
    EXPECT_EQ(UserEntityPart::getInstance().getUserId(), userId);
}

} // namespace
