// The profile: the avatar upload, the profile form, and binding a telephone
// or an e-mail address with a code. Changes go to "member_profiles"
// (DemoMember.h).
#include "DemoNumbers.h"
#include "DemoPictures.h"
#include "DemoProfile.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QDate>
#include <QTextBoundaryFinder>

namespace shopserver {

namespace {

const QString kNeedLogin = QStringLiteral("请先登录");
// In characters as the user sees them (an emoji with its modifiers is one),
// as the app counts them: what it lets through is taken.
constexpr int kNicknameLimit = 30;
constexpr int kAddressLimit = 30;

qsizetype visibleLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

using demonumbers::isEmail;
using demonumbers::isTelephone;

const QString kProfiles = QStringLiteral("member_profiles");

// The member's own profile row (see DemoMember.h), a new one when none.
QJsonObject memberRow(const DemoShop& shop, const QString& userId)
{
    return shop.findRow(kProfiles, QStringLiteral("user_id"), userId).value_or(QJsonObject{{"user_id", userId}});
}

void saveMemberRow(DemoShop& shop, const QJsonObject& row)
{
    if (shop.updateRow(kProfiles, QStringLiteral("user_id"), row))
        return;
    QJsonArray rows = shop.table(kProfiles);
    rows.append(row);
    shop.setTable(kProfiles, rows);
}

// The profile key that holds a bound telephone or e-mail address.
QString boundKey(const QString& value)
{
    return isTelephone(value) ? QStringLiteral("phone_mob") : QStringLiteral("email");
}

// Another user than `userId` has this telephone or address. Addresses are
// kept as typed and compared without letter case.
bool boundElsewhere(const DemoShop& shop, const QString& value, const QString& userId)
{
    const QString key = demonumbers::codeKey(value);
    for (const QJsonValue& row : shop.table(QStringLiteral("users"))) {
        const QJsonObject user = row.toObject();
        if (DemoShop::text(user.value("user_id")) != userId && user.value("phone").toString() == key)
            return true;
    }
    for (const QJsonValue& row : shop.table(kProfiles)) {
        const QJsonObject profile = row.toObject();
        if (DemoShop::text(profile.value("user_id")) != userId
            && (profile.value("phone_mob").toString() == key
                || profile.value("email").toString().toCaseFolded() == key))
            return true;
    }
    return false;
}

QString signedInUser(const DemoShop& shop, const Request& request)
{
    return shop.tokenOwner(request.param("token"));
}

std::optional<QJsonObject> region(const DemoShop& shop, const QString& id)
{
    return shop.findRow(QStringLiteral("regions"), QStringLiteral("region_id"), id);
}

bool hasChildren(const DemoShop& shop, const QString& id)
{
    return shop.findRow(QStringLiteral("regions"), QStringLiteral("parent_id"), id).has_value();
}

// Province, city and district names of a district id; empty when the id is
// not a district of three levels.
QStringList regionNames(const DemoShop& shop, const QString& districtId)
{
    QStringList names;
    QString id = districtId;
    while (id != QLatin1String("0") && names.size() <= 3) {
        const auto row = region(shop, id);
        if (!row)
            return {};
        names.prepend(row->value("region_name").toString());
        id = DemoShop::text(row->value("parent_id"));
    }
    if (names.size() != 3 || hasChildren(shop, districtId))
        return {};
    return names;
}

// Applies one profile form to the member's row; the refusal text, or empty.
QString applyProfile(const DemoShop& shop, const Request& request, QJsonObject* user)
{
    const QString nickname = request.param("nickName").trimmed();
    const QString stored = user->value("nickname").toString();
    if (visibleLength(nickname) > kNicknameLimit)
        return QStringLiteral("用户名不能超过30个字");
    if (!stored.isEmpty() && !nickname.isEmpty() && nickname != stored)
        return QStringLiteral("用户名一旦设置无法修改");

    static const QStringList genders{QStringLiteral("保密"), QStringLiteral("男"), QStringLiteral("女")};
    const QString gender = request.param("gender");
    bool genderOk = false;
    const int genderCode = gender.toInt(&genderOk);
    if (!gender.isEmpty() && (!genderOk || genderCode < 0 || genderCode > 2))
        return QStringLiteral("性别有误");

    const QString birthday = request.param("birthday");
    const QDate day = QDate::fromString(birthday, QStringLiteral("yyyy-MM-dd"));
    if (!birthday.isEmpty() && (!day.isValid() || day > QDate::currentDate()))
        return QStringLiteral("生日有误");

    const QString regionId = request.param("region_id");
    const QStringList names = regionId.isEmpty() ? QStringList() : regionNames(shop, regionId);
    if (!regionId.isEmpty() && (names.isEmpty() || request.param("region_name") != names.join(';')))
        return QStringLiteral("地区有误");

    const QString address = request.param("address").trimmed();
    if (visibleLength(address) > kAddressLimit)
        return QStringLiteral("详细地址太长");

    // Empty values leave what is stored, except the address, which may be
    // cleared; an address not sent at all is kept.
    if (stored.isEmpty() && !nickname.isEmpty())
        user->insert("nickname", nickname);
    if (!gender.isEmpty())
        user->insert("gender", genders.at(genderCode));
    if (!birthday.isEmpty())
        user->insert("birthday", birthday);
    if (!regionId.isEmpty()) {
        user->insert("region_id", regionId);
        user->insert("addressAreas", names.join(';'));
    }
    if (request.hasParam("address"))
        user->insert("address", address);
    return {};
}

} // namespace

QString demoprofile::bindingRefusal(const DemoShop& shop, const Request& request)
{
    const QString userId = signedInUser(shop, request);
    if (userId.isEmpty())
        return kNeedLogin;
    const QString value = request.param("user_name");
    if (!isTelephone(value) && !isEmail(value))
        return QStringLiteral("请输入正确的手机号或邮箱");
    if (boundElsewhere(shop, value, userId))
        return isTelephone(value) ? QStringLiteral("该手机号已被绑定") : QStringLiteral("该邮箱已被绑定");
    return {};
}

void registerProfileRoutes(DemoShop& shop)
{
    // Multipart, the picture in the file part "portrait"; the token in the
    // URL. The profile's "portrait" then points at the stored picture.
    shop.route("member", "portrait", [&shop](const Request& request) {
        const QString userId = signedInUser(shop, request);
        if (userId.isEmpty())
            return DemoShop::refuse(kNeedLogin);
        const Part* file = request.file("portrait");
        if (!file || file->data.isEmpty())
            return DemoShop::refuse(QStringLiteral("请选择头像图片"));
        // A PNG or JPEG picture, whole.
        const std::optional<UploadedPicture> picture = uploadedPicture(file->data);
        if (!picture || picture->extension == QLatin1String("gif"))
            return DemoShop::refuse(QStringLiteral("头像必须是图片"));
        const QString url = shop.storeUpload(QStringLiteral("portrait_") + userId, picture->extension, file->data,
                                             picture->contentType);
        QJsonObject profile = memberRow(shop, userId);
        const QString before = profile.value("portrait").toString();
        profile.insert("portrait", url);
        saveMemberRow(shop, profile);
        // The old portrait is nobody's any more: its file goes with this change.
        shop.releaseUpload(before);
        return DemoShop::ok(QStringLiteral("头像上传成功"), QJsonObject{{"portrait", url}});
    });

    // nickName (set once), gender ("0" 保密, "1" 男, "2" 女), birthday
    // (yyyy-MM-dd, not after today), region_id (a district) with region_name
    // (its three names joined by ";"), address.
    shop.route("member", "profile", [&shop](const Request& request) {
        const QString userId = signedInUser(shop, request);
        if (userId.isEmpty())
            return DemoShop::refuse(kNeedLogin);
        QJsonObject profile = memberRow(shop, userId);
        const QString refusal = applyProfile(shop, request, &profile);
        if (!refusal.isEmpty())
            return DemoShop::refuse(refusal);
        saveMemberRow(shop, profile);
        return DemoShop::ok(QStringLiteral("修改成功"));
    });

    // user_name (the telephone or address), verify_code; binds it to the
    // user of the token.
    shop.route("home", "bind_mobile_email", [&shop](const Request& request) {
        const QString userId = signedInUser(shop, request);
        if (userId.isEmpty())
            return DemoShop::refuse(kNeedLogin);
        const QString value = request.param("user_name");
        const QString refusal = DemoShop::codeRefusal(
            shop.checkCode(value, request.param("verify_code"), demoprofile::kBindingPurpose),
            QStringLiteral("验证码错误"));
        if (!refusal.isEmpty())
            return DemoShop::refuse(refusal);
        if (boundElsewhere(shop, value, userId))
            return DemoShop::refuse(QStringLiteral("已被其他账号绑定"));
        shop.forgetCode(value);
        QJsonObject profile = memberRow(shop, userId);
        profile.insert(boundKey(value), value);
        saveMemberRow(shop, profile);
        return DemoShop::ok(QStringLiteral("绑定成功"));
    });
}

} // namespace shopserver
