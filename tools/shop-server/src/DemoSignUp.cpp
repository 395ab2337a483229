// Joining and getting back in: the number check, verification codes,
// registration, the new password of a forgotten one, the user agreement, and
// the same on the older users paths ("code"/"info" envelope).
#include "DemoNumbers.h"
#include "DemoProfile.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

namespace shopserver {

namespace {

// What a code is for. Codes for one purpose are refused for another.
const QString kForRegister = QStringLiteral("register");
const QString kForPassword = QStringLiteral("password");

const QString kBadPhone = QStringLiteral("手机号码不正确");
const QString kTaken = QStringLiteral("该手机号已注册");
const QString kUnknown = QStringLiteral("该手机号码尚未注册");
const QString kBadCode = QStringLiteral("验证码错误或已过期");
const QString kSent = QStringLiteral("验证码已发送,请注意查收");
const QString kBadType = QStringLiteral("验证码类型不正确");
const QString kBusy = QStringLiteral("验证码发送过于频繁,请稍后再试");

using demonumbers::isDigest;
using demonumbers::isTelephone;

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString waitMessage(int seconds)
{
    return QStringLiteral("请%1秒后再获取验证码").arg(seconds);
}

// The older users paths answer {"code": 1 = success, "info", "data"}.
Reply usersReply(int code, const QString& info, const QJsonValue& data = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject reply{{"code", code}, {"info", info}};
    if (!data.isUndefined())
        reply.insert("data", data);
    return Reply::json(reply);
}

// "register" for a send without a type, "password" for "2", binding a
// number to an account for "3"; nothing for any other type, which is refused
// before a code is kept.
std::optional<QString> purposeOfSend(const QString& type)
{
    if (type.isEmpty())
        return kForRegister;
    if (type == QLatin1String("2"))
        return kForPassword;
    if (type == QLatin1String("3"))
        return demoprofile::kBindingPurpose;
    return std::nullopt;
}

// Checks: "4" registration, "1" a new password; other types check the code
// whatever it was sent for.
std::optional<QString> purposeOfCheck(const QString& type)
{
    if (type == QLatin1String("4"))
        return kForRegister;
    if (type == QLatin1String("1"))
        return kForPassword;
    return std::nullopt;
}

// Why a code may not go to the number now; empty when it may.
QString sendRefusal(const DemoShop& shop, const QString& phone, const QString& purpose)
{
    if (purpose == kForRegister || purpose == kForPassword) {
        if (!isTelephone(phone))
            return kBadPhone;
        const bool known = shop.findUser(phone).has_value();
        if (purpose == kForRegister && known)
            return kTaken;
        if (purpose == kForPassword && !known)
            return kUnknown;
    } else if (demonumbers::codeKey(phone).isEmpty()) {
        return kBadPhone;
    }
    if (const int wait = shop.codeWaitSeconds(phone))
        return waitMessage(wait);
    return {};
}

// Sends a code when it may go; empty when sent, else why not. A binding
// code counts against the member who asks it, any other against the guests
// (see DemoCodeBudget).
QString sendCode(DemoShop& shop, const QString& phone, const QString& purpose, const QString& member = {})
{
    if (QString refusal = sendRefusal(shop, phone, purpose); !refusal.isEmpty())
        return refusal;
    const QString requester = member.isEmpty() ? DemoCodeBudget::guests(purpose) : DemoCodeBudget::member(member);
    return shop.issueCodeFor(phone, purpose, requester).isEmpty() ? kBusy : QString();
}

QString nextUserId(const DemoShop& shop)
{
    qint64 last = 0;
    for (const QJsonValue& user : shop.table(QStringLiteral("users")))
        last = std::max(last, DemoShop::text(user.toObject().value("user_id")).toLongLong());
    return QString::number(last + 1);
}

// A new user whose name is the telephone number.
QJsonObject addUser(DemoShop& shop, const QString& phone, const QString& passwordMd5, const QString& referee)
{
    const QJsonObject user{{"user_id", nextUserId(shop)},
                           {"user_name", phone},
                           {"phone", phone},
                           {"password_md5", passwordMd5},
                           {"share_man", referee}};
    QJsonArray users = shop.table(QStringLiteral("users"));
    users.append(user);
    shop.setTable(QStringLiteral("users"), users);
    // A member is known to the bank-card plug-in by an id of its own.
    const QString userId = DemoShop::text(user.value("user_id"));
    const QString day = QDateTime::fromMSecsSinceEpoch(shop.nowMs()).toString(QStringLiteral("yyyyMMdd"));
    QJsonArray profiles = shop.table(QStringLiteral("member_profiles"));
    profiles.append(QJsonObject{{"user_id", userId},
                                {"hr_user_id", QStringLiteral("HR%1%2").arg(day).arg(userId.toInt(), 4, 10, QLatin1Char('0'))},
                                {"phone_mob", phone}});
    shop.setTable(QStringLiteral("member_profiles"), profiles);
    shop.say(QStringLiteral("new user %1 (%2)").arg(userId, phone));
    return user;
}

// Registration, however it arrives; an empty text when done, else why not.
QString registrationRefusal(DemoShop& shop, const QString& phone, const QString& code)
{
    if (!isTelephone(phone))
        return kBadPhone;
    if (shop.findUser(phone))
        return kTaken;
    return DemoShop::codeRefusal(shop.checkCode(phone, code, kForRegister), kBadCode);
}

QString passwordRefusal(DemoShop& shop, const QString& phone, const QString& code)
{
    if (!isTelephone(phone))
        return kBadPhone;
    if (!shop.findUser(phone))
        return kUnknown;
    return DemoShop::codeRefusal(shop.checkCode(phone, code, kForPassword), kBadCode);
}

// A new password ends every session of the user.
void setPassword(DemoShop& shop, const QString& phone, const QString& passwordMd5)
{
    QJsonObject user = shop.findUser(phone).value();
    user.insert("password_md5", passwordMd5);
    shop.updateUser(user);
    shop.revokeTokensOf(DemoShop::text(user.value("user_id")));
    shop.forgetCode(phone);
}

} // namespace

void registerSignUpRoutes(DemoShop& shop)
{
    // user_name: 1 when the number may register; 0 with the reason otherwise.
    shop.route("member", "check_user", [&shop](const Request& request) {
        const QString phone = request.param("user_name");
        if (!isTelephone(phone))
            return DemoShop::refuse(kBadPhone);
        if (shop.findUser(phone))
            return DemoShop::refuse(kTaken);
        return DemoShop::ok(QStringLiteral("该手机号可以注册"));
    });

    // user_name, secret, type (see purposeOfSend). The code goes to the
    // console only, never into the reply.
    shop.route("home", "send_verify", [&shop](const Request& request) {
        const QString phone = request.param("user_name");
        const std::optional<QString> purpose = purposeOfSend(request.param("type"));
        if (!purpose)
            return DemoShop::refuse(kBadType);
        // Binding a number or address to an account has checks of its own.
        QString refusal = *purpose == demoprofile::kBindingPurpose ? demoprofile::bindingRefusal(shop, request)
                                                                   : QString();
        if (refusal.isEmpty()) {
            const bool binding = *purpose == demoprofile::kBindingPurpose;
            refusal = sendCode(shop, phone, *purpose,
                               binding ? shop.tokenOwner(request.param(QStringLiteral("token"))) : QString());
        }
        return refusal.isEmpty() ? DemoShop::ok(kSent) : DemoShop::refuse(refusal);
    });

    // user_name, verify_code, type (see purposeOfCheck). The code stays valid
    // for the request that follows.
    shop.route("home", "check_verify_code", [&shop](const Request& request) {
        const QString phone = request.param("user_name");
        const QString code = request.param("verify_code");
        const std::optional<QString> purpose = purposeOfCheck(request.param("type"));
        // A name that is no number never becomes a key of the codes' limits.
        if (demonumbers::codeKey(phone).isEmpty())
            return DemoShop::refuse(kBadPhone);
        const QString refusal = DemoShop::codeRefusal(shop.checkCode(phone, code, purpose), kBadCode);
        return refusal.isEmpty() ? DemoShop::ok(QStringLiteral("验证成功")) : DemoShop::refuse(refusal);
    });

    // user_name, password (MD5), valid_code, isfrom, share_man (the referee's
    // recommendation code, kept with the user).
    shop.route("member", "register", [&shop](const Request& request) {
        const QString phone = request.param("user_name");
        const QString password = request.param("password");
        QString refusal = registrationRefusal(shop, phone, request.param("valid_code"));
        if (refusal.isEmpty() && !isDigest(password))
            refusal = QStringLiteral("密码格式不正确");
        if (!refusal.isEmpty())
            return DemoShop::refuse(refusal);
        const QJsonObject user = addUser(shop, phone, password, request.param("share_man"));
        shop.forgetCode(phone);
        return DemoShop::ok(QStringLiteral("注册成功"), QJsonObject{{"user_id", user.value("user_id")}});
    });

    // tel, verify, new_password (MD5).
    shop.route("member", "update_password", [&shop](const Request& request) {
        const QString phone = request.param("tel");
        const QString password = request.param("new_password");
        QString refusal = passwordRefusal(shop, phone, request.param("verify"));
        if (refusal.isEmpty() && !isDigest(password))
            refusal = QStringLiteral("密码格式不正确");
        if (!refusal.isEmpty())
            return DemoShop::refuse(refusal);
        setPassword(shop, phone, password);
        return DemoShop::ok(QStringLiteral("密码修改成功"));
    });

    // code -> the agreement's HTML, percent-escaped ("+" as %2B, spaces as %20).
    shop.route("home", "get_agreement", [&shop](const Request& request) {
        const auto agreement = shop.findRow(QStringLiteral("agreements"), QStringLiteral("code"), request.param("code"));
        if (!agreement)
            return DemoShop::refuse(QStringLiteral("协议不存在"));
        const QString html = agreement->value("html").toString();
        return DemoShop::ok(QStringLiteral("获取成功"), QString::fromLatin1(QUrl::toPercentEncoding(html)));
    });

    // The older users paths, by POST. userPhone, secret.
    shop.route("users/getRegPhoneVerifyCode", [&shop](const Request& request) {
        const QString refusal = sendCode(shop, request.param("userPhone"), kForRegister);
        return refusal.isEmpty() ? usersReply(1, kSent) : usersReply(0, refusal);
    });

    shop.route("users/getPwdPhoneVerifyCode", [&shop](const Request& request) {
        const QString refusal = sendCode(shop, request.param("userPhone"), kForPassword);
        return refusal.isEmpty() ? usersReply(1, kSent) : usersReply(0, refusal);
    });

    // userPhone, loginPwd and reUserPwd (in clear on this path), mobileCode,
    // protocol "1". Answers the new user's id and a session token.
    shop.route("users/regist", [&shop](const Request& request) {
        const QString phone = request.param("userPhone");
        const QString password = request.param("loginPwd");
        QString refusal = registrationRefusal(shop, phone, request.param("mobileCode"));
        if (refusal.isEmpty() && password.size() < 6)
            refusal = QStringLiteral("密码不能少于6位");
        else if (refusal.isEmpty() && password != request.param("reUserPwd"))
            refusal = QStringLiteral("两次输入的密码不一致");
        else if (refusal.isEmpty() && request.param("protocol") != QLatin1String("1"))
            refusal = QStringLiteral("请先同意用户注册协议");
        if (!refusal.isEmpty())
            return usersReply(0, refusal);
        const QJsonObject user = addUser(shop, phone, md5(password), QString());
        shop.forgetCode(phone);
        const QString userId = DemoShop::text(user.value("user_id"));
        return usersReply(1, QStringLiteral("注册成功"),
                          QJsonObject{{"userId", userId}, {"userName", phone}, {"token", shop.issueToken(userId)}});
    });

    // userPhone, loginPwd and reUserPwd (in clear), mobileCode.
    shop.route("users/rePwd", [&shop](const Request& request) {
        const QString phone = request.param("userPhone");
        const QString password = request.param("loginPwd");
        QString refusal = passwordRefusal(shop, phone, request.param("mobileCode"));
        if (refusal.isEmpty() && password.size() < 6)
            refusal = QStringLiteral("密码不能少于6位");
        else if (refusal.isEmpty() && password != request.param("reUserPwd"))
            refusal = QStringLiteral("两次输入的密码不一致");
        if (!refusal.isEmpty())
            return usersReply(0, refusal);
        setPassword(shop, phone, md5(password));
        return usersReply(1, QStringLiteral("修改成功"));
    });
}

} // namespace shopserver
