/*
 * Measures and trims text for rows without building a label: the label font at a pixel size, a
 * text's wrapped height at a width, and a length-capped copy.
 */
#include "platform/ui/TextLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRect>

namespace TextLayout {

QFont labelFont(int pixelSize)
{
    QFont font = QApplication::font("QLabel");
    font.setPixelSize(pixelSize);
    return font;
}

int wrappedHeight(const QFont& font, const QString& text, int width)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 24),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return qMax(metrics.height(), bounds.height());
}

QString clipped(const QString& text, qsizetype limit)
{
    if (text.size() <= limit || limit <= 0)
        return text;
    qsizetype end = limit;
    // With limit 3 and a surrogate pair at indexes 2–3, end drops to 2, so the pair is left out
    // whole.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace TextLayout
