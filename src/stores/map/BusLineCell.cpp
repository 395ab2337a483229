/*
 * Shows one transit route as wrapped text in a table row, with a static helper giving the row
 * height the text needs.
 */
#include "stores/map/BusLineCell.h"

#include "platform/ui/Labels.h"

#include <QFontMetrics>
#include <QLabel>

BusLineCell::BusLineCell(QWidget* parent)
    : TableViewCell(parent)
    , m_contentLabel(makeLabel(this, kFontSize, QColor(51, 51, 51)))
{
    m_contentLabel->setWordWrap(true);
    setSelectionStyle(SelectionStyle::None);
}

void BusLineCell::setContent(const QString& text)
{
    m_contentLabel->setText(text);
    setAccessibleName(text);
}

void BusLineCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    setContent(QString());
}

void BusLineCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // The label spans the width less kMargin on each side and the full height.
    m_contentLabel->setGeometry(kMargin, 0, qMax(0, width() - 2 * kMargin), height());
}

int BusLineCell::heightFor(const QString& text, int width)
{
    QFont font;
    font.setPixelSize(kFontSize);
    // Measures with a kFontSize pixel font at the inner width, at least 1, and adds kMargin above
    // and below: text 36 pixels tall gives a 60-pixel row.
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, width - 2 * kMargin), 10000),
                                                         Qt::TextWordWrap, text);
    return bounds.height() + 2 * kMargin;
}
