#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/network/NetReply.h"

// One appraisal the user has written, an element of the "data" of
// "get_comment_list". Null texts read as the empty string.
class AppraisalRecord {
public:
    AppraisalRecord() = default;
    explicit AppraisalRecord(const QJsonObject& record) : m_record(record) {}
    // Anything that is not an object reads as an empty record.
    static AppraisalRecord fromValue(const QJsonValue& value);

    QString storeId() const;
    QString storeName() const;
    QString addTime() const;
    QString content() const;
    double markAll() const; // out of 5; a number or numeric text
    // The "url" of each photo of "attach"; none when it is null.
    QStringList photoUrls() const;

private:
    QJsonObject m_record;
};
