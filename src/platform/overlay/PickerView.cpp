#include "platform/overlay/PickerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

PickerView::PickerView(QWidget* parent) : QWidget(parent)
{
    m_font = font();
    m_font.setPixelSize(16);
    setAccessibleName(QStringLiteral("选择器"));
    setFocusPolicy(Qt::WheelFocus);
}

void PickerView::setRowCount(int count)
{
    m_rowCount = std::max(0, count);
    reloadAllComponents();
}

void PickerView::setTitleForRow(std::function<QString(int)> title)
{
    m_title = std::move(title);
    update();
}

QString PickerView::titleForRow(int row) const
{
    if (row < 0 || row >= m_rowCount || !m_title)
        return QString();
    return m_title(row);
}

void PickerView::setRowHeight(int height)
{
    m_rowHeight = std::max(1, height);
    update();
}

void PickerView::setRowFont(const QFont& font)
{
    m_font = font;
    update();
}

void PickerView::reloadAllComponents()
{
    m_selected = m_rowCount > 0 ? std::clamp(m_selected, 0, m_rowCount - 1) : 0;
    m_offset = m_selected;
    update();
}

void PickerView::selectRow(int row, bool animated)
{
    Q_UNUSED(animated);
    if (m_rowCount <= 0)
        return;
    m_selected = std::clamp(row, 0, m_rowCount - 1);
    m_offset = m_selected;
    update();
}

void PickerView::spinToRow(int row)
{
    if (m_rowCount <= 0)
        return;
    selectRow(row, true);
    if (m_didSelect)
        m_didSelect(m_selected);
}

int PickerView::rowAt(double y) const
{
    const double centre = height() / 2.0;
    return int(std::floor(m_offset + (y - centre) / m_rowHeight + 0.5));
}

void PickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    const double centre = height() / 2.0;
    for (int row = 0; row < m_rowCount; ++row) {
        const double top = centre + (row - m_offset) * m_rowHeight - m_rowHeight / 2.0;
        if (top > height() || top + m_rowHeight < 0)
            continue;
        const double distance = std::abs(row - m_offset);
        QColor color = distance < 0.5 ? QColor(Qt::black) : QColor(150, 150, 150);
        color.setAlphaF(std::max(0.25, 1.0 - distance * 0.2));
        painter.setPen(color);
        painter.drawText(QRectF(0, top, width(), m_rowHeight), Qt::AlignCenter, titleForRow(row));
    }
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(QPointF(0, centre - m_rowHeight / 2.0), QPointF(width(), centre - m_rowHeight / 2.0));
    painter.drawLine(QPointF(0, centre + m_rowHeight / 2.0), QPointF(width(), centre + m_rowHeight / 2.0));
}

void PickerView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_dragging = true;
    m_moved = false;
    m_pressY = event->position().y();
    m_pressOffset = m_offset;
}

void PickerView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging || m_rowCount <= 0)
        return;
    const double dy = event->position().y() - m_pressY;
    if (std::abs(dy) > 4)
        m_moved = true;
    m_offset = std::clamp(m_pressOffset - dy / m_rowHeight, -0.4, m_rowCount - 1 + 0.4);
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_rowCount <= 0)
        return;
    if (m_moved) {
        spinToRow(int(std::lround(m_offset)));
        return;
    }
    // A tap on a row off the centre turns the wheel to it.
    const int row = rowAt(event->position().y());
    if (row >= 0 && row < m_rowCount && row != m_selected)
        spinToRow(row);
}

void PickerView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_rowCount <= 0)
        return;
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    if (steps == 0)
        return;
    m_wheelRemainder -= steps * 120;
    const int row = std::clamp(m_selected - steps, 0, m_rowCount - 1);
    if (row != m_selected)
        spinToRow(row);
}
