// Selecting rows of TableView: taps, presses from screen readers and the
// selected row's look.
#include "platform/table/TableView.h"

#include "platform/table/TableViewCell.h"
#include "platform/ui/Accessibility.h"

#include <QMouseEvent>

// Turns row taps and screen-reader presses into selection. eventFilter watches the rows the table
// has adopted: a left press and release on the same row, with no drag since the press, calls
// tapRow. tapRow selects the row and then calls the m_didSelect callback. makePressable gives each
// row a reader press action that leads to the same tapRow, and setDidSelectRow applies it again to
// the visible rows when the callback changes. m_selected holds at most one selected row.
void TableView::makePressable(QWidget* view)
{
    auto* cell = qobject_cast<TableViewCell*>(view);
    // A row gets a press action only when a select callback exists and the row is either a cell
    // whose selection style is not None or a widget already marked as a control that is not an
    // item.
    const bool selectable = m_didSelect && cell && cell->selectionStyle() != TableViewCell::SelectionStyle::None;
    const bool control = Accessibility::isControl(view) && !Accessibility::isItem(view);
    if (!m_didSelect || (!selectable && !control)) {
        // A named row with nothing to press is still reached by the keyboard
        // and read as one element.
        if (!control && !view->accessibleName().isEmpty())
            Accessibility::makeItem(view);
        return;
    }
    // A control that already has its own press action keeps it.
    if (control && Accessibility::hasPressAction(view))
        return;
    // Held weakly because a reader may press later, after the table or the row is gone. The index
    // path is looked up at press time, since rows are reused.
    QPointer<TableView> table(this);
    QPointer<QWidget> row(view);
    auto press = [table, row] {
        if (!table || !row)
            return;
        if (const auto ip = table->indexPathForCell(row))
            table->tapRow(*ip);
    };
    // An existing control gets only the press action and keeps its kind; any other row is passed
    // to makeButton with an empty name.
    if (control)
        Accessibility::setPressAction(view, press);
    else
        Accessibility::makeButton(view, QString(), press);
}

void TableView::setDidSelectRow(std::function<void(const IndexPath&)> callback)
{
    m_didSelect = std::move(callback);
    for (const IndexPath& ip : indexPathsForVisibleRows()) {
        if (QWidget* view = cellForRow(ip))
            makePressable(view);
    }
}

void TableView::tapRow(const IndexPath& ip)
{
    // An out-of-range index path does nothing, so a press on a row whose data has gone selects
    // nothing.
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return;
    selectRow(ip);
    if (m_didSelect) {
        auto callback = m_didSelect;
        callback(ip);
    }
}

void TableView::selectRow(const IndexPath& ip)
{
    // The old selection's cell loses its look without animation. A row with no cell widget is
    // skipped.
    if (m_selected && *m_selected != ip) {
        if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(*m_selected)))
            cell->setSelected(false, false);
    }
    // An out-of-range index path clears the selection after the old cell has been unmarked.
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) {
        m_selected.reset();
        return;
    }
    m_selected = ip;
    if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(ip)))
        cell->setSelected(true, false);
}

void TableView::deselectRow(const IndexPath& ip, bool animated)
{
    // The shown cell is unmarked even when it is not the recorded selection; the record is cleared
    // only when the index paths match.
    if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(ip)))
        cell->setSelected(false, animated);
    if (m_selected && *m_selected == ip)
        m_selected.reset();
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* view = qobject_cast<QWidget*>(watched);
    if (!view || !m_adopted.contains(view))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The table header and footer views take the height their screen gives them.
        if (view == m_tableHeader.view && view->height() != m_tableHeader.height) {
            m_tableHeader.height = view->height();
            layoutAll();
        } else if (view == m_tableFooter.view && view->height() != m_tableFooter.height) {
            m_tableFooter.height = view->height();
            layoutAll();
        }
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            // A left press records the row and clears the drag flag; beginDragging sets the flag
            // if the press turns into a drag.
            m_pressedRow = view;
            m_dragSincePress = false;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A release on a row other than the pressed one is not a tap.
        if (me->button() != Qt::LeftButton || m_pressedRow != view)
            break;
        m_pressedRow = nullptr;
        // The position is in the row's own coordinates, so a release 5 pixels below the row's
        // bottom, or after any drag, selects nothing.
        if (m_dragSincePress || !view->rect().contains(me->position().toPoint()))
            break;
        if (auto ip = indexPathForCell(view))
            tapRow(*ip);
        break;
    }
    default:
        break;
    }
    // Events are passed on and never consumed, so the row still gets its own presses and releases.
    return QWidget::eventFilter(watched, event);
}
