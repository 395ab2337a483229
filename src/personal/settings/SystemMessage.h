#pragma once
#include <QJsonValue>
#include <QString>

// One system message of the "get_message_list" reply: its text and its time
// as the server writes it.
struct SystemMessage {
    QString content;
    QString addTime;

    static SystemMessage fromValue(const QJsonValue& value);
};
