/*
 * Draws the switch by hand on a checkable QAbstractButton, so clicking and toggling come from the
 * base class. The widget is pinned to sizeHint, the scaled 51 x 31, and pinned again whenever the
 * scale changes.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Accessibility.h"

#include <QPainter>
#include <QPainterPath>

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Read and pressed as a check box; a press toggles as a tap does.
    Accessibility::makeControl(this, Accessibility::Role::CheckBox, QString(), [this] { click(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { Accessibility::setChecked(this, on); });
}

void Switch::setOnTintColor(const QColor& color)
{
    m_onTint = color;
    update();
}

void Switch::setScale(qreal scale)
{
    // Zero or negative scales fall back to 1.0; a scale of 0.8 gives a 41 x 25 widget.
    m_scale = scale > 0 ? scale : 1.0;
    setFixedSize(sizeHint());
    update();
}

QSize Switch::sizeHint() const
{
    return QSize(qRound(51 * m_scale), qRound(31 * m_scale));
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    if (isChecked()) {
        painter.fillPath(path, isEnabled() ? m_onTint : m_onTint.lighter(140));
    } else {
        painter.fillPath(path, Qt::white);
        painter.setPen(QPen(QColor(229, 229, 229), 1.5));
        painter.drawPath(path);
    }
    const qreal inset = 1.5 * m_scale;
    const qreal knob = track.height() - 2 * inset;
    // The knob sits inset from the right end when on, the left when off; at scale 1 the track is
    // 30 high, so the knob is 27 across.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}
