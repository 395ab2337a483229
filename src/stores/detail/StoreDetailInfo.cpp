/*
 * Reads typed fields out of the kept store record through the Json helpers. Each accessor looks
 * its key up again on every call, so nothing is cached.
 */
#include "stores/detail/StoreDetailInfo.h"

#include "core/network/Json.h"

QString StoreDetailInfo::text(const char* key) const
{
    // The key is read as Latin-1, so the keys are plain ASCII names.
    return Json::text(Json::at(m_record, QString::fromLatin1(key)));
}

double StoreDetailInfo::markAll() const { return Json::real(Json::at(m_record, QStringLiteral("mark_all"))); }
// Each flag is true only for exactly 1; any other value reads as false.
bool StoreDetailInfo::isClosing() const { return Json::integer(Json::at(m_record, QStringLiteral("is_closing"))) == 1; }
bool StoreDetailInfo::isCollect() const { return Json::integer(Json::at(m_record, QStringLiteral("is_collect"))) == 1; }
qint64 StoreDetailInfo::status() const { return Json::integer(Json::at(m_record, QStringLiteral("status"))); }
QJsonArray StoreDetailInfo::comment() const { return Json::array(Json::at(m_record, QStringLiteral("comment"))); }
double StoreDetailInfo::latApi() const { return Json::real(Json::at(m_record, QStringLiteral("lat_api"))); }
double StoreDetailInfo::lngApi() const { return Json::real(Json::at(m_record, QStringLiteral("lng_api"))); }
