/*
 * Converts coordinates among WGS-84, GCJ-02 and BD-09, the names the header gives them. Each
 * conversion computes a new latitude and longitude and passes them to withCoordinate, which copies
 * the whole fix so altitude, accuracies, course, speed and timestamp carry over. The WGS-84 step
 * adds offsets built from polynomials and sines of the distance to a centre point; the BD-09 steps
 * shift and rotate in polar form.
 */
#include "core/helpers/Location.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kXPi = kPi * 3000.0 / 180.0;
constexpr double kA = 6378245.0;
constexpr double kEE = 0.006693421622965943;

// Coordinates outside this box leave locationMarsFromEarth unchanged.
bool outOfChina(double lat, double lng)
{
    return lng < 72.004 || lng > 137.8347 || lat < 0.8293 || lat > 55.8271;
}

double transformLat(double x, double y)
{
    const double t = std::trunc(x);
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(t));
    r += (20.0 * std::sin(6.0 * kPi * x) + 20.0 * std::sin(2.0 * kPi * x)) * 2.0 / 3.0;
    r += (20.0 * std::sin(kPi * y) + 40.0 * std::sin(kPi * y / 3.0)) * 2.0 / 3.0;
    r += (160.0 * std::sin(kPi * y / 12.0) + 320.0 * std::sin(kPi * y / 30.0)) * 2.0 / 3.0;
    return r;
}

double transformLng(double x, double y)
{
    const double t = std::trunc(x);
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(t));
    r += (20.0 * std::sin(6.0 * kPi * x) + 20.0 * std::sin(2.0 * kPi * x)) * 2.0 / 3.0;
    r += (20.0 * std::sin(kPi * x) + 40.0 * std::sin(kPi * x / 3.0)) * 2.0 / 3.0;
    r += (150.0 * std::sin(kPi * x / 12.0) + 300.0 * std::sin(kPi * x / 30.0)) * 2.0 / 3.0;
    return r;
}

} // namespace

Location Location::withCoordinate(double lat, double lng) const
{
    // Copying first keeps every other field.
    Location l = *this;
    l.latitude = lat;
    l.longitude = lng;
    return l;
}

Location Location::locationMarsFromBaidu() const
{
    // Mirrors locationBaiduFromMars: the shift is taken off first, and the radius and angle terms
    // carry the opposite sign.
    const double x = longitude - 0.0065;
    const double y = latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kXPi);
    // theta is measured from the longitude axis, so sin gives latitude and cos longitude.
    return withCoordinate(z * std::sin(theta), z * std::cos(theta));
}

Location Location::locationBaiduFromMars() const
{
    const double x = longitude;
    const double y = latitude;
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kXPi);
    return withCoordinate(z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065);
}

Location Location::locationMarsFromEarth() const
{
    if (outOfChina(latitude, longitude))
        return *this;
    const double x = longitude - 105.0;
    const double y = latitude - 35.0;
    const double dLat = transformLat(x, y);
    const double dLng = transformLng(x, y);
    const double radLat = latitude / 180.0 * kPi;
    const double magic = 1 - kEE * std::sin(radLat) * std::sin(radLat);
    const double sqrtMagic = std::sqrt(magic);
    // Shifts become degrees through the meridian radius of curvature for latitude and the
    // parallel's radius, scaled by cos latitude, for longitude.
    const double lat = latitude + dLat * 180.0 / ((kA * (1 - kEE)) / (magic * sqrtMagic) * kPi);
    const double lng = longitude + dLng * 180.0 / (kA / sqrtMagic * std::cos(radLat) * kPi);
    return withCoordinate(lat, lng);
}

std::optional<Location> Location::locationEarthFromMars() const { return std::nullopt; }
