#pragma once
#include <QDateTime>
#include <optional>

// A location fix. Negative accuracies, course and speed mean "unknown".
// The conversions answer a new location with only the coordinate changed.
struct Location {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double verticalAccuracy = -1;
    double course = -1;
    double speed = -1;
    QDateTime timestamp;

    // BD-09 (the map service) to GCJ-02.
    Location locationMarsFromBaidu() const;
    // GCJ-02 to BD-09.
    Location locationBaiduFromMars() const;
    // WGS-84 to GCJ-02; unchanged outside mainland China's bounding box.
    Location locationMarsFromEarth() const;
    // Not supported: always nullopt.
    std::optional<Location> locationEarthFromMars() const;

    Location withCoordinate(double lat, double lng) const;
};
