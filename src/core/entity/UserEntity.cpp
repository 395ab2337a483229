/*
 * Fills the user entity's four fields from a server dictionary; an update re-runs the same fill on
 * an existing entity.
 */
#include "core/entity/UserEntity.h"
#include "platform/Config.h"

UserEntity::UserEntity(const QVariantMap& dict, std::weak_ptr<BaseEntityPart> /*owner*/)
{
    initEntity(dict);
}

void UserEntity::updateEntity(const QVariantMap& dict) { initEntity(dict); }

void UserEntity::initEntity(const QVariantMap& dict)
{
    userId = dict.value(QStringLiteral("userId")).toString();
    userName = dict.value(QStringLiteral("userName")).toString();
    // Without a "userPhoto" key the icon is the API base itself.
    userIcon = Config::instance().apiBase() + dict.value(QStringLiteral("userPhoto")).toString();
    shopId = dict.value(QStringLiteral("shopId")).toString();
}
