#include "personal/settings/SystemMessage.h"

#include "core/network/Json.h"
#include "platform/ui/TextLayout.h"

SystemMessage SystemMessage::fromValue(const QJsonValue& value)
{
    // A row shows a few lines of each: what a label lays out in time.
    return SystemMessage{TextLayout::clipped(Json::text(Json::at(value, QStringLiteral("content")))),
                         TextLayout::clipped(Json::text(Json::at(value, QStringLiteral("add_time"))))};
}
