#pragma once
#include "platform/location/LocationService.h"

class QObject;

// A location service for where the device is: the position of the settings
// AppSettings::DeviceLatitude and DeviceLongitude when both are set, else
// the desktop's position source, else `fallback`.
LocationService* makeDeviceLocationService(QObject* owner, LocationService::Coordinate fallback);
