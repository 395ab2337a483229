/*
 * Builds a location service whose fallback coordinate is always set and whose fixed coordinate
 * comes from two settings, read once at creation.
 */
#include "core/helpers/DeviceLocation.h"

#include "core/AppSettings.h"
#include "platform/Config.h"

#include <cmath>
#include <optional>

namespace {

// A setting as a number; none when missing or not one.
std::optional<double> settingNumber(const char* key)
{
    const QVariant value = Config::instance().setting(QString::fromLatin1(key));
    bool ok = false;
    // Reading through trimmed text accepts a number or a string like " 31.2 "; isfinite rejects
    // infinities and NaN.
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

LocationService* makeDeviceLocationService(QObject* owner, LocationService::Coordinate fallback)
{
    auto* service = new LocationService(owner);
    service->setFallbackCoordinate(fallback);
    const auto latitude = settingNumber(AppSettings::DeviceLatitude);
    const auto longitude = settingNumber(AppSettings::DeviceLongitude);
    // One setting alone gives no fixed coordinate.
    if (latitude && longitude)
        service->setFixedCoordinate(LocationService::Coordinate{*latitude, *longitude});
    return service;
}
