#pragma once
#include <QFont>
#include <QWidget>
#include <functional>

// A one-column wheel of rows, the centre row being the selected one. The
// user drags or scrolls it, or turns it by key when it has the focus: Up and
// Down one row, Page Up and Page Down the rows shown, Home and End the
// ends. When it comes to rest on a row the selection callback runs (also
// when it rests on the row it started from). Selecting a row from code does
// not call back.
//
// Readers meet it as a spin button named by its accessible name, whose
// value and text are the selected row's title ("1992年"); they are told of
// every new row, so a reader on the wheel says each one as it comes.
class PickerView : public QWidget {
    Q_OBJECT
public:
    explicit PickerView(QWidget* parent = nullptr);

    void setRowCount(int count);
    int rowCount() const { return m_rowCount; }
    void setTitleForRow(std::function<QString(int row)> title);
    QString titleForRow(int row) const;
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setRowFont(const QFont& font);
    // Re-reads the rows; the selection is kept within the new count.
    void reloadAllComponents();

    // -1 when there are no rows.
    int selectedRow() const { return m_rowCount > 0 ? m_selected : -1; }
    void selectRow(int row, bool animated);

    // Called with the row the wheel came to rest on.
    void setDidSelectRow(std::function<void(int row)> didSelect) { m_didSelect = std::move(didSelect); }

    // Turns the wheel to the row and lets it come to rest there, as a
    // finger would.
    void spinToRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowAt(double y) const;
    // The rows one page turns: as many as the wheel shows.
    int rowsPerPage() const;
    void tellReaders();

    int m_rowCount = 0;
    std::function<QString(int)> m_title;
    std::function<void(int)> m_didSelect;
    int m_rowHeight = 40;
    QFont m_font;
    int m_selected = 0;
    double m_offset = 0; // the row under the centre line, fractional while dragged
    bool m_dragging = false;
    bool m_moved = false;
    double m_pressY = 0;
    double m_pressOffset = 0;
    int m_wheelRemainder = 0;
};
