/*
 * Reads the title and content of one help list entry from a JSON value through the Json helpers.
 */
#include "personal/help/HelpItem.h"

#include "core/network/Json.h"

HelpItem HelpItem::fromValue(const QJsonValue& value)
{
    return HelpItem{Json::text(Json::at(value, QStringLiteral("title"))),
                    Json::text(Json::at(value, QStringLiteral("content")))};
}
