#pragma once
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

// The platform's segmented control: a row of equal segments in a tinted
// frame, one of them selected (filled with the tint). A tap on another
// segment selects it and reports the change; setting the selection from
// code reports nothing.
class SegmentedSwitch : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedSwitch(const QStringList& titles, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_buttons.size()); }
    QString titleForSegment(int index) const;
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);

    // Called with the new index after a tap changed the selection.
    void setValueChanged(std::function<void(int index)> callback) { m_valueChanged = std::move(callback); }

    QPushButton* segmentButton(int index) const { return m_buttons.value(index); }
    // As a tap on the segment.
    void tapSegment(int index);

private:
    void restyle();

    QList<QPushButton*> m_buttons;
    int m_selected = -1;
    QColor m_tint = QColor(0, 122, 255);
    std::function<void(int)> m_valueChanged;
};
