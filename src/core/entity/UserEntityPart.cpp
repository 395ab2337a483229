/*
 * Stores the logged-in user's session in the standard user defaults, one key per field, and keeps
 * the in-memory UserEntity built from profile dictionaries. Each setter writes and then calls
 * synchronize. Login data arrives in one batch through setUserLoginData, logout goes through
 * setUserLoginStatus(false), and both setUserId and setUserLoginData drop the bank-card plug-in id
 * when the member changes.
 */
#include "core/entity/UserEntityPart.h"
#include "core/entity/UserSessionKeys.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

namespace {

UserDefaults& defaults() { return UserDefaults::standard(); }

// Absent texts read as "" rather than a null string, so requests still carry the field.
QString text(const QString& key)
{
    const QString value = defaults().stringForKey(key);
    // An absent key gives an empty, non-null string, e.g. a missing token reads as "" rather than
    // a null QString.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

void storeText(const QString& key, const QString& value)
{
    // A null string is written as an empty QVariant, not as an empty text.
    defaults().setObject(key, value.isNull() ? QVariant() : QVariant(value));
    defaults().synchronize();
}

} // namespace

UserEntityPart& UserEntityPart::getInstance()
{
    // Built on the first call and shared for the rest of the run; the private constructor keeps
    // any other instance from being made.
    static UserEntityPart instance;
    return instance;
}

void UserEntityPart::setUserIdentity(const QString& token) { storeText(UserSessionKeys::UserIdentity, token); }
QString UserEntityPart::getUserIdentity() const { return text(UserSessionKeys::UserIdentity); }

void UserEntityPart::setUserName(const QString& name) { storeText(UserSessionKeys::UserName, name); }
QString UserEntityPart::getUserName() const { return text(UserSessionKeys::UserName); }

void UserEntityPart::setUserId(const QString& userId)
{
    // The plug-in id belongs to one member: another member's payments must
    // never carry it, even before their own profile has come.
    const QString before = getUserId();
    // The old id is read before storeText overwrites it. Example: stored "7", new "9" drops
    // HRUserID; a stored "" (after logout) or a new "" keeps it.
    if (!before.isEmpty() && !userId.isEmpty() && before != userId)
        defaults().removeObjectForKey(UserSessionKeys::HRUserID);
    storeText(UserSessionKeys::UserId, userId);
}
QString UserEntityPart::getUserId() const { return text(UserSessionKeys::UserId); }

void UserEntityPart::setHRUserId(const QString& hrUserId) { storeText(UserSessionKeys::HRUserID, hrUserId); }
QString UserEntityPart::getHRUserId() const { return text(UserSessionKeys::HRUserID); }

void UserEntityPart::setUserType(const QVariant& type)
{
    defaults().setObject(UserSessionKeys::UserType, type);
    defaults().synchronize();
}

// Reads back as an integer the variant setUserType stored.
qint64 UserEntityPart::getUserType() const { return defaults().integerForKey(UserSessionKeys::UserType); }

void UserEntityPart::setUserShopStatus(const QVariant& status)
{
    defaults().setObject(UserSessionKeys::UserShopStatus, status);
    defaults().synchronize();
}

qint64 UserEntityPart::getUserShopStatus() const
{
    return defaults().integerForKey(UserSessionKeys::UserShopStatus);
}

// Writes both keys and synchronizes once for the pair.
void UserEntityPart::setUserType(const QVariant& type, const QVariant& shopStatus)
{
    defaults().setObject(UserSessionKeys::UserType, type);
    defaults().setObject(UserSessionKeys::UserShopStatus, shopStatus);
    defaults().synchronize();
}

QString UserEntityPart::getUserShopId() const { return text(UserSessionKeys::UserShopID); }

std::optional<QVariantMap> UserEntityPart::getUserAccountPassword() const
{
    const QVariant value = defaults().objectForKey(UserSessionKeys::UserAccountPwd);
    // Only a stored map counts; any other stored type is treated as absent.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void UserEntityPart::setUserAccountPhone(const QString& phone)
{
    // Replaces the whole remembered map, so an "password" entry left by an older install goes with
    // it.
    defaults().setObject(UserSessionKeys::UserAccountPwd, QVariantMap{{QStringLiteral("phone"), phone}});
    defaults().synchronize();
}

void UserEntityPart::setUserLoginData(const QVariantMap& data)
{
    const QString before = getUserId();
    const QString userId = data.value(QStringLiteral("userId")).toString();
    // Same member-change rule as setUserId, checked before the new id is written below.
    if (!before.isEmpty() && !userId.isEmpty() && before != userId)
        defaults().removeObjectForKey(UserSessionKeys::HRUserID);
    // The server's variants are stored as they come, so a missing field writes a null QVariant.
    defaults().setObject(UserSessionKeys::UserIdentity, data.value(QStringLiteral("token")));
    defaults().setObject(UserSessionKeys::UserId, data.value(QStringLiteral("userId")));
    defaults().setObject(UserSessionKeys::UserType, data.value(QStringLiteral("userType")));
    defaults().setObject(UserSessionKeys::UserShopStatus, data.value(QStringLiteral("shopStatus")));
    defaults().setObject(UserSessionKeys::UserShopID, data.value(QStringLiteral("shopId")));
    defaults().synchronize();
}

void UserEntityPart::setUserLoginStatus(bool status)
{
    // On logout every session key goes, the remembered account included; on login only the flag
    // below changes.
    if (!status) {
        // "HRUserID" goes too: the next member must not pay with this one's
        // plug-in id until their own profile has come.
        for (const QString& key : {UserSessionKeys::UserIdentity, UserSessionKeys::UserName,
                                   UserSessionKeys::UserId, UserSessionKeys::HRUserID, UserSessionKeys::UserType,
                                   UserSessionKeys::UserShopStatus, UserSessionKeys::UserShopID,
                                   UserSessionKeys::UserAccountPwd})
            defaults().removeObjectForKey(key);
    }
    // Written after the removals so that one synchronize covers both.
    defaults().setObject(UserSessionKeys::UserLoginStatus, status);
    defaults().synchronize();
}

bool UserEntityPart::getUserLoginStatus() const { return defaults().boolForKey(UserSessionKeys::UserLoginStatus); }

void UserEntityPart::updateUserEntity(const std::optional<QVariantMap>& dict)
{
    if (!dict) {
        DTRACE(QStringLiteral("updateUserEntity dict is nil"));
        return;
    }
    // The first profile creates the entity and later ones refill it in place, so anyone holding
    // the shared pointer sees the new fields.
    if (!m_userEntity)
        m_userEntity = std::make_shared<UserEntity>(*dict);
    else
        m_userEntity->updateEntity(*dict);
}
