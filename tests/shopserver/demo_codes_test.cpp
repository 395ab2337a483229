// Verification codes of the demo shop against their misuse, over loopback
// with the shop's clock moved by hand: what counts as a number, one address
// in any letter case, limits that hold when every client is 127.0.0.1, and
// names that are no number kept nowhere.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QCryptographicHash>
#include <QUrlQuery>

using shopserver::DemoCodeGuard;
using shopserver::DemoShop;
using shopserver::ShopServer;

namespace {

const QString kMember = QStringLiteral("13800138000");
const QString kOtherMember = QStringLiteral("13700137000"); // password 888888
const QString kNewcomer = QStringLiteral("13512345678");
const QString kBadPhone = QStringLiteral("手机号码不正确");
const QString kBadCode = QStringLiteral("验证码错误或已过期");
const QString kLocked = QStringLiteral("验证码错误次数过多,请稍后再试");
const QString kSent = QStringLiteral("验证码已发送,请注意查收");

// A number that is nobody's: 136 followed by `i`.
QString stranger(int i)
{
    return QStringLiteral("136%1").arg(i, 8, 10, QLatin1Char('0'));
}

class DemoCodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        server.demo().setConsole([this](const QString& line) { console << line; });
        server.demo().setClock([this] { return nowMs; });
    }

    // Parameters in the body, as a form: names of any length arrive whole.
    QJsonObject api(const QString& app, const QString& act, const Params& params)
    {
        const Fetched f = client.post(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act), formBody(params));
        EXPECT_EQ(f.status, 200);
        return f.json();
    }
    QJsonObject users(const QString& action, const Params& params)
    {
        const Fetched f = client.post(server.url("index.php/Api/users/" + action), formBody(params));
        EXPECT_EQ(f.status, 200);
        return f.json();
    }
    QJsonObject send(const QString& number, const QString& type = {}, const QString& token = {})
    {
        Params params{{"user_name", number}, {"secret", "x"}};
        if (!type.isEmpty())
            params.append({"type", type});
        if (!token.isEmpty())
            params.append({"token", token});
        return api("home", "send_verify", params);
    }
    QJsonObject check(const QString& number, const QString& code, const QString& type)
    {
        return api("home", "check_verify_code", {{"user_name", number}, {"verify_code", code}, {"type", type}});
    }
    QJsonObject bind(const QString& token, const QString& value, const QString& code)
    {
        return api("home", "bind_mobile_email", {{"token", token}, {"user_name", value}, {"verify_code", code}});
    }
    // The last code the console shows for the number as it was typed.
    QString codeFor(const QString& number) const
    {
        const QString prefix = "verification code for " + number + ": ";
        for (qsizetype i = console.size() - 1; i >= 0; --i)
            if (console.at(i).startsWith(prefix))
                return console.at(i).mid(prefix.size());
        return {};
    }
    static QString wrong(const QString& code) { return code == "000000" ? QString("000001") : QString("000000"); }
    void advance(double seconds) { nowMs += qint64(seconds * 1000); }

    ShopServer server;
    ShopClient client;
    QStringList console;
    qint64 nowMs = 1'700'000'000'000;
};

QString fullWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0xFF10 + (c.unicode() - '0'));
    return out;
}

// A number, a password digest or a code is matched on its whole text; each of
// these spellings is another text, on every path that takes one.
TEST_F(DemoCodesTest, ANumberADigestAndACodeAreMatchedWhole)
{
    struct Spelling {
        const char* name;
        std::function<QString(const QString&)> of;
    };
    const QList<Spelling> spellings = {
        // "^...$" matched these: a second account for a member's number.
        {"a trailing newline", [](const QString& t) { return t + "\n"; }},
        {"a trailing CR LF", [](const QString& t) { return t + "\r\n"; }},
        {"a trailing space", [](const QString& t) { return t + " "; }},
        {"a trailing tab", [](const QString& t) { return t + "\t"; }},
        {"a trailing NUL", [](const QString& t) { return t + QChar(0); }},
        {"full-width digits", fullWidth},
        {"+86 before it", [](const QString& t) { return "+86" + t; }},
    };
    DemoShop& shop = server.demo();
    const qsizetype members = shop.table("users").size();
    const QString otherToken = shop.issueToken("3");

    // The member's number is locked: ten wrong tries within the hour.
    ASSERT_EQ(send(kMember, "2")["status"].toInt(), 1);
    for (int i = 0; i < DemoCodeGuard::kWrongTriesPerNumber; ++i)
        check(kMember, wrong(codeFor(kMember)), "1");
    ASSERT_EQ(check(kMember, codeFor(kMember), "1")["msg"].toString(), kLocked);

    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.name);
        const QString member = s.of(kMember);
        const QString newcomer = s.of(kNewcomer);
        const qsizetype lines = console.size();

        QJsonObject reply = api("member", "check_user", {{"user_name", newcomer}});
        EXPECT_EQ(reply["msg"].toString(), kBadPhone);
        reply = send(member);
        EXPECT_EQ(reply["msg"].toString(), kBadPhone);
        reply = send(member, "2");
        EXPECT_EQ(reply["msg"].toString(), kBadPhone);
        reply = users("getRegPhoneVerifyCode", {{"userPhone", member}, {"secret", "x"}});
        EXPECT_EQ(reply["info"].toString(), kBadPhone);
        EXPECT_EQ(console.size(), lines) << "no code went out";
        EXPECT_TRUE(shop.issueCode(member, "register").isEmpty());

        // No second account for the member's number, on either path.
        reply = api("member", "register",
                    {{"user_name", member}, {"password", md5("abc123")}, {"valid_code", "123456"}});
        EXPECT_EQ(reply["msg"].toString(), kBadPhone);
        reply = users("regist", {{"userPhone", member}, {"loginPwd", "abc123"}, {"reUserPwd", "abc123"},
                                 {"mobileCode", "123456"}, {"protocol", "1"}});
        EXPECT_EQ(reply["info"].toString(), kBadPhone);
        EXPECT_EQ(shop.table("users").size(), members);

        // No fresh tries for the locked number, and no key for the spelling.
        const qsizetype numbersTried = shop.codeGuard().numbersKept();
        reply = check(member, codeFor(kMember), "1");
        EXPECT_EQ(reply["msg"].toString(), kBadPhone);
        EXPECT_EQ(shop.codeGuard().numbersKept(), numbersTried);

        // The digest and the code, spelled so, are not the right ones.
        advance(DemoShop::kCodeIntervalSeconds);
        ASSERT_EQ(send(kNewcomer)["status"].toInt(), 1);
        const QString code = codeFor(kNewcomer);
        reply = api("member", "register",
                    {{"user_name", kNewcomer}, {"password", s.of(md5("abc123"))}, {"valid_code", code}});
        EXPECT_EQ(reply["msg"].toString(), "密码格式不正确");
        reply = api("member", "edit_password",
                    {{"token", otherToken}, {"orig_password", md5("888888")}, {"new_password", s.of(md5("abc123"))}});
        EXPECT_EQ(reply["status"].toInt(-1), 0);
        EXPECT_EQ(shop.findUser(kOtherMember).value()["password_md5"].toString(), md5("888888"));
        reply = check(kNewcomer, s.of(code), "4");
        EXPECT_EQ(reply["msg"].toString(), kBadCode);
    }
    EXPECT_EQ(shop.table("users").size(), members);
}

// An e-mail address is one address however its letters are typed: for whom
// it is bound, for its codes and for its limits. The address is kept as it
// was typed when bound.
TEST_F(DemoCodesTest, AnEMailAddressIsOneAddressInAnyLetterCase)
{
    DemoShop& shop = server.demo();
    const QString first = shop.issueToken("1");
    const QString second = shop.issueToken("2");

    // The code sent to one spelling binds another.
    ASSERT_EQ(send("Dup@Example.com", "3", first)["status"].toInt(), 1);
    const QJsonObject bound = bind(first, "dup@EXAMPLE.com", codeFor("Dup@Example.com"));
    ASSERT_EQ(bound["msg"].toString(), "绑定成功");
    EXPECT_EQ(shop.findRow("member_profiles", "user_id", "1").value()["email"].toString(), "dup@EXAMPLE.com");

    const QStringList spellings = {"dup@example.com", "DUP@EXAMPLE.COM", "Dup@example.com", "dUp@ExAmPlE.cOm"};
    const qsizetype lines = console.size();
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(send(spelling, "3", second)["msg"].toString(), "该邮箱已被绑定");
    }
    EXPECT_EQ(console.size(), lines) << "no code for an address bound elsewhere";

    // One code a minute for the address, whatever the spelling.
    ASSERT_EQ(send("new@example.com", "3", second)["status"].toInt(), 1);
    const QString code = codeFor("new@example.com");
    for (const QString& spelling : {"NEW@example.com", "New@Example.Com", "new@EXAMPLE.COM"}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(send(spelling, "3", second)["msg"].toString(), "请60秒后再获取验证码");
    }
    EXPECT_EQ(console.size(), lines + 1);

    // Five wrong tries void the code and ten lock the address, spread over
    // its spellings.
    const QStringList tries = {"NEW@example.com", "New@Example.Com", "new@EXAMPLE.COM", "nEw@example.com",
                               "new@example.COM"};
    for (const QString& spelling : tries)
        bind(second, spelling, wrong(code));
    EXPECT_EQ(bind(second, "new@example.com", code)["msg"].toString(), "验证码错误次数过多,请重新获取");
    advance(DemoShop::kCodeIntervalSeconds);
    ASSERT_EQ(send("NEW@EXAMPLE.COM", "3", second)["status"].toInt(), 1);
    const QString fresh = codeFor("NEW@EXAMPLE.COM");
    for (const QString& spelling : tries)
        bind(second, spelling.toUpper(), wrong(fresh));
    EXPECT_EQ(bind(second, "new@example.com", fresh)["msg"].toString(), kLocked);
    EXPECT_EQ(shop.codeGuard().numbersKept(), 1);
}

// Every client is 127.0.0.1, so the limits across numbers cannot be per
// address: a guesser's wrong tries never refuse another member's right code,
// and past the shop-wide limit each number gives a guesser one try an hour.
TEST_F(DemoCodesTest, OneMembersGuessesNeverRefuseAnothersRightCode)
{
    DemoShop& shop = server.demo();
    // Thirty wrong checks spread over thirty numbers, all from loopback.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(check(stranger(i), "123456", "4")["msg"].toString(), kBadCode);
    ASSERT_EQ(send(kMember, "2")["status"].toInt(), 1);
    EXPECT_EQ(check(kMember, codeFor(kMember), "1")["msg"].toString(), "验证成功");
    EXPECT_EQ(api("member", "update_password",
                  {{"tel", kMember}, {"verify", codeFor(kMember)}, {"new_password", md5("x1y2z3")}})["msg"].toString(),
              "密码修改成功");

    // A newcomer tries three wrong codes before the shop is guessed at.
    ASSERT_EQ(send(kNewcomer)["status"].toInt(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(check(kNewcomer, wrong(codeFor(kNewcomer)), "4")["msg"].toString(), kBadCode);
    // Someone guesses across numbers up to the shop-wide limit.
    for (int i = 30; i < DemoCodeGuard::kWrongTriesShopWide - 3; ++i)
        ASSERT_EQ(shop.checkCode(stranger(i), "123456", std::nullopt), DemoShop::CodeCheck::Wrong);

    struct Case {
        const char* name;
        QString number;
        QString sendType;
        QString checkType;
        bool guessFirst; // a wrong code before the right one
        QString rightAnswer;
    };
    const QList<Case> cases = {
        {"a member who has not guessed", kOtherMember, "2", "1", false, "验证成功"},
        {"a number nobody guessed", stranger(9000), "", "4", false, "验证成功"},
        // Its first wrong try under the shop-wide limit locks it for the hour.
        {"a member who mistypes once", kOtherMember, "2", "1", true, kLocked},
        {"a number tried before the guessing", kNewcomer, "", "4", true, kLocked},
        {"a guesser's next number", stranger(9001), "", "4", true, kLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        advance(DemoShop::kCodeIntervalSeconds);
        ASSERT_EQ(send(c.number, c.sendType)["status"].toInt(), 1);
        const QString code = codeFor(c.number);
        if (c.guessFirst)
            EXPECT_EQ(check(c.number, wrong(code), c.checkType)["msg"].toString(), kLocked);
        EXPECT_EQ(check(c.number, code, c.checkType)["msg"].toString(), c.rightAnswer);
    }

    // An hour on, the guessing has aged out: a wrong try is a plain one again.
    advance(DemoCodeGuard::kWindowMs / 1000 + 60);
    ASSERT_EQ(send(stranger(9002))["status"].toInt(), 1);
    EXPECT_EQ(check(stranger(9002), wrong(codeFor(stranger(9002))), "4")["msg"].toString(), kBadCode);
    EXPECT_EQ(check(stranger(9002), codeFor(stranger(9002)), "4")["msg"].toString(), "验证成功");
    ASSERT_EQ(send(kOtherMember, "2")["status"].toInt(), 1);
    EXPECT_EQ(check(kOtherMember, codeFor(kOtherMember), "1")["msg"].toString(), "验证成功");
}

// A send of another type, or to a name that is neither a telephone number
// nor an e-mail address, is refused before a code is kept; a check with such
// a name, however long, leaves no key in the guard.
TEST_F(DemoCodesTest, WhatIsNoNumberIsRefusedBeforeAnythingIsKept)
{
    DemoShop& shop = server.demo();
    const QString token = shop.issueToken("1");
    const QString huge(64 * 1024, QLatin1Char('8'));
    const QString hugeAddress = QString(64 * 1024, QLatin1Char('a')) + "@example.com";

    struct Send {
        const char* name;
        std::function<QJsonObject()> call;
        QString refusal;
        const char* field;
    };
    const QList<Send> sends = {
        {"another type, an address", [&] { return send("li.heyue@163.com", "5"); }, "验证码类型不正确", "msg"},
        {"another type, a number", [&] { return send(kNewcomer, "9"); }, "验证码类型不正确", "msg"},
        {"another type, a huge name", [&] { return send(huge, "5"); }, "验证码类型不正确", "msg"},
        {"registration, a huge name", [&] { return send(huge); }, kBadPhone, "msg"},
        {"new password, a huge name", [&] { return send(huge, "2"); }, kBadPhone, "msg"},
        {"binding, a huge address", [&] { return send(hugeAddress, "3", token); }, "请输入正确的手机号或邮箱",
         "msg"},
        {"the older registration, a huge name",
         [&] { return users("getRegPhoneVerifyCode", {{"userPhone", huge}, {"secret", "x"}}); }, kBadPhone, "info"},
    };
    for (const Send& s : sends) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.call()[s.field].toString(), s.refusal);
        EXPECT_EQ(shop.codesKept(), 0);
    }
    EXPECT_TRUE(console.isEmpty());

    struct Check {
        const char* name;
        std::function<QJsonObject()> call;
        QString refusal;
        const char* field;
    };
    const QList<Check> checks = {
        {"checking, a huge name", [&] { return check(huge, "123456", "4"); }, kBadPhone, "msg"},
        {"checking any kind, a huge address", [&] { return check(hugeAddress, "123456", "9"); }, kBadPhone, "msg"},
        {"registering, a huge name",
         [&] { return api("member", "register", {{"user_name", huge}, {"password", md5("a")}, {"valid_code", "1"}}); },
         kBadPhone, "msg"},
        {"a new password, a huge name",
         [&] { return api("member", "update_password", {{"tel", huge}, {"verify", "1"}, {"new_password", md5("a")}}); },
         kBadPhone, "msg"},
        {"binding, a huge address", [&] { return bind(token, hugeAddress, "123456"); }, "验证码错误", "msg"},
        {"the older registration, a huge name",
         [&] {
             return users("regist", {{"userPhone", huge}, {"loginPwd", "abc123"}, {"reUserPwd", "abc123"},
                                     {"mobileCode", "123456"}, {"protocol", "1"}});
         },
         kBadPhone, "info"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        // Tried again and again, still no key.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.call()[c.field].toString(), c.refusal);
        EXPECT_EQ(shop.codeGuard().numbersKept(), 0);
    }
}

// The guard keeps at most kMaxNumbers numbers, and the shop at most kMaxCodes
// unexpired codes, whatever stream of numbers arrives.
TEST_F(DemoCodesTest, TheGuardAndTheCodesStayBounded)
{
    using Result = DemoShop::CodeCheck;
    DemoShop& shop = server.demo();
    for (int i = 0; i < DemoCodeGuard::kMaxNumbers + 100; ++i)
        shop.checkCode(stranger(i), "123456", std::nullopt);
    EXPECT_EQ(shop.codeGuard().numbersKept(), DemoCodeGuard::kMaxNumbers);

    // A number with no room: one wrong try voids its code; an untried right
    // code still passes.
    QString code = shop.issueCode(kNewcomer, "register");
    EXPECT_EQ(shop.checkCode(kNewcomer, wrong(code), QString("register")), Result::Voided);
    EXPECT_EQ(shop.checkCode(kNewcomer, code, QString("register")), Result::Voided);
    code = shop.issueCode(kOtherMember, "password");
    EXPECT_EQ(shop.checkCode(kOtherMember, code, QString("password")), Result::Good);
    EXPECT_EQ(shop.codeGuard().numbersKept(), DemoCodeGuard::kMaxNumbers);

    // The hour over (counted by the minute), the numbers are dropped and new
    // ones kept again.
    advance(DemoCodeGuard::kWindowMs / 1000 + 60);
    EXPECT_EQ(shop.checkCode(kMember, "123456", std::nullopt), Result::Wrong);
    EXPECT_EQ(shop.codeGuard().numbersKept(), 1);

    // Codes: past kMaxCodes unexpired ones, no send goes out until some expire.
    ASSERT_TRUE(shop.load(DemoShop::bundledDataFile()));
    for (int i = shop.codesKept(); i < DemoShop::kMaxCodes; ++i)
        ASSERT_FALSE(shop.issueCode(stranger(i), "register").isEmpty());
    EXPECT_EQ(send(kNewcomer)["msg"].toString(), "验证码发送过于频繁,请稍后再试");
    EXPECT_EQ(users("getRegPhoneVerifyCode", {{"userPhone", kNewcomer}})["info"].toString(),
              "验证码发送过于频繁,请稍后再试");
    EXPECT_EQ(shop.codesKept(), DemoShop::kMaxCodes);
    advance(DemoShop::kCodeLifetimeSeconds);
    EXPECT_EQ(send(kNewcomer)["msg"].toString(), kSent);
    EXPECT_EQ(shop.codesKept(), 1);
}

// One client takes only its share of the codes the shop sends: a guest
// asking codes for thousands of numbers holds up the guests' registration
// codes for the rest of the minute, and nobody else's; a member asking
// many holds up his own.
TEST_F(DemoCodesTest, OneClientTakesOnlyItsShareOfTheCodes)
{
    using shopserver::DemoCodeBudget;
    const QString kBusy = QStringLiteral("验证码发送过于频繁,请稍后再试");
    DemoShop& shop = server.demo();
    const QString member = api("member", "dologin", {{"user_name", kMember}, {"password", md5("123456")}})["data"]
                               .toObject()["token"]
                               .toString();
    const QString other = api("member", "dologin", {{"user_name", kOtherMember}, {"password", md5("888888")}})["data"]
                              .toObject()["token"]
                              .toString();
    ASSERT_FALSE(member.isEmpty());
    ASSERT_FALSE(other.isEmpty());

    // The guest's flood, until the shop says no.
    int sent = 0;
    while (sent < DemoShop::kMaxCodes && send(stranger(sent))["msg"].toString() == kSent)
        ++sent;
    EXPECT_EQ(sent, DemoCodeBudget::kGuestSendsPerMinute);

    struct Case {
        const char* name;
        std::function<QJsonObject()> ask;
    };
    const QList<Case> unhindered = {
        {"a member binds a number", [&] { return send("13611112222", "3", member); }},
        {"a member binds an address", [&] { return send("li@example.com", "3", other); }},
        {"a guest asks a new password", [&] { return send(kOtherMember, "2"); }},
    };
    for (const Case& c : unhindered) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ask()["msg"].toString(), kSent);
    }

    // A member's own flood holds up his codes only.
    int his = 1;
    while (his < 100 && send(stranger(50'000 + his), "3", member)["msg"].toString() == kSent)
        ++his;
    EXPECT_EQ(his, DemoCodeBudget::kSendsPerMember);
    EXPECT_EQ(send("wang@example.com", "3", other)["msg"].toString(), kSent);
    EXPECT_EQ(send(stranger(90'000))["msg"].toString(), kBusy) << "the guests' minute is still taken";

    // A minute on, guests are sent codes again; the member waits his window.
    advance(DemoCodeBudget::kGuestWindowMs / 1000);
    EXPECT_EQ(send(stranger(90'001))["msg"].toString(), kSent);
    EXPECT_EQ(send(stranger(60'000), "3", member)["msg"].toString(), kBusy);
    advance(DemoCodeBudget::kMemberWindowMs / 1000);
    EXPECT_EQ(send(stranger(60'001), "3", member)["msg"].toString(), kSent);
    EXPECT_LE(shop.codesKept(), DemoCodeBudget::kGuestShare + 3 * DemoCodeBudget::kSendsPerMember);

    // However many codes members hold, the guests' places stay theirs.
    for (int i = 0; i < DemoShop::kMaxCodes; ++i) {
        if (shop.issueCodeFor(stranger(100'000 + i), "binding", DemoCodeBudget::member(QString::number(i))).isEmpty())
            break;
    }
    EXPECT_EQ(shop.codesKept(), DemoShop::kMaxCodes - DemoCodeBudget::kGuestShare);
    EXPECT_EQ(send("zhao@example.com", "3", other)["msg"].toString(), kBusy);
    EXPECT_EQ(send(stranger(90'002))["msg"].toString(), kSent);
}

} // namespace
