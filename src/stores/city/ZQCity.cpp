/*
 * Parses the city list JSON, an array of groups each holding an initial and its cities, into
 * ZQCityGroup values, and keeps the shipped resource's parse in a function-local static. allCities
 * flattens the groups into one list in the same order.
 */
#include "stores/city/ZQCity.h"

#include "core/network/Json.h"
#include "platform/Trace.h"

#include <QFile>
#include <QJsonDocument>

namespace CityData {

namespace {

ZQCity cityFrom(const QJsonValue& value)
{
    ZQCity city;
    city.cityID = Json::text(Json::at(value, "city_key"));
    city.cityName = Json::text(Json::at(value, "city_name"));
    city.shortName = Json::text(Json::at(value, "short_name"));
    city.pinyin = Json::text(Json::at(value, "pinyin"));
    city.initials = Json::text(Json::at(value, "initials"));
    const QJsonValue lat = Json::at(value, "lat");
    const QJsonValue lng = Json::at(value, "lng");
    // A centre counts only when both coordinates are present; the coordinates are still read
    // either way.
    city.hasCentre = !Json::isNull(lat) && !Json::isNull(lng);
    city.latitude = Json::real(lat);
    city.longitude = Json::real(lng);
    return city;
}

} // namespace

QList<ZQCityGroup> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DTRACE(QStringLiteral("city list %1 could not be read").arg(path));
        return {};
    }
    // A document that is not a JSON array gives an empty array here, so a broken file reads as no
    // groups instead of failing.
    const QJsonValue root = QJsonDocument::fromJson(file.readAll()).array();
    QList<ZQCityGroup> groups;
    for (const QJsonValue& value : Json::array(root)) {
        ZQCityGroup group;
        group.groupName = Json::text(Json::at(value, "initial"));
        for (const QJsonValue& city : Json::array(Json::at(value, "citys")))
            group.arrayCitys.append(cityFrom(city));
        groups.append(group);
    }
    return groups;
}

const QList<ZQCityGroup>& groups()
{
    // Initialised on the first call only; the language guarantees this runs once even with
    // concurrent callers.
    static const QList<ZQCityGroup> shipped = read(kResource);
    return shipped;
}

QList<ZQCity> allCities(const QList<ZQCityGroup>& groups)
{
    QList<ZQCity> cities;
    for (const ZQCityGroup& group : groups)
        cities += group.arrayCitys;
    return cities;
}

} // namespace CityData
