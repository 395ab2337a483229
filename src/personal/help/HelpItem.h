#pragma once
#include <QJsonValue>
#include <QString>

// One entry of the help list reply: its title, and the article as the
// server sends it (percent-escaped HTML).
struct HelpItem {
    QString title;
    QString content;

    static HelpItem fromValue(const QJsonValue& value);
};
