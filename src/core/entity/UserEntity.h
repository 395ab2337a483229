#pragma once
#include "core/entity/BaseEntity.h"

#include <QString>
#include <QVariantMap>

// The logged-in user as an entity. Only userId, userName, userIcon and
// shopId are ever filled.
class UserEntity : public BaseEntity {
public:
    // The owner is not kept: the entity starts without one.
    explicit UserEntity(const QVariantMap& dict, std::weak_ptr<BaseEntityPart> owner = {});

    void updateEntity(const QVariantMap& dict);

    QString userId;
    QString userName;
    QString userIcon; // API base URL followed by "userPhoto"
    QString shopId;
    QString shopName;
    QString shopPhone;
    QString shopAddress;
    QString shopIcon;

private:
    void initEntity(const QVariantMap& dict);
};
