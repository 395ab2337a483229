/*
 * Maps coordinates to pixel positions in the spherical Mercator square and back. It also gives the
 * ground scale. worldSize() fixes the side of the square for a zoom, and the other functions scale
 * by it.
 */
#include "platform/map/MapProjection.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace MapProjection {

namespace {
constexpr double kEarthRadius = 6378137.0; // the sphere Web Mercator uses
}

double worldSize(double zoom)
{
    return kTileSize * std::pow(2.0, zoom);
}

QPointF worldPixel(const MapCoordinate& coordinate, double zoom)
{
    const double size = worldSize(zoom);
    const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude);
    const double x = (coordinate.longitude + 180.0) / 360.0 * size;
    const double sinLat = std::sin(qDegreesToRadians(latitude));
    // The Mercator y comes from the sine of the latitude. At the equator sinLat is 0, the log is
    // 0, and y is size / 2.
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI)) * size;
    return QPointF(x, y);
}

MapCoordinate coordinate(const QPointF& worldPixel, double zoom)
{
    const double size = worldSize(zoom);
    const double longitude = worldPixel.x() / size * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * worldPixel.y() / size;
    // This inverts worldPixel(): n runs from π at the top edge to −π at the bottom, and
    // atan(sinh(n)) turns it back into a latitude.
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(n)));
    return MapCoordinate{std::clamp(latitude, -kMaxLatitude, kMaxLatitude), longitude};
}

double metersPerPixel(double latitude, double zoom)
{
    // At zoom 0, the 40075 km equator spans 256 px, or about 156543 m per pixel. Each zoom level
    // halves that, and cos(latitude) shrinks it toward the poles.
    return std::cos(qDegreesToRadians(latitude)) * 2 * M_PI * kEarthRadius / worldSize(zoom);
}

} // namespace MapProjection
