// Binding a telephone or an e-mail address: the form check before a code
// is sent, the countdown between codes, and the bind with the value sent.
#include "PersonalFixture.h"

#include "DemoMember.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomTimeButton.h"
#include "personal/profile/EditPhoneNumViewController.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QApplication>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using personaltest::PersonalTest;
using shopserver::Reply;
using testsupport::waitUntil;

namespace {

// Endpoint that sends a verification code.
const QString kSend = QStringLiteral("home/send_verify");
// Endpoint that binds a telephone number or address to the account.
const QString kBind = QStringLiteral("home/bind_mobile_email");

class BindingTest : public PersonalTest {
protected:
    void SetUp() override
    {
        PersonalTest::SetUp();
        // The shop's code clock runs on the test's clock.
        server.demo().setClock([this] { return qint64(1480000000000) + qint64(clock().now() * 1000); });
        // Log in before any screen opens; the requests below carry the user's id and token.
        logIn();
        // Loads the root now, so that after a successful bind the stack can pop back to it and be
        // compared against it.
        root->loadViewIfNeeded();
    }

    // Pushes the screen without waiting; type 1 edits a telephone number, and any other type edits
    // an e-mail address.
    EditPhoneNumViewController* open(int type)
    {
        auto* screen = new EditPhoneNumViewController;
        screen->setEditType(type);
        nav->pushViewController(screen, false);
        return screen;
    }

    // The code the demo shop printed for the value.
    QString codeFor(const QString& value) const
    {
        // The value is escaped so the dots in an address match literally; then come non-digits and
        // a six-digit code at the end of the line. Scanning from the newest line backward returns
        // the latest code after a re-send, or an empty string if none was printed.
        const QRegularExpression pattern(QRegularExpression::escape(value) + "\\D+(\\d{6})$");
        for (auto it = console.crbegin(); it != console.crend(); ++it) {
            const QRegularExpressionMatch m = pattern.match(*it);
            if (m.hasMatch())
                return m.captured(1);
        }
        return {};
    }

    // Asserts that exactly one more send request was made and answered.
    void askForCode(EditPhoneNumViewController* screen, const QString& value)
    {
        const int before = server.requestCount(kSend);
        screen->numTextField()->setText(value);
        screen->verifyCodeButton()->timeButton()->click();
        ASSERT_TRUE(answered(kSend, before + 1));
    }
};

} // namespace

TEST_F(BindingTest, CodesGoOnlyToWellFormedValues)
{
    struct Case {
        const char* name;
        int type;
        QString value;
        QString tip;
    };
    const Case cases[] = {
        {"EmptyNumber", 1, "", "请输入正确的手机号"},
        {"TenDigits", 1, "1380013800", "请输入正确的手机号"},
        {"NotAMobilePrefix", 1, "12800138000", "请输入正确的手机号"},
        {"NumberForEmail", 2, "13800138000", "请输入正确的邮箱号"},
        {"NoDomain", 2, "li@", "请输入正确的邮箱号"},
        {"GoodNumber", 1, "13600136000", "验证码已发送,请注意查收"},
        {"GoodAddress", 2, "li.hua@example.com", "验证码已发送,请注意查收"},
        // Another account's number: the server's words, and no countdown.
        {"TakenNumber", 1, "13900139000", "该手机号已被绑定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditPhoneNumViewController* screen = open(c.type);
        const int before = server.requestCount(kSend);
        screen->numTextField()->setText(c.value);
        screen->verifyCodeButton()->timeButton()->click();
        // Only well-formed values reach the server. The taken number is sent, but the server turns
        // it down, so no countdown starts for it.
        const bool sent = c.tip == "验证码已发送,请注意查收" || c.tip == "该手机号已被绑定";
        // For malformed values the expected count is unchanged, so this checks that nothing was
        // sent.
        ASSERT_TRUE(answered(kSend, before + (sent ? 1 : 0)));
        EXPECT_EQ(server.requestCount(kSend), before + (sent ? 1 : 0));
        EXPECT_EQ(tips(), QStringList{c.tip});
        EXPECT_EQ(screen->verifyCodeButton()->isCounting(), c.tip == "验证码已发送,请注意查收");
        if (sent) {
            const shopserver::Request request = server.lastRequest(kSend);
            EXPECT_EQ(request.param("user_name"), c.value);
            // The send request carries type 3 for both telephone and address bindings.
            EXPECT_EQ(request.param("type"), "3");
            EXPECT_FALSE(request.param("secret").isEmpty());
            EXPECT_EQ(request.param("mis_user_id"), UserEntityPart::getInstance().getUserId());
        }
        // Pops the screen and clears the tips so each case sees only its own tip.
        nav->popViewController(false);
        clearTips();
    }
}

TEST_F(BindingTest, OneCodeEachHundredAndTwentySeconds)
{
    EditPhoneNumViewController* screen = open(1);
    askForCode(screen, "13600136000");
    ASSERT_TRUE(screen->verifyCodeButton()->isCounting());
    EXPECT_FALSE(screen->verifyCodeButton()->timeButton()->isEnabled());

    // Taps while counting send nothing.
    screen->verifyCodeButtonClicked();
    // At 119 seconds the countdown is still running, so this tap sends nothing either.
    clock().advance(119);
    screen->verifyCodeButtonClicked();
    // Everything has settled with still only the first send on record.
    EXPECT_TRUE(settled());
    EXPECT_EQ(server.requestCount(kSend), 1);

    // 119 + 2 = 121 seconds passes the 120-second countdown, so the button is enabled again.
    clock().advance(2);
    EXPECT_FALSE(screen->verifyCodeButton()->isCounting());
    EXPECT_TRUE(screen->verifyCodeButton()->timeButton()->isEnabled());
    askForCode(screen, "13600136000");
    EXPECT_EQ(server.requestCount(kSend), 2);
    EXPECT_TRUE(screen->verifyCodeButton()->isCounting());
}

TEST_F(BindingTest, BindsTheValueTheCodeWasSentTo)
{
    EditPhoneNumViewController* screen = open(2);
    EXPECT_EQ(screen->title(), QStringLiteral("完善邮箱"));
    EXPECT_EQ(screen->itemLabel()->text(), QStringLiteral("邮箱号"));
    askForCode(screen, "li.hua@example.com");
    clearTips();

    // No code, then a wrong one: the screen stays for another try.
    screen->submitButton()->click();
    EXPECT_EQ(tips(), QStringList{"验证码不能为空"});
    EXPECT_EQ(server.requestCount(kBind), 0);
    clearTips();
    // Picks a code that cannot be the real one: 111111 if the real code happens to be 000000.
    screen->verifyCodeTextField()->setText("000000" == codeFor("li.hua@example.com") ? "111111" : "000000");
    screen->submitButton()->click();
    // The wrong code still goes to the server, which rejects it; the screen stays and no change is
    // posted.
    ASSERT_TRUE(answered(kBind, 1));
    EXPECT_EQ(tips(), QStringList{"验证码错误"});
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(posted.isEmpty());
    clearTips();

    // The field changes while the bind is on its way: the value posted is
    // the one that was sent and bound.
    server.scriptOnce(kBind, Reply::json(QJsonObject{}).held());
    screen->verifyCodeTextField()->setText(codeFor("li.hua@example.com"));
    screen->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kBind) == 1; }));
    const shopserver::Request request = server.lastRequest(kBind);
    EXPECT_EQ(request.param("user_name"), "li.hua@example.com");
    EXPECT_EQ(request.param("token"), UserEntityPart::getInstance().getUserIdentity());
    EXPECT_EQ(request.param("type"), "2");
    EXPECT_EQ(request.param("isform"), "3");
    EXPECT_EQ(request.param("mis_user_id"), UserEntityPart::getInstance().getUserId());
    // Edits the field while the bind is still unanswered; what gets posted and stored must still
    // be the address that was sent.
    screen->numTextField()->setText("typed.later@example.com");
    // Lets the demo shop answer the held request as it normally would, then releases that answer
    // to the screen.
    const std::optional<Reply> demoAnswer = server.demo().handle(request);
    ASSERT_TRUE(demoAnswer);
    ASSERT_TRUE(server.release(kBind, *demoAnswer));
    ASSERT_TRUE(settled());
    EXPECT_EQ(tips(), QStringList{"绑定成功"});
    // The screen posts an address-change notice whose object is the bound value.
    EXPECT_EQ(posted, QStringList{"changeEmailNumber"});
    EXPECT_EQ(postedObjects.value(0).toString(), "li.hua@example.com");
    EXPECT_EQ(nav->topViewController(), root);
    const QString userId = UserEntityPart::getInstance().getUserId();
    // The demo member's stored profile now holds the bound address.
    EXPECT_EQ(shopserver::demomember::profileOf(server.demo(), userId)->value("email").toString(),
              "li.hua@example.com");
}

TEST_F(BindingTest, TypesOtherThanTelephoneBindAnAddress)
{
    // Types 2 and 3 should both behave as e-mail binding.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        EditPhoneNumViewController* screen = open(type);
        const bool telephone = type == 1;
        EXPECT_EQ(screen->title(), telephone ? QStringLiteral("完善手机") : QStringLiteral("完善邮箱"));
        EXPECT_EQ(screen->itemLabel()->text(), telephone ? QStringLiteral("手机号") : QStringLiteral("邮箱号"));
        EXPECT_EQ(screen->numTextField()->placeholderText(),
                  telephone ? QStringLiteral("请输入手机号") : QStringLiteral("请输入邮箱号"));
        const QString value = telephone ? QStringLiteral("13600136000") : QStringLiteral("w%1@example.com").arg(type);
        askForCode(screen, value);
        screen->verifyCodeTextField()->setText(codeFor(value));
        // Clears earlier postings so each pass sees only its own notice.
        posted.clear();
        postedObjects.clear();
        const int before = server.requestCount(kBind);
        screen->submitButton()->click();
        ASSERT_TRUE(answered(kBind, before + 1));
        EXPECT_EQ(posted, QStringList{telephone ? "changePhoneNumber" : "changeEmailNumber"});
        EXPECT_EQ(postedObjects.value(0).toString(), value);
        clearTips();
    }
}

// 获取验证码 pressed by the keyboard disables itself for the countdown: the
// focus goes to the code field, typed next, not on past it.
TEST_F(BindingTest, AfterACodeIsSentByKeyTheCodeFieldHasTheFocus)
{
    EditPhoneNumViewController* screen = open(1);
    screen->numTextField()->setText("13600136000");
    QWidget* button = screen->verifyCodeButton()->timeButton();
    // Puts keyboard focus on the send button so Return activates it.
    KeyboardNavigation::giveFocus(button);
    const int before = server.requestCount(kSend);
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_TRUE(answered(kSend, before + 1));
    ASSERT_TRUE(waitUntil([&] { return screen->verifyCodeButton()->isCounting(); }));
    // Once the button disables itself for the countdown, focus must land on the code field.
    EXPECT_EQ(QApplication::focusWidget(), screen->verifyCodeTextField());
}
