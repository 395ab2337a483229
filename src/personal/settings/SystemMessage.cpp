#include "personal/settings/SystemMessage.h"

#include "core/network/Json.h"

SystemMessage SystemMessage::fromValue(const QJsonValue& value)
{
    return SystemMessage{Json::text(Json::at(value, QStringLiteral("content"))),
                         Json::text(Json::at(value, QStringLiteral("add_time")))};
}
