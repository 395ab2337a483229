/*
 * Implements the base annotation widget and the pin that draws itself. The base is a button that
 * paints nothing and only holds what the map reads: the annotation, the centre offset, the flags
 * and the tag. The map sets selection through setSelected(), which repaints only when the value
 * changes. The map calls prepareForReuse() before handing a view out again, and it clears only the
 * state tied to the last annotation. The pin subclass paints a teardrop whose fill darkens while
 * it is selected or pressed.
 */
#include "platform/map/MapAnnotationView.h"

#include <QPainter>
#include <QPainterPath>

MapAnnotationView::MapAnnotationView(const QString& reuseIdentifier, QWidget* parent)
    : QAbstractButton(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void MapAnnotationView::setSelected(bool selected)
{
    // Skips the repaint when nothing changes, since the map sets selection on each view it makes
    // or recycles.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void MapAnnotationView::prepareForReuse()
{
    // The reuse identifier, centre offset, callout flag and selectable flag stay as they are,
    // because they describe the kind of view rather than its annotation.
    m_annotation = nullptr;
    m_selected = false;
    m_tag = 0;
    setAccessibleName(QString());
}

void MapAnnotationView::paintEvent(QPaintEvent*)
{
    // Subclasses draw; a plain view is see-through.
}

PinAnnotationView::PinAnnotationView(const QString& reuseIdentifier, QWidget* parent)
    : MapAnnotationView(reuseIdentifier, parent)
{
    // With kHeight 40, the centre sits 20 px above the coordinate, which puts the bottom edge on
    // it.
    resize(kWidth, kHeight);
    // The tip, at the bottom centre, sits on the coordinate.
    setCenterOffset(QPoint(0, -kHeight / 2));
}

void PinAnnotationView::setPinColor(PinColor color)
{
    m_pinColor = color;
    update();
}

QColor PinAnnotationView::colorOf(PinColor color)
{
    switch (color) {
    case PinColor::Green:
        return QColor(46, 170, 80);
    case PinColor::Purple:
        return QColor(142, 68, 173);
    case PinColor::Red:
    default:
        return QColor(230, 57, 50);
    }
}

void PinAnnotationView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // With kWidth 28, r is 12. The head is a circle of that radius at (14, 14), which the two
    // curves join to the tip at the bottom centre.
    const qreal r = w / 2 - 2;
    QPainterPath pin;
    pin.moveTo(w / 2, h - 1);
    pin.cubicTo(w / 2 - r * 0.4, h * 0.62, 2, r + 6, 2, r + 2);
    pin.arcTo(QRectF(2, 2, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(w - 2, r + 6, w / 2 + r * 0.4, h * 0.62, w / 2, h - 1);
    QColor fill = colorOf(m_pinColor);
    // The same darkening shows both selection and a press in progress.
    if (isSelected() || isDown())
        fill = fill.darker(120);
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w / 2, r + 2), r * 0.38, r * 0.38);
}
