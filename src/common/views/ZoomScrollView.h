#pragma once
#include <QPointF>
#include <QWidget>

class ImageView;

// A picture to look at closely: the view covers the window, the picture's
// view is 2.5 x its width by 2.2 x its height and starts zoomed out to fit
// the width (scale 0.4), and it zooms up to the natural size (scale 1).
// Dragging pans the zoomed picture; a pinch, a touchpad's pinch or the
// wheel zooms around the fingers or the pointer; a double tap zooms in by
// half again around the tapped point. A single tap changes nothing.
class ZoomScrollView : public QWidget {
    Q_OBJECT
public:
    // `frame` is replaced by the key window's bounds, as a full-screen view.
    explicit ZoomScrollView(const QRect& frame = QRect(), QWidget* parent = nullptr);

    // The owner sets the picture here.
    ImageView* imageView() const { return m_imageView; }

    double zoomScale() const { return m_scale; }
    double minimumZoomScale() const { return m_minScale; }
    double maximumZoomScale() const { return 1.0; }
    // The top-left of the visible part, in the zoomed picture's coordinates.
    QPointF contentOffset() const { return m_offset; }

    // As a double tap at a point of the picture view (its own coordinates).
    void handleDoubleTap(const QPointF& pointInImage);
    // Zooms so that `rect` (picture view coordinates) fills the view.
    void zoomToRect(const QRectF& rect);
    // Zooms to `scale` (kept within the bounds) with the picture's point
    // under `centre` (view coordinates) staying there.
    void zoomTo(double scale, const QPointF& centre);
    // A single tap: nothing to do on this view.
    void tapImage() {}

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();

    ImageView* m_imageView;
    QSizeF m_imageSize;
    double m_scale = 1.0;
    double m_minScale = 1.0;
    QPointF m_offset;
    // A press, until it is released; it pans once it moved past the threshold.
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    double m_pinchStartScale = 1.0;
};
