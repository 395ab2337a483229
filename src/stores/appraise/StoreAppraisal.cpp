/*
 * Reads the fields of one appraisal record when asked: each accessor looks its key up in the
 * stored JSON object through the Json helpers, and nothing is cached, so every call reads the
 * record again. Texts pass through TextLayout's clipping, the appraisal text and reply texts with
 * TextLayout::kParagraphLimit and the others with the default.
 */
#include "stores/appraise/StoreAppraisal.h"

#include "core/network/Json.h"
#include "platform/ui/TextLayout.h"

#include <QJsonArray>

StoreAppraisal StoreAppraisal::fromValue(const QJsonValue& value)
{
    return StoreAppraisal(Json::object(value));
}

// Texts are cut where laying them out would hold the app (see TextLayout).
QString StoreAppraisal::userName() const { return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("user_name")))); }
QString StoreAppraisal::addTime() const { return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("add_time")))); }
QString StoreAppraisal::content() const
{
    return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("content"))), TextLayout::kParagraphLimit);
}
double StoreAppraisal::markAll() const { return Json::real(Json::at(m_record, QStringLiteral("mark_all"))); }

QStringList StoreAppraisal::photoUrls() const
{
    QStringList urls;
    // Entries keep their order, so the photo at index i is the one thumbnail i + 1 opens.
    for (const QJsonValue& photo : Json::array(Json::at(m_record, QStringLiteral("attach"))))
        urls << Json::text(Json::at(photo, QStringLiteral("url")));
    return urls;
}

QList<StoreAppraisal::Reply> StoreAppraisal::replies() const
{
    QList<Reply> list;
    // A reply's text gets the same paragraph limit as the appraisal's own text, and its time the
    // default limit.
    for (const QJsonValue& reply : Json::array(Json::at(m_record, QStringLiteral("reply"))))
        list << Reply{TextLayout::clipped(Json::text(Json::at(reply, QStringLiteral("content"))), TextLayout::kParagraphLimit),
                      TextLayout::clipped(Json::text(Json::at(reply, QStringLiteral("add_time"))))};
    return list;
}

// Checks the same array replies() walks, so hasReply() is true exactly when replies() is not
// empty.
bool StoreAppraisal::hasReply() const
{
    return !Json::array(Json::at(m_record, QStringLiteral("reply"))).isEmpty();
}
