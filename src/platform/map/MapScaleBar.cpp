/*
 * Turns a map's metres per pixel into the scale bar's round distance, its pixel length and its
 * text. It then paints them as a line with end ticks and the text above it.
 */
#include "platform/map/MapScaleBar.h"

#include <QPainter>
#include <cmath>

namespace {

// A "nice" ground distance: 1, 2 or 5 times a power of ten metres.
double niceMeters(double maxMeters)
{
    // Zero or negative input, where log10 would be undefined, gives a zero distance.
    if (maxMeters <= 0)
        return 0;
    // Example: for 340 m the power is 100. 5 × 100 is too long, so 2 × 100 = 200 m is chosen.
    const double power = std::pow(10.0, std::floor(std::log10(maxMeters)));
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * power <= maxMeters)
            return step * power;
    }
    return power;
}

QString distanceText(double meters)
{
    if (meters >= 1000)
        return QStringLiteral("%1公里").arg(meters / 1000.0, 0, 'g', 6);
    return QStringLiteral("%1米").arg(qRound(meters));
}

} // namespace

MapScaleBar::MapScaleBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kMaxLength + 60, 26);
}

void MapScaleBar::setMetersPerPixel(double metersPerPixel)
{
    const double meters = niceMeters(metersPerPixel * kMaxLength);
    // Example: at 3.4 m per pixel, at most 340 m fits. That rounds to 200 m, drawn 59 px long.
    m_length = metersPerPixel > 0 ? int(std::lround(meters / metersPerPixel)) : 0;
    m_text = distanceText(meters);
    setAccessibleName(m_text);
    update();
}

void MapScaleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const int y = height() - 6;
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(2, y, 2 + m_length, y);
    p.drawLine(2, y - 5, 2, y);
    p.drawLine(2 + m_length, y - 5, 2 + m_length, y);
    p.drawText(QRect(4, 0, width() - 4, y - 4), Qt::AlignLeft | Qt::AlignBottom, m_text);
}
