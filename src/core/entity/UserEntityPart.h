#pragma once
#include "core/entity/BaseEntity.h"
#include "core/entity/UserEntity.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

// The logged-in user's session, kept in the standard user defaults under
// UserSessionKeys. Readers answer "" / 0 / false when a key is absent.
// Setters store through the defaults, so a null value removes the key.
class UserEntityPart : public BaseEntityPart {
public:
    static UserEntityPart& getInstance();

    void setUserIdentity(const QString& token);
    QString getUserIdentity() const;
    void setUserName(const QString& name);
    QString getUserName() const;
    // A different member's id drops the stored plug-in id ("HRUserID").
    void setUserId(const QString& userId);
    QString getUserId() const;
    void setHRUserId(const QString& hrUserId);
    QString getHRUserId() const;

    void setUserType(const QVariant& type);
    qint64 getUserType() const;
    void setUserShopStatus(const QVariant& status);
    qint64 getUserShopStatus() const;
    void setUserType(const QVariant& type, const QVariant& shopStatus);
    QString getUserShopId() const;

    // The remembered {"phone", "password"} of older installs; nullopt when
    // absent. The login screen fills its fields from it.
    std::optional<QVariantMap> getUserAccountPassword() const;
    // Remembers the account as {"phone"} only: a password is never stored.
    void setUserAccountPhone(const QString& phone);

    // "token", "userId", "userType", "shopStatus", "shopId"; absent ones
    // remove their key.
    void setUserLoginData(const QVariantMap& data);

    // false also clears the session, the plug-in id included.
    void setUserLoginStatus(bool status);
    bool getUserLoginStatus() const;

    // nullopt is traced and ignored.
    void updateUserEntity(const std::optional<QVariantMap>& dict);
    std::shared_ptr<UserEntity> userEntity() const { return m_userEntity; }
    void setUserEntity(std::shared_ptr<UserEntity> entity) { m_userEntity = std::move(entity); }

private:
    UserEntityPart() = default;
    std::shared_ptr<UserEntity> m_userEntity;
};
