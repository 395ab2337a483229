/*
 * Draws a map's ground from XYZ raster tiles. Fetched pixmaps are kept in one hash keyed by
 * address, and addresses still loading or that failed are kept in a second. draw() picks the tiles
 * covering the area at the nearest whole zoom and stretches them to the fractional zoom. It draws
 * the tiles it holds and hands the rest to requestTile(), painting a grid where they belong. Each
 * arrival repaints the view, whose next paint calls draw() again.
 */
#include "platform/map/MapTileLayer.h"

#include "platform/image/RemoteImageLoader.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

const QColor kGround(243, 240, 233);
const QColor kTileLine(214, 208, 196);
const QColor kCellLine(230, 225, 216);
constexpr int kMaxTiles = 256;

} // namespace

MapTileLayer::MapTileLayer(QWidget* view, const QString& urlTemplate, int maxZoom)
    : m_view(view)
    , m_template(urlTemplate)
    , m_maxZoom(maxZoom)
{
}

void MapTileLayer::setUrlTemplate(const QString& urlTemplate)
{
    // Clearing m_requests also lets tiles that failed under the old template be asked for again.
    m_template = urlTemplate.trimmed();
    m_tiles.clear();
    m_requests.clear();
    m_view->update();
}

QString MapTileLayer::tileUrl(int x, int y, int z) const
{
    if (m_template.isEmpty())
        return {};
    // Every occurrence of each placeholder is replaced. A template without placeholders gives the
    // same address for every tile.
    QString url = m_template;
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}

void MapTileLayer::requestTile(const QString& url)
{
    if (m_requests.contains(url))
        return;
    // Checked before each new request. Once the memory hash holds more than kMaxTiles pixmaps, it
    // is emptied as a whole.
    if (m_tiles.size() > kMaxTiles)
        m_tiles.clear(); // the disk cache still has them
    m_requests.insert(url, true);
    RemoteImageLoader::instance().loadImage(QUrl(url), m_view, [this, url](const QPixmap& image, bool ok) {
        if (!ok || image.isNull())
            return; // stays in the request list: not asked for again
        // A success moves the address from the request list into the tile hash, and the repaint
        // draws it.
        m_tiles.insert(url, image);
        m_requests.remove(url);
        m_view->update();
    });
}

void MapTileLayer::draw(QPainter& p, const QRect& area, const MapCoordinate& center, double zoom)
{
    p.fillRect(area, kGround);
    // Uses the nearest whole zoom: 14.4 uses z 14 and 14.6 uses z 15. The result is held between 0
    // and m_maxZoom.
    const int z = std::clamp(int(std::floor(zoom + 0.5)), 0, m_maxZoom);
    // Stretches z-level tiles to the fractional zoom. At zoom 14.4, scale is 2^0.4 ≈ 1.32, so each
    // tile is drawn about 338 px wide.
    const double scale = std::pow(2.0, zoom - z);
    const double tile = MapProjection::kTileSize * scale;
    // The area's top-left corner in world pixels at the fractional zoom. Dividing it by the drawn
    // tile size gives z-level tile indices.
    const QPointF topLeft = MapProjection::worldPixel(center, zoom) - QPointF(area.width() / 2.0, area.height() / 2.0);
    // floor keeps negative positions in the right tile: −10 / 256 gives index −1, not 0.
    const int firstX = int(std::floor(topLeft.x() / tile));
    const int firstY = int(std::floor(topLeft.y() / tile));
    const int lastX = int(std::floor((topLeft.x() + area.width()) / tile));
    const int lastY = int(std::floor((topLeft.y() + area.height()) / tile));
    const int tiles = 1 << z;
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const QRectF target(area.left() + tx * tile - topLeft.x(), area.top() + ty * tile - topLeft.y(), tile, tile);
            // Rows above or below the world have no tile and stay the plain ground colour.
            if (ty < 0 || ty >= tiles)
                continue;
            // Columns wrap around the antimeridian. With 4 tiles, tx −1 becomes ((−1 % 4) + 4) % 4
            // = 3.
            const QString url = tileUrl(((tx % tiles) + tiles) % tiles, ty, z);
            if (!url.isEmpty()) {
                const QPixmap image = m_tiles.value(url);
                // A tile not yet in memory falls through to requestTile() and to the grid drawn
                // below.
                if (!image.isNull()) {
                    p.drawPixmap(target, image, QRectF(image.rect()));
                    continue;
                }
                requestTile(url);
            }
            // The plain grid: tile edges and a finer mesh inside.
            p.setPen(QPen(kCellLine, 1));
            for (int i = 1; i < 4; ++i) {
                const double x = target.left() + i * tile / 4;
                const double y = target.top() + i * tile / 4;
                p.drawLine(QPointF(x, target.top()), QPointF(x, target.bottom()));
                p.drawLine(QPointF(target.left(), y), QPointF(target.right(), y));
            }
            p.setPen(QPen(kTileLine, 1));
            p.drawRect(target);
        }
    }
}
