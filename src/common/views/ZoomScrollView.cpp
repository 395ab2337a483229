/*
 * A full-window zoom view that places its picture view by hand. The child is m_imageSize times
 * m_scale, moved to minus m_offset. Pinch, touchpad zoom, wheel, double click and drag each change
 * m_scale or m_offset and then call place(). place() clamps the offset so the picture never
 * scrolls past its edges.
 */
#include "common/views/ZoomScrollView.h"

#include "platform/KeyWindow.h"
#include "platform/image/ImageView.h"

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>
#include <cmath>

namespace {
// Where no window is up yet: a phone's screen.
const QSize kFallbackScreen(375, 667);
// A wheel notch (120) zooms by about a fifth.
constexpr double kWheelZoomBase = 1.0015;
}

// The size comes from the key window, or from the fallback when there is no window.
ZoomScrollView::ZoomScrollView(const QRect&, QWidget* parent)
    : QWidget(parent)
    , m_imageView(new ImageView(this))
{
    const QWidget* window = keyWindow();
    resize(window ? window->size() : kFallbackScreen);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Example: a 375x667 view gives a 937.5 by about 1467 picture view.
    m_imageSize = QSizeF(width() * 2.5, height() * 2.2);
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    // Double clicks on the picture view reach eventFilter() before the child handles them.
    m_imageView->installEventFilter(this);
    m_imageView->setAccessibleName(QStringLiteral("图片"));
    // Always 1 / 2.5 = 0.4, because the picture view is 2.5 view widths wide; at this scale it
    // exactly fills the width.
    m_minScale = width() / m_imageSize.width();
    m_scale = m_minScale;
    // A pinch is read from the touches, which a widget only gets when it asks.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    place();
}

void ZoomScrollView::handleDoubleTap(const QPointF& pointInImage)
{
    // Example: at 0.4, the rectangle spans the view's size divided by 0.6, so zoomToRect()
    // computes 0.6. It is clamped there at 1.
    const double scale = m_scale * 1.5;
    const QSizeF size(width() / scale, height() / scale);
    zoomToRect(QRectF(pointInImage.x() - size.width() / 2, pointInImage.y() - size.height() / 2, size.width(),
                      size.height()));
}

void ZoomScrollView::zoomToRect(const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const double wanted = qMin(width() / rect.width(), height() / rect.height());
    // Kept between the minimum and 1, so a rectangle smaller than the view at scale 1 is shown at
    // 1.
    m_scale = qBound(m_minScale, wanted, maximumZoomScale());
    // Centre the rectangle as far as the picture allows.
    const QPointF centre = rect.center() * m_scale;
    // place() then clamps the offset, so near an edge the rectangle is off centre.
    m_offset = QPointF(centre.x() - width() / 2.0, centre.y() - height() / 2.0);
    place();
}

void ZoomScrollView::zoomTo(double scale, const QPointF& centre)
{
    scale = qBound(m_minScale, scale, maximumZoomScale());
    // The picture point under the centre, in unscaled coordinates. Example: scale 0.4, offset 0,
    // centre (100, 100) gives (250, 250), and at 0.8 the offset becomes (100, 100).
    const QPointF inImage = (m_offset + centre) / m_scale;
    m_scale = scale;
    m_offset = inImage * m_scale - centre;
    place();
}

void ZoomScrollView::place()
{
    const QSizeF zoomed = m_imageSize * m_scale;
    // A picture smaller than the view along an axis is pinned at offset 0 there.
    const double maxX = qMax(0.0, zoomed.width() - width());
    const double maxY = qMax(0.0, zoomed.height() - height());
    m_offset = QPointF(qBound(0.0, m_offset.x(), maxX), qBound(0.0, m_offset.y(), maxY));
    m_imageView->setGeometry(QRectF(-m_offset, zoomed).toRect());
}

void ZoomScrollView::resizeEvent(QResizeEvent*)
{
    place();
}

bool ZoomScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_imageView && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The view shows the picture at m_scale: back to its own coordinates.
        handleDoubleTap(mouse->position() / m_scale);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ZoomScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        // gesture() returns null when the event carries no pinch, and the branch is then skipped.
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // totalScaleFactor is relative to the start, so it multiplies the saved scale rather
            // than the current one. Otherwise it would compound on every update.
            if (pinch->state() == Qt::GestureStarted)
                m_pinchStartScale = m_scale;
            // A zero factor would ask for scale 0; it is skipped.
            if (pinch->totalScaleFactor() > 0)
                zoomTo(m_pinchStartScale * pinch->totalScaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // The native value is a step from the last event, so it multiplies the current scale.
            zoomTo(m_scale * (1 + native->value()), mapFromGlobal(native->globalPosition()));
            native->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_panning = false;
    m_pressPoint = m_lastPoint = event->position();
}

void ZoomScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF point = event->position();
    // Movement under the drag distance still counts as a tap on release.
    if (!m_panning && (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_panning = true;
    // The picture follows the pointer: moving right lowers the offset.
    m_offset += m_lastPoint - point;
    m_lastPoint = point;
    place();
}

void ZoomScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // Releases without a pan go to tapImage(), which does nothing.
    if (!m_panning)
        tapImage();
    m_panning = false;
}

void ZoomScrollView::wheelEvent(QWheelEvent* event)
{
    // Example: one notch back (-120) gives about 0.835 of the current scale; the bounds are
    // applied in zoomTo().
    zoomTo(m_scale * std::pow(kWheelZoomBase, event->angleDelta().y()), event->position());
    event->accept();
}
