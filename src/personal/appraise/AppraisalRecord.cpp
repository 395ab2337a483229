/*
 * Reads the fields of one appraisal from its JSON object on each call, through the Json helpers.
 * The texts a row shows are clipped by TextLayout, the content at the longer paragraph limit.
 * storeId and the photo URLs come back whole.
 */
#include "personal/appraise/AppraisalRecord.h"

#include "core/network/Json.h"
#include "platform/ui/TextLayout.h"

#include <QJsonArray>

AppraisalRecord AppraisalRecord::fromValue(const QJsonValue& value)
{
    return AppraisalRecord(Json::object(value));
}

QString AppraisalRecord::storeId() const { return Json::text(Json::at(m_record, QStringLiteral("store_id"))); }
// Texts are cut where laying them out would hold the app (see TextLayout).
QString AppraisalRecord::storeName() const { return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("store_name")))); }
QString AppraisalRecord::addTime() const { return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("add_time")))); }
QString AppraisalRecord::content() const
{
    return TextLayout::clipped(Json::text(Json::at(m_record, QStringLiteral("content"))), TextLayout::kParagraphLimit);
}
double AppraisalRecord::markAll() const { return Json::real(Json::at(m_record, QStringLiteral("mark_all"))); }

QStringList AppraisalRecord::photoUrls() const
{
    QStringList urls;
    // An entry without a url still adds an element, so the list keeps one place per attachment.
    for (const QJsonValue& photo : Json::array(Json::at(m_record, QStringLiteral("attach"))))
        urls << Json::text(Json::at(photo, QStringLiteral("url")));
    return urls;
}
