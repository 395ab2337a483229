/*
 * Builds a label in one call and keeps its text colour both in m_color, which textColor() returns,
 * and in a style sheet, which is what actually paints it.
 */
#include "common/controls/CustomLabel.h"

CustomLabel::CustomLabel(int originX, int originY, int width, int height, const QColor& color,
                         int size, const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setGeometry(originX, originY, width, height);
    QFont f = font();
    f.setPixelSize(size);
    setFont(f);
    setTextColor(color);
    setText(text);
}

void CustomLabel::setTextColor(const QColor& color)
{
    m_color = color;
    // Each colour change rewrites the whole style sheet, so the transparent background is set
    // again every time and any other style set earlier is replaced.
    setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue())
                      .arg(color.alpha()));
}
