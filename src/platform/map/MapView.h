#pragma once
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/map/MapProjection.h"
#include "platform/map/MapTileLayer.h"

class MapAnnotation;
class MapAnnotationView;
class MapScaleBar;
class MapView;
class QLabel;
class QVariantAnimation;

// What a map view asks its owner, and tells it.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation coming into sight: a reused one from
    // dequeueReusableAnnotationView() or a new one; null shows nothing.
    virtual MapAnnotationView* viewForAnnotation(MapView* mapView, MapAnnotation* annotation) = 0;
    virtual void didSelectAnnotationView(MapView*, MapAnnotationView*) {}
    virtual void didDeselectAnnotationView(MapView*, MapAnnotationView*) {}
    virtual void mapViewDidFinishLoading(MapView*) {}
    virtual void onClickedMapBlank(MapView*, const MapCoordinate&) {}
    virtual void onDoubleClick(MapView*, const MapCoordinate&) {}
};

// A slippy map in Web Mercator: drag to pan, wheel or pinch to zoom, double
// click to zoom in, a scale bar in the bottom-left corner. The ground is
// raster tiles from an XYZ address template ("https://.../{z}/{x}/{y}.png",
// the setting kTileUrlSetting), loaded through the remote image loader and
// its disk cache; without a template it is a plain grid.
//
// Annotations get their views from the delegate while they are in sight;
// views that leave the screen (or whose annotation is removed) are kept for
// reuse under their reuse identifier. One annotation at most is selected.
// Selecting another one tells the delegate of the new selection before the
// deselection of the old, so that a callout may move straight to the new
// annotation. Removing an annotation drops its selection silently.
class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoomLevel = 3;
    static constexpr double kMaxZoomLevel = 19;
    static constexpr const char* kTileUrlSetting = "mapTileUrl";

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }
    MapViewDelegate* delegate() const { return m_delegate; }

    // Where the map is, or is moving to while it moves animated.
    MapCoordinate centerCoordinate() const { return m_center; }
    void setCenterCoordinate(const MapCoordinate& center, bool animated = false);
    double zoomLevel() const { return m_zoom; }
    void setZoomLevel(double zoom); // clamped to the levels above

    QString tileUrlTemplate() const { return m_tiles.urlTemplate(); }
    void setTileUrlTemplate(const QString& urlTemplate) { m_tiles.setUrlTemplate(urlTemplate); }
    // The tile address for x, y at zoom z (empty without a template).
    QString tileUrl(int x, int y, int z) const { return m_tiles.tileUrl(x, y, z); }

    void addAnnotation(MapAnnotation* annotation);
    void addAnnotations(const QList<MapAnnotation*>& annotations);
    void removeAnnotation(MapAnnotation* annotation);
    void removeAnnotations(const QList<MapAnnotation*>& annotations);
    QList<MapAnnotation*> annotations() const;

    // The view showing the annotation now; null while it is out of sight.
    MapAnnotationView* viewForAnnotation(MapAnnotation* annotation) const;
    MapAnnotationView* dequeueReusableAnnotationView(const QString& identifier);
    int reusableViewCount(const QString& identifier) const { return int(m_reuse.value(identifier).size()); }

    MapAnnotation* selectedAnnotation() const { return m_selected; }
    void selectAnnotation(MapAnnotation* annotation, bool animated = false);
    void deselectAnnotation(MapAnnotation* annotation, bool animated = false);

    // Widget coordinates of a map coordinate, and back, as shown now.
    QPointF pointForCoordinate(const MapCoordinate& coordinate) const;
    MapCoordinate coordinateForPoint(const QPointF& point) const;

    // Moves the map by a drag of `delta` pixels.
    void panBy(const QPointF& delta);
    // Zooms by `levels` keeping the coordinate under `anchor` in place.
    void zoomBy(double levels, const QPointF& anchor);

    // The scale bar's text ("500米", "2公里") and length in pixels.
    QString scaleText() const;
    int scaleLength() const;

    // The little title bubble of a selected annotation whose view shows one.
    QLabel* titleBubble() const { return m_titleBubble; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Entry {
        MapAnnotation* annotation = nullptr;
        QPointer<MapAnnotationView> view;
    };

    Entry* entryFor(MapAnnotation* annotation);
    const Entry* entryFor(MapAnnotation* annotation) const;
    bool isInSight(const MapAnnotation* annotation) const;
    MapAnnotationView* makeView(Entry& entry);
    void recycle(Entry& entry);
    void layoutAnnotations();
    void placeView(MapAnnotationView* view, const MapCoordinate& coordinate);
    void updateTitleBubble();
    void updateScale();
    void viewTapped(MapAnnotationView* view);
    void blankTapped(const QPointF& point);
    void shownCenterChanged();

    MapViewDelegate* m_delegate = nullptr;
    MapCoordinate m_center{22.532482, 114.027127};
    MapCoordinate m_shownCenter{22.532482, 114.027127};
    double m_zoom = 14;
    QPointer<QVariantAnimation> m_move;

    std::vector<Entry> m_entries;
    QHash<QString, QList<QPointer<MapAnnotationView>>> m_reuse;
    MapAnnotation* m_selected = nullptr;
    bool m_laying = false;

    MapTileLayer m_tiles;
    MapScaleBar* m_scaleBar;
    QLabel* m_titleBubble;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QPointer<MapAnnotationView> m_pressedView;
    double m_pinchStartZoom = 0;
    bool m_loadedOnce = false;
};
