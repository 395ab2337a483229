#pragma once
#include <QList>
#include <QString>

// A city of the city list (the resource "CityData"). Every text is kept as
// the list spells it; `cityID` is the id the shop server knows the city by.
struct ZQCity {
    QString cityID;    // "city_key"
    QString cityName;  // "city_name", as the server spells it: "深圳市"
    QString shortName; // "short_name", not shown
    QString pinyin;    // "pinyin", for the search
    QString initials;  // "initials", for the search
    // The city centre, for placing a position in a city; absent when the
    // list has none.
    bool hasCentre = false;
    double latitude = 0;
    double longitude = 0;

    bool isNull() const { return cityID.isEmpty() && cityName.isEmpty(); }
};

// The cities under one initial letter, in list order.
struct ZQCityGroup {
    QString groupName; // "initial"
    QList<ZQCity> arrayCitys;
};

// The city list as shipped in the application's resources. Read once per run
// and kept; a missing or broken resource reads as no groups.
namespace CityData {

inline const QString kResource = QStringLiteral(":/CityData.json");

const QList<ZQCityGroup>& groups();
// Reads a list in the resource's layout; for tests and other lists.
QList<ZQCityGroup> read(const QString& path);
// Every city of every group, in list order.
QList<ZQCity> allCities(const QList<ZQCityGroup>& groups);

} // namespace CityData
