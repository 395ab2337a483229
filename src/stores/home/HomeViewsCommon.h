#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "core/network/Json.h"
#include "platform/ui/ViewController.h" // Window.h needs it whole
#include "platform/ui/Window.h"

// Shared by the home page views.
namespace HomeViews {

// The width of the phone screen the row heights are measured on.
inline double screenWidth()
{
    return Window::kWidth;
}

// A reply value as text: missing keys and JSON nulls read as empty.
inline QString textOf(const QVariantMap& entry, const QString& key)
{
    const QVariant value = entry.value(key);
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

inline QVariantMap entryAt(const QVariantList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index).toMap() : QVariantMap();
}

// A record of a reply's list; an empty one past its end or where the list
// holds no object.
inline QJsonObject entryAt(const QJsonArray& array, int index)
{
    return Json::object(Json::at(QJsonValue(array), index));
}

} // namespace HomeViews
