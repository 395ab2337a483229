/*
 * Answers a coordinate with the nearest known city by great-circle distance. Bad input is refused
 * at once. The answer goes out on a zero-delay timer bound to the geocoder, so it never comes
 * inside the call and is dropped if the geocoder is deleted first.
 */
#include "platform/location/ReverseGeocoder.h"

#include <QPointer>
#include <QTimer>
#include <cmath>

ReverseGeocoder::ReverseGeocoder(QObject* parent) : QObject(parent) {}

double ReverseGeocoder::distanceMeters(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double earthRadius = 6371000.0;
    constexpr double radians = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * radians;
    const double dLng = (lng2 - lng1) * radians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Haversine formula; the clamp stops rounding from pushing sqrt(a) above 1, where asin would
    // give NaN for nearly opposite points.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

std::optional<QString> ReverseGeocoder::nearestCity(const QList<Place>& places, double latitude, double longitude,
                                                    double maxDistanceMeters)
{
    std::optional<QString> best;
    double bestDistance = maxDistanceMeters;
    for (const Place& place : places) {
        const double d = distanceMeters(latitude, longitude, place.latitude, place.longitude);
        // With <= a place exactly at the limit still counts, and of two equally near places the
        // later one in the list wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = place.city;
        }
    }
    return best;
}

bool ReverseGeocoder::reverseGeocode(double latitude, double longitude,
                                     std::function<void(Error, const QString&)> done)
{
    if (m_places.isEmpty() || !std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180)
        return false;
    const std::optional<QString> city = nearestCity(m_places, latitude, longitude);
    QTimer::singleShot(0, this, [city, done = std::move(done)] {
        if (done)
            done(city ? NoError : NotFound, city.value_or(QString()));
    });
    return true;
}
