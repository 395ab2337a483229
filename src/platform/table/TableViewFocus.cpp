// The keyboard and reader side of TableView: keeping the focused row on
// screen, passing the focus on when rows are reused, the page keys, and a
// reload that a reader hears only for what changed.
#include "platform/table/TableView.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QAccessible>
#include <QApplication>

void TableView::scrollToShow(QWidget* widget)
{
    if (!m_content || !widget || !m_content->isAncestorOf(widget) || m_dragging)
        return;
    const QRect r(widget->mapTo(m_content, QPoint(0, 0)), widget->size());
    const qreal visibleTop = m_offsetY + m_contentInset.top();
    const qreal visibleBottom = m_offsetY + height() - m_contentInset.bottom();
    qreal y = m_offsetY;
    if (r.top() < visibleTop || r.height() > visibleBottom - visibleTop)
        y = r.top() - m_contentInset.top();
    else if (r.top() + r.height() > visibleBottom)
        y = r.top() + r.height() - height() + m_contentInset.bottom();
    y = qBound(minimumOffsetY(), y, maximumOffsetY());
    if (y != m_offsetY)
        setContentOffset(QPointF(0, y));
}

void TableView::reloadData()
{
    // What a reader was told has the focus, and its name then.
    QPointer<QWidget> heard = QApplication::focusWidget();
    if (heard && !(m_content && m_content->isAncestorOf(heard)))
        heard = nullptr;
    const QString heardName = heard ? heard->accessibleName() : QString();
    QPointer<QWidget> heardRow = heard.data();
    while (heardRow && heardRow->parentWidget() != m_content)
        heardRow = heardRow->parentWidget();
    {
        // The focus parked on the list and back, the focused row reset and
        // filled again: none of it is news to a reader.
        Accessibility::UnheardEvents unheard([this, heardRow](const QAccessibleEvent& event) {
            auto* w = qobject_cast<QWidget*>(event.object());
            const bool inRow = w && heardRow && (w == heardRow || heardRow->isAncestorOf(w));
            switch (event.type()) {
            case QAccessible::Focus:
                return inRow || (heardRow && event.object() == this);
            case QAccessible::NameChanged:
            case QAccessible::DescriptionChanged:
                return inRow;
            default:
                return false;
            }
        });
        reloadRows();
    }
    // What did change for the reader, told once.
    QWidget* now = QApplication::focusWidget();
    if (!heard || !now || !QAccessible::isActive())
        return;
    const bool unheardNow = now == this || (heardRow && (now == heardRow || heardRow->isAncestorOf(now)));
    if (!unheardNow)
        return;
    if (now == heard && now->accessibleName() == heardName)
        return;
    // The focused row says something new: a reader takes a focus event for
    // the object it holds as nothing new, and hears no renaming from Qt's
    // bridge, so the row is told as a new object taking the focus.
    if (now == heard)
        Accessibility::renew(now);
    QAccessibleEvent focus(now, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

bool TableView::revealMore(bool forward)
{
    const int visible = height() - m_contentInset.top() - m_contentInset.bottom();
    const qreal step = qMax(40, visible * 3 / 4);
    const qreal y = qBound(minimumOffsetY(), m_offsetY + (forward ? step : -step), maximumOffsetY());
    if (y == m_offsetY)
        return false;
    m_revealing = true;
    setContentOffset(QPointF(0, y));
    m_revealing = false;
    return true;
}

std::optional<IndexPath> TableView::takeRowFocus(int section, int row)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_content || !m_content->isAncestorOf(focus))
        return std::nullopt;
    QWidget* rowView = focus;
    while (rowView->parentWidget() != m_content)
        rowView = rowView->parentWidget();
    const auto ip = indexPathForCell(rowView);
    if (!ip || (section >= 0 && (ip->section != section || ip->row != row)))
        return std::nullopt;
    // Moved before the row is hidden: hiding would hand the focus to
    // whatever follows in the window. A reload parks it on the list, so
    // that a screen reader hears the row again, new state included, when
    // it comes back (even as the same widget).
    if (section < 0)
        setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
    return ip;
}

std::optional<IndexPath> TableView::nearestRow(const IndexPath& indexPath) const
{
    const int sections = numberOfSections();
    for (int s = qMin(indexPath.section, sections - 1); s >= 0; --s) {
        const int rows = numberOfRows(s);
        if (rows > 0)
            return IndexPath{s, s == indexPath.section ? qMin(indexPath.row, rows - 1) : rows - 1};
    }
    // Nothing before it: the first row after.
    for (int s = qMax(0, indexPath.section + 1); s < sections; ++s) {
        if (numberOfRows(s) > 0)
            return IndexPath{s, 0};
    }
    return std::nullopt;
}

void TableView::focusRow(const IndexPath& indexPath)
{
    QWidget* view = cellForRow(indexPath);
    if (!view || !KeyboardNavigation::keyboardInUse()) {
        if (hasFocus())
            clearFocus();
        return;
    }
    if (KeyboardNavigation::isFocusable(view))
        KeyboardNavigation::giveFocus(view);
    else
        KeyboardNavigation::focusFirstIn(view);
    if (hasFocus())
        clearFocus();
}

void TableView::passFocusOn(const IndexPath& lost)
{
    if (!KeyboardNavigation::keyboardInUse() || (QApplication::focusWidget() && !hasFocus()))
        return;
    // The row on screen nearest the one that left.
    const qreal visibleTop = m_offsetY + m_contentInset.top();
    const qreal visibleBottom = m_offsetY + height() - m_contentInset.bottom();
    QList<IndexPath> onScreen;
    for (const IndexPath& ip : indexPathsForVisibleRows()) {
        const QRect r = rectForRow(ip);
        QWidget* view = cellForRow(ip);
        if (view && r.top() >= visibleTop && r.top() + r.height() <= visibleBottom
            && (KeyboardNavigation::isFocusable(view) || !KeyboardNavigation::focusChain(view).isEmpty()))
            onScreen << ip;
    }
    if (onScreen.isEmpty())
        return;
    const bool above = lost.section < onScreen.first().section
        || (lost.section == onScreen.first().section && lost.row < onScreen.first().row);
    focusRow(above ? onScreen.first() : onScreen.last());
}

std::optional<IndexPath> TableView::adjacentRow(const IndexPath& ip, bool forward) const
{
    const int sections = numberOfSections();
    if (forward && ip.row + 1 < numberOfRows(ip.section))
        return IndexPath{ip.section, ip.row + 1};
    if (!forward && ip.row > 0 && ip.row - 1 < numberOfRows(ip.section))
        return IndexPath{ip.section, ip.row - 1};
    for (int s = ip.section + (forward ? 1 : -1); s >= 0 && s < sections; s += forward ? 1 : -1) {
        const int rows = numberOfRows(s);
        if (rows > 0)
            return IndexPath{s, forward ? 0 : rows - 1};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::rowAtY(int y) const
{
    std::optional<IndexPath> last;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = m_sections[size_t(s)];
        if (sec.rowCount() == 0)
            continue;
        if (y < sec.rowsTop)
            return last ? last : IndexPath{s, 0};
        const auto [first, end] = sec.heights.rowsMeeting(y - sec.rowsTop, y - sec.rowsTop + 1);
        if (first < end)
            return IndexPath{s, first};
        last = IndexPath{s, sec.rowCount() - 1};
    }
    return last;
}

bool TableView::stepRowFocus(RowStep step)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_content || !m_content->isAncestorOf(focus))
        return false;
    QWidget* rowView = focus;
    while (rowView->parentWidget() != m_content)
        rowView = rowView->parentWidget();
    const std::optional<IndexPath> from = indexPathForCell(rowView);
    if (!from)
        return false;
    const bool forward = step == RowStep::PageDown || step == RowStep::Last;
    const int visible = qMax(1, height() - m_contentInset.top() - m_contentInset.bottom());
    std::optional<IndexPath> target;
    switch (step) {
    case RowStep::PageDown:
    case RowStep::PageUp: {
        const QRect r = rectForRow(*from);
        target = rowAtY(forward ? r.top() + visible : r.top() - visible);
        // A row taller than the screen: the next one.
        if (target == from)
            target = adjacentRow(*from, forward);
        break;
    }
    case RowStep::First:
        target = nearestRow(IndexPath{0, 0});
        break;
    case RowStep::Last:
        target = nearestRow(IndexPath{numberOfSections() - 1, numberOfRows(numberOfSections() - 1) - 1});
        break;
    }
    // Rows with nothing to focus are passed over, towards the move's end and
    // then back towards where it started.
    for (const bool onward : {step == RowStep::First ? true : step == RowStep::Last ? false : forward,
                              step == RowStep::First ? false : step == RowStep::Last ? true : !forward}) {
        for (std::optional<IndexPath> ip = target; ip && *ip != *from; ip = adjacentRow(*ip, onward)) {
            const QRect r = rectForRow(*ip);
            // Forward, the row comes in at the bottom as the list moves a
            // page on; back, at the top.
            const qreal y = forward ? r.bottom() + 1 - height() + m_contentInset.bottom() : r.top() - m_contentInset.top();
            m_revealing = true;
            setContentOffset(QPointF(0, qBound(minimumOffsetY(), y, maximumOffsetY())));
            m_revealing = false;
            QWidget* view = cellForRow(*ip);
            if (view && (KeyboardNavigation::isFocusable(view) || !KeyboardNavigation::focusChain(view).isEmpty())) {
                focusRow(*ip);
                if (forward && !adjacentRow(*ip, true))
                    revealEnd();
                return true;
            }
        }
    }
    // Nowhere to go: the focused row stays on screen; at the end, the list's
    // end shows, which asks a load-more footer for the next page.
    if (forward && !adjacentRow(*from, true))
        revealEnd();
    if (QWidget* view = cellForRow(*from)) {
        scrollToShow(view);
        if (!QApplication::focusWidget())
            focusRow(*from);
    }
    return false;
}

void TableView::revealEnd()
{
    m_revealing = true;
    setContentOffset(QPointF(0, maximumOffsetY()));
    m_revealing = false;
}
