// The demo shop's joining and new-password endpoints, over loopback, with
// the shop's clock moved by hand.
#include "shopserver/ShopClient.h"

#include "DemoOrder.h"
#include "DemoProfile.h"
#include "ShopServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>

using shopserver::DemoShop;
using shopserver::ShopServer;

namespace {

// kMember is a seeded member's telephone; kNewcomer is not registered in the bundled data.
const QString kMember = QStringLiteral("13800138000");
const QString kNewcomer = QStringLiteral("13512345678");

// Each test gets a fresh server. Console lines are captured in console, and the clock returns
// nowMs, so code issue times, waits and expiry follow advance() rather than wall time.
class DemoSignUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        // Codes are read only from these captured lines; the tests check that no reply carries
        // them.
        server.demo().setConsole([this](const QString& line) { console << line; });
        // nowMs starts at a fixed value in milliseconds, and only advance() changes it.
        server.demo().setClock([this] { return nowMs; });
    }

    // Sends a GET to appapi with params encoded by formBody. The raw body is kept in lastBody so
    // that tests can search it for a leaked code.
    QJsonObject get(const QString& app, const QString& act, const Params& params)
    {
        const Fetched f = client.get(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act + "&"
                                                + QString::fromLatin1(formBody(params))));
        EXPECT_EQ(f.status, 200);
        lastBody = f.body;
        return f.json();
    }
    // POSTs a form to the older index.php/Api/users/ route; its replies use code and info where
    // appapi uses status and msg.
    QJsonObject postUsers(const QString& action, const Params& params)
    {
        const Fetched f = client.post(server.url("index.php/Api/users/" + action), formBody(params));
        EXPECT_EQ(f.status, 200);
        lastBody = f.body;
        return f.json();
    }
    // With no type, the type field is left out entirely. The tests treat that as a registration
    // code, and type "2" as a new-password code.
    QJsonObject send(const QString& phone, const QString& type = {})
    {
        Params params{{"user_name", phone}, {"secret", "x"}};
        if (!type.isEmpty())
            params.append({"type", type});
        return get("home", "send_verify", params);
    }
    QJsonObject check(const QString& phone, const QString& code, const QString& type)
    {
        return get("home", "check_verify_code", {{"user_name", phone}, {"verify_code", code}, {"type", type}});
    }
    QJsonObject login(const QString& phone, const QString& password)
    {
        return get("member", "dologin", {{"user_name", phone}, {"password", md5(password)}, {"isfrom", "5"}});
    }
    // Scans the console from the newest line back, so after several sends it returns the latest
    // code for that phone. It returns an empty string when none was logged.
    QString codeFor(const QString& phone) const
    {
        const QRegularExpression pattern("^verification code for " + phone + ": (\\d{6})$");
        for (qsizetype i = console.size() - 1; i >= 0; --i)
            if (const auto m = pattern.match(console.at(i)); m.hasMatch())
                return m.captured(1);
        return {};
    }
    // Seconds become milliseconds, truncated: 20.5 s adds 20500.
    void advance(double seconds) { nowMs += qint64(seconds * 1000); }

    ShopServer server;
    ShopClient client;
    QStringList console;
    QByteArray lastBody;
    qint64 nowMs = 1'700'000'000'000;
};

TEST_F(DemoSignUpTest, TheNumberCheckAndTheCodesByType)
{
    struct CheckCase {
        const char* name;
        QString phone;
        int status;
        QString msg;
    };
    // check_user accepts the free eleven-digit number. It refuses a member's number, a user name
    // that is no number, and a ten-digit number.
    const QList<CheckCase> checks = {
        {"free", kNewcomer, 1, "该手机号可以注册"},
        {"a member's", kMember, 0, "该手机号已注册"},
        {"a member's user name is no number", "heyue_li", 0, "手机号码不正确"},
        {"ten digits", "1351234567", 0, "手机号码不正确"},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = get("member", "check_user", {{"user_name", c.phone}});
        EXPECT_EQ(reply["status"].toInt(-1), c.status);
        EXPECT_EQ(reply["msg"].toString(), c.msg);
    }

    struct SendCase {
        const char* name;
        QString phone;
        QString type;
        QString msg; // "" when the code goes out
    };
    // A send is refused for a wrong kind of number or user before any code is logged. Each of
    // these cases expects either the shared sent message and one new console line, or its own
    // refusal and none.
    const QList<SendCase> sends = {
        {"registration, a free number", kNewcomer, "", ""},
        {"registration, a member's number", "13900139000", "", "该手机号已注册"},
        {"new password, a member", kMember, "2", ""},
        {"new password, nobody", "13600000000", "2", "该手机号码尚未注册"},
        {"new password, not a number", "abc", "2", "手机号码不正确"},
        // Any other kind is refused before a code is kept.
        {"another kind, any address", "li.heyue@163.com", "5", "验证码类型不正确"},
        {"another kind, nothing", "", "5", "验证码类型不正确"},
        // Binding ("3") needs a signed-in member (tests/personal/binding_test.cpp).
        {"binding, no session", "li.heyue@163.com", "3", "请先登录"},
    };
    for (const SendCase& c : sends) {
        SCOPED_TRACE(c.name);
        // Comparing the console length before and after shows that a code was issued exactly when
        // the reply says it was.
        const int lines = int(console.size());
        const QJsonObject reply = send(c.phone, c.type);
        EXPECT_EQ(reply["status"].toInt(-1), c.msg.isEmpty() ? 1 : 0);
        EXPECT_EQ(reply["msg"].toString(), c.msg.isEmpty() ? QStringLiteral("验证码已发送,请注意查收") : c.msg);
        EXPECT_EQ(console.size(), lines + (c.msg.isEmpty() ? 1 : 0));
        if (c.msg.isEmpty()) {
            // The code is on the console only.
            EXPECT_FALSE(lastBody.contains(codeFor(c.phone).toLatin1()));
            EXPECT_FALSE(reply.contains("data"));
        }
    }

    // A code is checked for what it was sent for: registration "4", new password "1".
    struct CodeCase {
        const char* name;
        QString phone;
        QString type;
        bool valid;
    };
    // Each case takes the latest code logged for its phone in the sends above: the registration
    // code for kNewcomer, and the type "2" code for kMember.
    const QList<CodeCase> codes = {
        {"a registration code as registration", kNewcomer, "4", true},
        {"a registration code as new password", kNewcomer, "1", false},
        {"a new-password code as new password", kMember, "1", true},
        {"a new-password code as registration", kMember, "4", false},
        {"an unknown type takes any code", kMember, "9", true},
    };
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = check(c.phone, codeFor(c.phone), c.type);
        EXPECT_EQ(reply["status"].toInt(-1), c.valid ? 1 : 0);
        EXPECT_EQ(reply["msg"].toString(), c.valid ? "验证成功" : "验证码错误或已过期");
    }
    // An empty code, and a code sent to another number, are both refused.
    EXPECT_EQ(check(kMember, "", "1")["status"].toInt(-1), 0);
    EXPECT_EQ(check(kNewcomer, codeFor(kMember), "4")["status"].toInt(-1), 0);
}

TEST_F(DemoSignUpTest, ANumberGetsOneCodeAMinuteAndACodeLastsTenMinutes)
{
    struct Step {
        const char* name;
        double after;   // seconds since the step before
        bool send;      // ask for a code (else check the last one)
        int status;
        QString msg;
    };
    // Elapsed times add up to 0, 0, 20.5, 59.9 and 60.0 s, then 659 and 660 s. The wait shown
    // rounds the time left up: 39.5 s shows 40 and 0.1 s shows 1. The new code from 60 s is still
    // good at 599 s old and expired at 600 s.
    const QList<Step> steps = {
        {"first code", 0, true, 1, "验证码已发送,请注意查收"},
        {"at once", 0, true, 0, "请60秒后再获取验证码"},
        {"after 20.5 s", 20.5, true, 0, "请40秒后再获取验证码"},
        {"after 59.9 s", 39.4, true, 0, "请1秒后再获取验证码"},
        {"after a minute", 0.1, true, 1, "验证码已发送,请注意查收"},
        {"the new code, 9:59 later", 599, false, 1, "验证成功"},
        {"the new code, ten minutes later", 1, false, 0, "验证码错误或已过期"},
    };
    // Holds the code from the last accepted send; check steps test that one.
    QString code;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        advance(s.after);
        const QString before = codeFor(kNewcomer);
        const QJsonObject reply = s.send ? send(kNewcomer) : check(kNewcomer, code, "4");
        EXPECT_EQ(reply["status"].toInt(-1), s.status);
        EXPECT_EQ(reply["msg"].toString(), s.msg);
        if (s.send && s.status == 1) {
            EXPECT_NE(console.size(), 0);
            code = codeFor(kNewcomer);
        } else if (s.send) {
            // A refused send must leave the latest logged code unchanged.
            EXPECT_EQ(codeFor(kNewcomer), before) << "no new code";
        }
    }
    // The limit is per number.
    EXPECT_EQ(send("13612345678")["status"].toInt(-1), 1);

    // The plain code calls keep working, under the same clock.
    DemoShop& shop = server.demo();
    // issueCode returns the code directly. With no purpose it checks Good under nullopt and Wrong
    // under "register", and it starts the same 60 s wait as a send does.
    const QString plain = shop.issueCode("13711112222");
    using Check = DemoShop::CodeCheck;
    EXPECT_EQ(shop.checkCode("13711112222", plain, std::nullopt), Check::Good);
    EXPECT_EQ(shop.checkCode("13711112222", plain, QString("register")), Check::Wrong);
    EXPECT_EQ(shop.codeWaitSeconds("13711112222"), 60);
    // Once kCodeLifetimeSeconds have passed, the code is refused and the number's wait is over.
    advance(DemoShop::kCodeLifetimeSeconds);
    EXPECT_EQ(shop.checkCode("13711112222", plain, std::nullopt), Check::Wrong);
    EXPECT_EQ(shop.codeWaitSeconds("13711112222"), 0);
}

// Guessing a code: five wrong tries void it, on every path that takes one.
TEST_F(DemoSignUpTest, FiveWrongTriesVoidACodeOnEveryPath)
{
    const QString voided = "验证码错误次数过多,请重新获取";
    struct Answer {
        bool done;
        QString msg;
    };
    struct Route {
        const char* name;
        QString phone;
        std::function<void()> send;
        std::function<Answer(const QString& code)> attempt;
        QString wrong; // the answer to a plain wrong code
    };
    // The appapi routes answer with status/msg and the older users routes with code/info; both are
    // turned into an Answer.
    auto status = [](const QJsonObject& reply) { return Answer{reply["status"].toInt(-1) == 1, reply["msg"].toString()}; };
    auto users = [](const QJsonObject& reply) { return Answer{reply["code"].toInt(-1) == 1, reply["info"].toString()}; };
    const QString plainWrong = "验证码错误或已过期";
    const QList<Route> routes = {
        {"checking a registration code", kNewcomer, [&] { send(kNewcomer); },
         [&](const QString& code) { return status(check(kNewcomer, code, "4")); }, plainWrong},
        {"checking a new-password code", kMember, [&] { send(kMember, "2"); },
         [&](const QString& code) { return status(check(kMember, code, "1")); }, plainWrong},
        {"registering", kNewcomer, [&] { send(kNewcomer); },
         [&](const QString& code) {
             return status(get("member", "register",
                               {{"user_name", kNewcomer}, {"password", md5("abc123")}, {"valid_code", code}}));
         },
         plainWrong},
        {"a new password", kMember, [&] { send(kMember, "2"); },
         [&](const QString& code) {
             return status(get("member", "update_password",
                               {{"tel", kMember}, {"verify", code}, {"new_password", md5("x1y2z3")}}));
         },
         plainWrong},
        {"binding an address", "zhang.wei@163.com",
         [&] { server.demo().issueCode("zhang.wei@163.com", shopserver::demoprofile::kBindingPurpose); },
         [&](const QString& code) {
             // A fresh session for user 1 is issued on each attempt, so the binding route always
             // sees a signed-in member.
             const QString token = server.demo().issueToken("1");
             return status(get("home", "bind_mobile_email",
                               {{"token", token}, {"user_name", "zhang.wei@163.com"}, {"verify_code", code}}));
         },
         "验证码错误"},
        {"the older registration", kNewcomer,
         [&] { postUsers("getRegPhoneVerifyCode", {{"userPhone", kNewcomer}, {"secret", "x"}}); },
         [&](const QString& code) {
             return users(postUsers("regist", {{"userPhone", kNewcomer}, {"loginPwd", "abc123"}, {"reUserPwd", "abc123"},
                                               {"mobileCode", code}, {"protocol", "1"}}));
         },
         plainWrong},
        {"the older new password", kMember,
         [&] { postUsers("getPwdPhoneVerifyCode", {{"userPhone", kMember}, {"secret", "x"}}); },
         [&](const QString& code) {
             return users(postUsers("rePwd", {{"userPhone", kMember}, {"loginPwd", "x1y2z3"}, {"reUserPwd", "x1y2z3"},
                                              {"mobileCode", code}}));
         },
         plainWrong},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        // Reloading the bundled data starts each route with no tries counted. The console is not
        // cleared, so codeFor relies on taking the newest line.
        ASSERT_TRUE(server.demo().load(DemoShop::bundledDataFile())); // no tries counted yet
        r.send();
        const QString code = codeFor(r.phone);
        ASSERT_FALSE(code.isEmpty());
        // The guess can never equal the code: it is 000000, or 000001 when the code itself is
        // 000000.
        const QString guess = code == "000000" ? "000001" : "000000";
        // The first kCodeTries - 1 wrong tries get the route's plain refusal; the try that reaches
        // kCodeTries voids the code.
        for (int i = 1; i < DemoShop::kCodeTries; ++i) {
            const Answer a = r.attempt(guess);
            EXPECT_FALSE(a.done);
            EXPECT_EQ(a.msg, r.wrong) << "try " << i;
        }
        const Answer fifth = r.attempt(guess);
        EXPECT_FALSE(fifth.done);
        EXPECT_EQ(fifth.msg, voided);
        // The right code no longer helps ...
        const Answer late = r.attempt(code);
        EXPECT_FALSE(late.done);
        EXPECT_EQ(late.msg, voided);
        // ... a new one does.
        advance(DemoShop::kCodeIntervalSeconds);
        // Waiting kCodeIntervalSeconds first passes the per-number send interval, so this send
        // issues a new code.
        r.send();
        const QString fresh = codeFor(r.phone);
        ASSERT_NE(fresh, code);
        EXPECT_TRUE(r.attempt(fresh).done);
    }
    // The server records the peer address of its last request, which here is loopback.
    EXPECT_EQ(server.lastRequest().peerAddress, "127.0.0.1");
}

// Wrong tries are limited per number over an hour, whatever the codes: fresh
// codes do not buy more guesses. (Across numbers: demo_codes_test.cpp.)
TEST_F(DemoSignUpTest, WrongTriesAreLimitedPerNumberForAnHour)
{
    using Check = DemoShop::CodeCheck;
    DemoShop& shop = server.demo();
    auto wrong = [](const QString& code) { return code == "000000" ? QString("000001") : QString("000000"); };

    // Per number: two codes, five wrong tries each.
    QString code = shop.issueCode(kNewcomer, "register");
    // First code: kCodeTries wrong tries at time 0, which voids it.
    for (int i = 0; i < DemoShop::kCodeTries; ++i)
        shop.checkCode(kNewcomer, wrong(code), QString("register"));
    // Moving 60 s on gets past the send interval before the next code is issued.
    advance(60);
    code = shop.issueCode(kNewcomer, "register");
    for (int i = 0; i < DemoShop::kCodeTries - 1; ++i)
        EXPECT_EQ(shop.checkCode(kNewcomer, wrong(code), QString("register")), Check::Wrong);
    // The wrong try that ends the second round voids this code too.
    EXPECT_EQ(shop.checkCode(kNewcomer, wrong(code), QString("register")), Check::Voided);
    advance(60);
    code = shop.issueCode(kNewcomer, "register");
    // Even the right code of a third issue is Locked: the lock now belongs to the number, not to a
    // single code.
    EXPECT_EQ(shop.checkCode(kNewcomer, code, QString("register")), Check::Locked);
    EXPECT_EQ(DemoShop::codeRefusal(Check::Locked, "x"), "验证码错误次数过多,请稍后再试");
    // An hour after the first wrong try, the number may try again.
    advance(3600 - 121);
    // The first wrong try was at 0 and 120 s have passed, so 3600 - 121 more puts the clock at
    // 3599 s: still locked. One more second reaches 3600 s, and a new code is then Good.
    EXPECT_EQ(shop.checkCode(kNewcomer, code, QString("register")), Check::Locked);
    advance(1);
    code = shop.issueCode(kNewcomer, "register");
    EXPECT_EQ(shop.checkCode(kNewcomer, code, QString("register")), Check::Good);
}

TEST_F(DemoSignUpTest, RegistrationMakesAMemberWhoLogsInAndPasswordsStayDigests)
{
    send(kNewcomer);
    const QString code = codeFor(kNewcomer);
    struct Case {
        const char* name;
        Params params;
        QString msg;
    };
    // The wrong-code case comes first. It counts one wrong try against kNewcomer but leaves the
    // code valid for the later cases, which are refused for other reasons until the right one
    // registers.
    const QList<Case> cases = {
        {"a wrong code", {{"user_name", kNewcomer}, {"password", md5("abc+ef")}, {"valid_code", "000000"}},
         "验证码错误或已过期"},
        {"a password in clear", {{"user_name", kNewcomer}, {"password", "abc+ef"}, {"valid_code", code}},
         "密码格式不正确"},
        {"a member's number", {{"user_name", kMember}, {"password", md5("abc+ef")}, {"valid_code", code}},
         "该手机号已注册"},
        {"the right code", {{"user_name", kNewcomer}, {"password", md5("abc+ef")}, {"valid_code", code},
                            {"isfrom", "5"}, {"share_man", "13800138000"}},
         "注册成功"},
        {"again", {{"user_name", kNewcomer}, {"password", md5("abc+ef")}, {"valid_code", code}},
         "该手机号已注册"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = get("member", "register", c.params);
        EXPECT_EQ(reply["msg"].toString(), c.msg);
        EXPECT_EQ(reply["status"].toInt(-1), c.msg == "注册成功" ? 1 : 0);
    }
    const QJsonObject user = server.demo().findUser(kNewcomer).value();
    // The new member gets user_id 4, and share_man from the registration form is kept on the user.
    EXPECT_EQ(user["user_id"].toString(), "4");
    EXPECT_EQ(user["user_name"].toString(), kNewcomer);
    EXPECT_EQ(user["password_md5"].toString(), md5("abc+ef"));
    EXPECT_EQ(user["share_man"].toString(), "13800138000");
    EXPECT_FALSE(user.contains("password"));
    // The code was used up.
    EXPECT_EQ(check(kNewcomer, code, "4")["status"].toInt(-1), 0);

    // A member like the others: logs in, and has a profile.
    const QJsonObject logged = login(kNewcomer, "abc+ef");
    ASSERT_EQ(logged["status"].toInt(), 1);
    const QString token = logged["data"].toObject()["token"].toString();
    // The member profile is reached with app alone plus the token. Its user_id is a display id
    // starting with HR, unlike the numeric 4.
    const QJsonObject member = client.get(server.url("plugins/appapi/index.php?app=member&token=" + token)).json();
    EXPECT_EQ(member["status"].toInt(), 1);
    EXPECT_EQ(member["data"].toObject()["phone_mob"].toString(), kNewcomer);
    EXPECT_TRUE(member["data"].toObject()["user_id"].toString().startsWith("HR"));
    // ... and orders a bill like the others: 100.00 at 8.5 tenths.
    const QJsonObject order =
        client.post(server.url("plugins/appapi/index.php?app=order&act=sub_order"),
                    formBody({{"token", token}, {"store_id", "51"}, {"goods_amount", "100.00"}, {"norebate", "0.00"},
                          {"discount", "15.00"}, {"order_amount", "85.00"}, {"dod", "8.67"}, {"coupons", ""},
                          {"pay_amount", "85.00"}, {"order_from", "5"}}))
            .json();
    EXPECT_EQ(order["status"].toInt(), 1) << order["msg"].toString().toStdString();
    // The newcomer's one order, beside the seeded members' history.
    const QJsonArray mine = shopserver::demoorders::ordersOf(server.demo(), "4");
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.at(0)["user_id"].toString(), "4");

    // A new password: the old one and the old session stop working.
    EXPECT_EQ(send(kNewcomer, "2")["status"].toInt(), 1);
    // The new code is sent with type "2". The spent registration code is refused for the reset
    // below; only this new code changes the password.
    const QString reset = codeFor(kNewcomer);
    const QString path = "plugins/appapi/index.php?app=member&act=update_password&isfrom=5";
    EXPECT_EQ(client.post(server.url(path), formBody({{"tel", kNewcomer}, {"verify", code}, {"new_password", md5("x1y2z3")}}))
                  .json()["msg"].toString(),
              "验证码错误或已过期");
    const QJsonObject changed =
        client.post(server.url(path), formBody({{"tel", kNewcomer}, {"verify", reset}, {"new_password", md5("x1y2z3")}})).json();
    EXPECT_EQ(changed["status"].toInt(), 1);
    EXPECT_EQ(changed["msg"].toString(), "密码修改成功");
    EXPECT_EQ(login(kNewcomer, "abc+ef")["status"].toInt(-1), 0);
    EXPECT_EQ(login(kNewcomer, "x1y2z3")["status"].toInt(), 1);
    // The session opened before the change is ended: check_token answers with an empty token.
    EXPECT_EQ(get("home", "check_token", {{"user_id", kNewcomer}, {"token", token}})["token"].toString(), "");
}

TEST_F(DemoSignUpTest, TheAgreementIsPercentEscapedHtmlWithPlusSigns)
{
    const QJsonObject reply = get("home", "get_agreement", {{"code", "eula"}});
    EXPECT_EQ(reply["status"].toInt(), 1);
    const QString data = reply["data"].toString();
    // The body is percent-escaped, so a literal '+' in the text arrives as %2B rather than being
    // read as a space; decoding gives '+' back.
    EXPECT_FALSE(data.contains('+'));
    EXPECT_FALSE(data.contains(' '));
    EXPECT_TRUE(data.contains("%2B"));
    const QString html = QUrl::fromPercentEncoding(data.toLatin1());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("+86 755"));
    EXPECT_TRUE(html.contains("DOD+"));

    // The privacy code is refused in this demo data.
    EXPECT_EQ(get("home", "get_agreement", {{"code", "privacy"}})["status"].toInt(-1), 0);
}

TEST_F(DemoSignUpTest, TheOlderUsersPathsNeverHandOutTheCode)
{
    // Registration.
    QJsonObject reply = postUsers("getRegPhoneVerifyCode", {{"userPhone", kNewcomer}, {"secret", "x"}});
    // Code 1 means sent, yet the code appears only on the console, not in the body or in a data
    // field.
    EXPECT_EQ(reply["code"].toInt(), 1);
    const QString code = codeFor(kNewcomer);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_FALSE(lastBody.contains(code.toLatin1()));
    EXPECT_FALSE(reply.contains("data"));
    // A member's number is refused before any code goes out.
    EXPECT_EQ(postUsers("getRegPhoneVerifyCode", {{"userPhone", kMember}})["info"].toString(), "该手机号已注册");

    struct Case {
        const char* name;
        Params params;
        QString info;
    };
    // Each refusal leaves the code valid for the next case, and the last case registers. A fixed
    // code that was not issued is refused like any other wrong code.
    const QList<Case> cases = {
        {"the old default code", {{"userPhone", kNewcomer}, {"loginPwd", "abcdef"}, {"reUserPwd", "abcdef"},
                                  {"mobileCode", "907214"}, {"protocol", "1"}}, "验证码错误或已过期"},
        {"different passwords", {{"userPhone", kNewcomer}, {"loginPwd", "abcdef"}, {"reUserPwd", "abcdeg"},
                                 {"mobileCode", code}, {"protocol", "1"}}, "两次输入的密码不一致"},
        {"agreement not accepted", {{"userPhone", kNewcomer}, {"loginPwd", "abcdef"}, {"reUserPwd", "abcdef"},
                                    {"mobileCode", code}}, "请先同意用户注册协议"},
        {"all right", {{"userPhone", kNewcomer}, {"loginPwd", "abcdef"}, {"reUserPwd", "abcdef"},
                       {"mobileCode", code}, {"protocol", "1"}}, "注册成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply = postUsers("regist", c.params);
        EXPECT_EQ(reply["info"].toString(), c.info);
        EXPECT_EQ(reply["code"].toInt(-1), c.info == "注册成功" ? 1 : 0);
    }
    const QJsonObject data = reply["data"].toObject();
    // The older route answers with userId and a token that the demo shop maps to the new user.
    EXPECT_EQ(data["userId"].toString(), "4");
    EXPECT_EQ(server.demo().tokenOwner(data["token"].toString()), "4");
    EXPECT_EQ(server.demo().findUser(kNewcomer).value()["password_md5"].toString(), md5("abcdef"));

    // New password.
    advance(60);
    // The clock was moved 60 s so that kNewcomer's new-password code is not held back by the send
    // interval. An unregistered number is refused.
    EXPECT_EQ(postUsers("getPwdPhoneVerifyCode", {{"userPhone", "13600000000"}})["info"].toString(), "该手机号码尚未注册");
    EXPECT_EQ(postUsers("getPwdPhoneVerifyCode", {{"userPhone", kNewcomer}})["code"].toInt(), 1);
    const QString reset = codeFor(kNewcomer);
    EXPECT_FALSE(lastBody.contains(reset.toLatin1()));
    // A code that was not issued is refused here as well, with code 0.
    EXPECT_EQ(postUsers("rePwd", {{"userPhone", kNewcomer}, {"loginPwd", "uvwxyz"}, {"reUserPwd", "uvwxyz"},
                                  {"mobileCode", "907214"}})["code"].toInt(-1), 0);
    reply = postUsers("rePwd", {{"userPhone", kNewcomer}, {"loginPwd", "uvwxyz"}, {"reUserPwd", "uvwxyz"},
                                {"mobileCode", reset}});
    EXPECT_EQ(reply["code"].toInt(), 1);
    EXPECT_EQ(reply["info"].toString(), "修改成功");
    EXPECT_EQ(login(kNewcomer, "uvwxyz")["status"].toInt(), 1);
    // Changing the password ends the session that the regist reply opened, so its token no longer
    // has an owner.
    EXPECT_EQ(server.demo().tokenOwner(data["token"].toString()), "") << "the older session ended";
}

} // namespace
