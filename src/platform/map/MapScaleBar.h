#pragma once
#include <QString>
#include <QWidget>

// The map's scale bar: a bar of a round ground distance (1, 2 or 5 times a
// power of ten metres) no longer than kMaxLength pixels, with its text
// ("500米", "2公里") above it. A figure, so its text is its accessible name;
// taps go through it to the map.
class MapScaleBar : public QWidget {
public:
    static constexpr int kMaxLength = 100;

    explicit MapScaleBar(QWidget* parent);

    // Shows the scale for a map where one pixel covers `metersPerPixel`.
    void setMetersPerPixel(double metersPerPixel);

    QString text() const { return m_text; }
    int length() const { return m_length; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_length = 0;
};
