#pragma once
#include <QHash>
#include <QPixmap>
#include <QString>

#include "platform/map/MapProjection.h"

class QPainter;
class QRect;
class QWidget;

// The ground of a map view: raster tiles from an XYZ address template
// ("https://.../{z}/{x}/{y}.png"), loaded through the remote image loader
// and its disk cache and kept in memory up to a bound; without a template,
// or while a tile is missing, a plain grid. Tiles are asked for as drawing
// needs them, each once: a tile that failed is not asked for again until
// the template changes. The loads belong to the view, which is repainted as
// tiles arrive.
class MapTileLayer {
public:
    // Tiles are drawn at the nearest whole zoom, at most `maxZoom`.
    MapTileLayer(QWidget* view, const QString& urlTemplate, int maxZoom);

    QString urlTemplate() const { return m_template; }
    // Drops the tiles held and repaints the view.
    void setUrlTemplate(const QString& urlTemplate);
    // The tile address for x, y at zoom z (empty without a template).
    QString tileUrl(int x, int y, int z) const;

    // Fills `area` with the ground around `center` at `zoom`, the centre
    // in the middle of the area.
    void draw(QPainter& painter, const QRect& area, const MapCoordinate& center, double zoom);

private:
    void requestTile(const QString& url);

    QWidget* m_view;
    QString m_template;
    int m_maxZoom;
    QHash<QString, QPixmap> m_tiles;
    QHash<QString, bool> m_requests;
};
