#include "personal/MemberProfile.h"

#include "core/network/Json.h"

MemberProfile MemberProfile::fromValue(const QJsonValue& data)
{
    return MemberProfile(Json::object(data));
}

QString MemberProfile::text(const QString& key) const
{
    return Json::text(m_data.value(key));
}

QString MemberProfile::displayName() const
{
    // A missing telephone counts as none bound, so the name never shows empty
    // while the member has an e-mail or an id.
    if (!phoneMob().isEmpty())
        return phoneMob();
    if (!email().isEmpty())
        return email();
    return misUserId();
}
