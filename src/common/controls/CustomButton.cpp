/*
 * Builds a QPushButton from one call and styles it through a single style sheet built from three
 * fields: background, title colour and corner radius. Each setter stores its value and rebuilds
 * the whole sheet, so the last values set always win together.
 */
#include "common/controls/CustomButton.h"

CustomButton::CustomButton(int originX, int originY, int width, int height,
                           const QColor& backgroundColor, const QColor& textColor, int size,
                           const QString& text, const QPixmap& backgroundImage, QWidget* parent)
    : QPushButton(parent), m_background(backgroundColor), m_titleColor(textColor)
{
    setGeometry(originX, originY, width, height);
    QFont f = font();
    f.setPixelSize(size);
    setFont(f);
    // A null image leaves the button without an icon; otherwise the icon takes the image's own
    // size.
    if (!backgroundImage.isNull()) {
        setIcon(QIcon(backgroundImage));
        setIconSize(backgroundImage.size());
    }
    setText(text);
    // An empty title gives no accessible name, leaving it to the owner.
    if (!text.isEmpty())
        setAccessibleName(text);
    applyStyle();
}

void CustomButton::setBackgroundColor(const QColor& color)
{
    m_background = color;
    applyStyle();
}

void CustomButton::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    applyStyle();
}

void CustomButton::setCornerRadius(int radius)
{
    m_radius = radius;
    applyStyle();
}

void CustomButton::applyStyle()
{
    const auto css = [](const QColor& c) {
        // An invalid colour becomes "transparent"; opaque red becomes "rgba(255, 0, 0, 255)".
        return c.isValid() ? QStringLiteral("rgba(%1, %2, %3, %4)")
                                 .arg(c.red())
                                 .arg(c.green())
                                 .arg(c.blue())
                                 .arg(c.alpha())
                           : QStringLiteral("transparent");
    };
    // The colours hold in every state: a button that is not tappable keeps
    // the look its owner gave it.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                 " border-radius: %3px; }")
                      .arg(css(m_background), css(m_titleColor))
                      .arg(m_radius));
}
