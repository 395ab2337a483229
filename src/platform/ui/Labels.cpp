/*
 * Builds a label under the parent with a pixel font size, a WindowText palette colour and the
 * given alignment, always vertically centred.
 */
#include "platform/ui/Labels.h"

QLabel* makeLabel(QWidget* parent, int pixelSize, const QColor& color, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
