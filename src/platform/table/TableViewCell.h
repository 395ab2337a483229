#pragma once
#include <QColor>
#include <QWidget>

// Base for list rows: a filled background that turns grey while selected.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background = Qt::white;
};
