#pragma once
#include <QString>
#include <QUrl>

// The platform's maps application, reached through an address: directions
// from where the user is now to a place, by public transport or by car.
// The address is the settings template kDirectionsUrlSetting when one is
// set, with {lat}, {lng}, {name}, {tel} and {mode} ("transit" or "driving")
// filled in (escaped), else a "geo:" address of the place.
namespace MapsApplication {

inline constexpr const char* kDirectionsUrlSetting = "mapsDirectionsUrl";

enum class DirectionsMode { Transit, Driving };

struct Place {
    double latitude = 0; // in the datum the maps application uses
    double longitude = 0;
    QString name;
    QString phoneNumber;
};

QUrl directionsUrl(const Place& destination, DirectionsMode mode);

// True when something took the address; false when nothing can open it.
bool openDirections(const Place& destination, DirectionsMode mode);

} // namespace MapsApplication
