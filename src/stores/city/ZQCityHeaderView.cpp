/*
 * Builds the city picker's section title bar: a light grey background with a 16-pixel grey label
 * inset 20 pixels from the left, at a fixed height.
 */
#include "stores/city/ZQCityHeaderView.h"

#include "platform/ui/Labels.h"

#include <QLabel>

ZQCityHeaderView::ZQCityHeaderView(QWidget* parent) : QWidget(parent), m_titleLabel(new QLabel(this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);
    QFont font = m_titleLabel->font();
    font.setPixelSize(16);
    m_titleLabel->setFont(font);
    m_titleLabel->setStyleSheet(QStringLiteral("color: rgb(156, 156, 156);"));
    // Only the height is fixed here; the width comes from whoever places the header.
    resize(width(), kHeight);
}

void ZQCityHeaderView::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setText(title);
    m_titleLabel->setAccessibleName(title);
}

void ZQCityHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_titleLabel->setGeometry(20, 0, width() - 10, height());
}
