#pragma once
#include <QColor>
#include <QPixmap>
#include <QPushButton>

// A push button made in one call: frame, background, title colour, font
// size, title and an optional image. The tag lets an owner tell its
// buttons apart.
class CustomButton : public QPushButton {
    Q_OBJECT
public:
    CustomButton(int originX, int originY, int width, int height, const QColor& backgroundColor,
                 const QColor& textColor, int size, const QString& text,
                 const QPixmap& backgroundImage = QPixmap(), QWidget* parent = nullptr);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setTitleColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setCornerRadius(int radius);

private:
    void applyStyle();

    int m_tag = 0;
    QColor m_background;
    QColor m_titleColor;
    int m_radius = 0;
};
