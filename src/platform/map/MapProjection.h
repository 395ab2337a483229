#pragma once
#include <QPointF>

// A point on the map in degrees, in whatever datum the map's data is in
// (the map draws what it is given). Compared exactly.
struct MapCoordinate {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const MapCoordinate& a, const MapCoordinate& b)
    {
        return a.latitude == b.latitude && a.longitude == b.longitude;
    }
    friend bool operator!=(const MapCoordinate& a, const MapCoordinate& b) { return !(a == b); }
};

// Web Mercator as XYZ tile servers use it: at zoom z the world is a square
// of 256 * 2^z pixels, x growing east from 180° W, y growing south from
// about 85.05° N. Zooms may be fractional.
namespace MapProjection {

constexpr int kTileSize = 256;
// Latitudes beyond this are clamped: the square ends there.
constexpr double kMaxLatitude = 85.0511287798066;

double worldSize(double zoom);
QPointF worldPixel(const MapCoordinate& coordinate, double zoom);
MapCoordinate coordinate(const QPointF& worldPixel, double zoom);
// Ground metres one pixel covers at that latitude.
double metersPerPixel(double latitude, double zoom);

} // namespace MapProjection
