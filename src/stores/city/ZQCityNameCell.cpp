/*
 * Draws a city picker row: a grey 16-pixel name label inset 15 pixels, and a light separator along
 * the bottom edge that starts under the label.
 */
#include "stores/city/ZQCityNameCell.h"

#include <QLabel>
#include <QPainter>

ZQCityNameCell::ZQCityNameCell(QWidget* parent) : TableViewCell(parent), m_nameLabel(new QLabel(this))
{
    QFont font = m_nameLabel->font();
    font.setPixelSize(16);
    m_nameLabel->setFont(font);
    m_nameLabel->setStyleSheet(QStringLiteral("color: rgb(156, 156, 156);"));
    resize(width(), kHeight);
}

void ZQCityNameCell::setName(const QString& name)
{
    m_nameLabel->setText(name);
    // The row's accessible name follows the shown text, so clearing the name on reuse clears it
    // too.
    setAccessibleName(name);
}

QString ZQCityNameCell::name() const
{
    return m_nameLabel->text();
}

void ZQCityNameCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    setName(QString());
}

void ZQCityNameCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    m_nameLabel->setGeometry(15, 0, width() - 45, height());
}

void ZQCityNameCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(224, 224, 224));
    // The separator sits on the last pixel row, from x 15 to the right edge.
    painter.drawLine(15, height() - 1, width(), height() - 1);
}
