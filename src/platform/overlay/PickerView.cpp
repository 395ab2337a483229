/*
 * Draws a vertical list of rows as a wheel centred on a fractional position m_offset, with the
 * selected row in a band in the middle. Drag, tap, wheel, keys and a screen reader's value change
 * all go through spinToRow, which selects the row and then calls m_didSelect. selectRow and
 * reloadAllComponents only move the selection and tell readers of a change. An accessibility
 * factory, installed once, presents the picker as a spin box whose value is the selected row and
 * whose text is its title.
 */
#include "platform/overlay/PickerView.h"

#include "platform/ui/ReadOnlyText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {

// A spin button whose value is the selected row: its number for the value
// interface, its title as the text a reader speaks. Read only by text; the
// value can be set, as a reader's user turns it.
class PickerInterface : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyText {
public:
    // Presents the picker to readers as a spin box.
    explicit PickerInterface(PickerView* picker) : QAccessibleWidget(picker, QAccessible::SpinBox) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return current();
        return QAccessibleWidget::text(type);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Never below 0, even with no rows.
    QVariant currentValue() const override { return std::max(0, picker()->selectedRow()); }
    void setCurrentValue(const QVariant& value) override
    {
        // Goes through spinToRow, so a reader's change calls back like a user's drag; it is
        // ignored when the picker is empty or disabled.
        if (picker()->rowCount() > 0 && picker()->isEnabled())
            picker()->spinToRow(value.toInt());
    }
    // An empty picker reports 0 to 0.
    QVariant maximumValue() const override { return std::max(0, picker()->rowCount() - 1); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    QString spokenText() const override { return current(); }

private:
    PickerView* picker() const { return static_cast<PickerView*>(widget()); }
    QString current() const { return picker()->titleForRow(picker()->selectedRow()); }
};

QAccessibleInterface* pickerFactory(const QString& className, QObject* object)
{
    // Matched by class name, and only widgets get the interface.
    if (className == QLatin1String("PickerView") && object && object->isWidgetType())
        return new PickerInterface(static_cast<PickerView*>(object));
    return nullptr;
}

} // namespace

PickerView::PickerView(QWidget* parent) : QWidget(parent)
{
    // The static initialiser runs once, so the factory is installed on the first construction
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(&pickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    m_font = font();
    m_font.setPixelSize(16);
    setAccessibleName(QStringLiteral("选择器"));
    setFocusPolicy(Qt::WheelFocus);
}

void PickerView::setRowCount(int count)
{
    m_rowCount = std::max(0, count);
    reloadAllComponents();
}

void PickerView::setTitleForRow(std::function<QString(int)> title)
{
    m_title = std::move(title);
    update();
}

QString PickerView::titleForRow(int row) const
{
    // Out-of-range rows, or no title function, give an empty string.
    if (row < 0 || row >= m_rowCount || !m_title)
        return QString();
    return m_title(row);
}

void PickerView::setRowHeight(int height)
{
    // At least 1, because rowAt, mouseMoveEvent and rowsPerPage divide by it.
    m_rowHeight = std::max(1, height);
    update();
}

void PickerView::setRowFont(const QFont& font)
{
    m_font = font;
    update();
}

void PickerView::reloadAllComponents()
{
    const int before = m_selected;
    // Keeps the selection in range after the row count changes; with no rows it becomes 0. The
    // offset then snaps to it.
    m_selected = m_rowCount > 0 ? std::clamp(m_selected, 0, m_rowCount - 1) : 0;
    m_offset = m_selected;
    update();
    if (m_selected != before)
        tellReaders();
}

void PickerView::selectRow(int row, bool animated)
{
    Q_UNUSED(animated);
    if (m_rowCount <= 0)
        return;
    const int before = m_selected;
    // For example, with 10 rows, a request for row 15 selects 9.
    m_selected = std::clamp(row, 0, m_rowCount - 1);
    m_offset = m_selected;
    update();
    if (m_selected != before)
        tellReaders();
}

void PickerView::tellReaders()
{
    // Nothing is sent when no assistive tool is active.
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, m_selected);
    QAccessible::updateAccessibility(&event);
}

void PickerView::spinToRow(int row)
{
    if (m_rowCount <= 0)
        return;
    selectRow(row, true);
    // Only this path calls the callback, and only after the selection is set.
    if (m_didSelect)
        m_didSelect(m_selected);
}

int PickerView::rowAt(double y) const
{
    const double centre = height() / 2.0;
    // Example: height 200, row height 40 and offset 3 give row 4 at y 150 (3 + 1.25 + 0.5 floored)
    // and row 3 at the centre.
    return int(std::floor(m_offset + (y - centre) / m_rowHeight + 0.5));
}

void PickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    const double centre = height() / 2.0;
    for (int row = 0; row < m_rowCount; ++row) {
        // Row top relative to the centre: the row at m_offset straddles the centre line.
        const double top = centre + (row - m_offset) * m_rowHeight - m_rowHeight / 2.0;
        if (top > height() || top + m_rowHeight < 0)
            continue;
        const double distance = std::abs(row - m_offset);
        QColor color = distance < 0.5 ? QColor(Qt::black) : QColor(150, 150, 150);
        // Rows fade by 0.2 per row of distance, down to 0.25: two rows away gives 0.6, and four or
        // more give 0.25.
        color.setAlphaF(std::max(0.25, 1.0 - distance * 0.2));
        painter.setPen(color);
        painter.drawText(QRectF(0, top, width(), m_rowHeight), Qt::AlignCenter, titleForRow(row));
    }
    // The two lines mark the band of the selected row.
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(QPointF(0, centre - m_rowHeight / 2.0), QPointF(width(), centre - m_rowHeight / 2.0));
    painter.drawLine(QPointF(0, centre + m_rowHeight / 2.0), QPointF(width(), centre + m_rowHeight / 2.0));
}

void PickerView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_dragging = true;
    m_moved = false;
    m_pressY = event->position().y();
    m_pressOffset = m_offset;
}

void PickerView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging || m_rowCount <= 0)
        return;
    const double dy = event->position().y() - m_pressY;
    // Moves of 4 pixels or less still count as a tap on release.
    if (std::abs(dy) > 4)
        m_moved = true;
    // The offset follows the finger, down to 0.4 row beyond each end. Dragging up 80 pixels at row
    // height 40 from offset 3 reaches 5.
    m_offset = std::clamp(m_pressOffset - dy / m_rowHeight, -0.4, m_rowCount - 1 + 0.4);
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_rowCount <= 0)
        return;
    if (m_moved) {
        // The wheel settles on the nearest row; selectRow clamps anything rounded past the ends.
        spinToRow(int(std::lround(m_offset)));
        return;
    }
    // A tap on a row off the centre turns the wheel to it.
    const int row = rowAt(event->position().y());
    if (row >= 0 && row < m_rowCount && row != m_selected)
        spinToRow(row);
}

void PickerView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_rowCount <= 0)
        return;
    // Wheel deltas add up until a full 120-unit notch, so small trackpad deltas are not lost.
    // Three deltas of 50 give one step with 30 kept. Scrolling up selects an earlier row.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    if (steps == 0)
        return;
    m_wheelRemainder -= steps * 120;
    const int row = std::clamp(m_selected - steps, 0, m_rowCount - 1);
    if (row != m_selected)
        spinToRow(row);
}

int PickerView::rowsPerPage() const
{
    // How many whole rows fit in the view, and never less than 1.
    return std::max(1, height() / m_rowHeight);
}

void PickerView::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers other than the keypad one, and any key on an empty picker, go to the
    // base class.
    if (m_rowCount <= 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    int row = m_selected;
    switch (event->key()) {
    case Qt::Key_Up:
        row -= 1;
        break;
    case Qt::Key_Down:
        row += 1;
        break;
    case Qt::Key_PageUp:
        row -= rowsPerPage();
        break;
    case Qt::Key_PageDown:
        row += rowsPerPage();
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = m_rowCount - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    row = std::clamp(row, 0, m_rowCount - 1);
    // At an end the wheel stays; nothing new to say.
    if (row != m_selected)
        spinToRow(row);
}
