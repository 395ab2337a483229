#pragma once
#include <QColor>
#include <QLabel>

// A label made in one call: frame, text colour, font size and text, on a
// clear background. The tag lets an owner find it again.
class CustomLabel : public QLabel {
    Q_OBJECT
public:
    CustomLabel(int originX, int originY, int width, int height, const QColor& color, int size,
                const QString& text, QWidget* parent = nullptr);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }

private:
    int m_tag = 0;
    QColor m_color;
};
