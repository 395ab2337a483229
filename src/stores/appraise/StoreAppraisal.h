#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/network/NetReply.h"

// One customer appraisal of a store: an entry of the store detail's
// "comment" and of the appraisals list. Texts are shown as sent, cut only
// past what any label can lay out in time.
class StoreAppraisal {
public:
    struct Reply {
        QString content;
        QString addTime;
    };

    StoreAppraisal() = default;
    explicit StoreAppraisal(const QJsonObject& record) : m_record(record) {}
    // Anything that is not an object reads as an empty appraisal.
    static StoreAppraisal fromValue(const QJsonValue& value);

    const QJsonObject& record() const { return m_record; }

    QString userName() const;
    QString addTime() const;
    QString content() const;
    double markAll() const; // 0 to 5
    // The "url" of each entry of "attach", in order.
    QStringList photoUrls() const;
    // The store's replies; only the first is shown.
    QList<Reply> replies() const;
    bool hasReply() const;

private:
    QJsonObject m_record;
};
