/*
 * Keeps a row's selected state and fill colour and paints its background: light grey while
 * selected with the default style, else the set colour, nothing when that colour is fully
 * transparent.
 */
#include "platform/table/TableViewCell.h"

#include <QPainter>

TableViewCell::TableViewCell(QWidget* parent)
    : QWidget(parent)
{
}

void TableViewCell::setSelected(bool selected, bool)
{
    // An unchanged state returns early, so no repaint is queued.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::prepareForReuse()
{
    setSelected(false, false);
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void TableViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool grey = m_selected && m_selectionStyle == SelectionStyle::Default;
    const QColor fill = grey ? QColor(217, 217, 217) : m_background;
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);
}
