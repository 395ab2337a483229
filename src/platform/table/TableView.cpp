/*
 * Shows sections of rows from a data source on a content widget that QScroller scrolls. A reload
 * measures every row into TableRowHeights and lays headers, rows and footers out as running y
 * positions. updateVisibleRows() then gives widgets only to rows within the viewport plus an
 * overscan band, retiring the others into the cell pool or hiding them. Each row widget is tracked
 * both by its section's views and by m_rowOf, and adopt() watches for its destruction. A reload
 * clears the selection, returns reusable rows to the pool under their old positions so that a
 * dequeue can give them back, and moves keyboard focus to the nearest surviving row.
 */
#include "platform/table/TableView.h"

#include "platform/table/RefreshComponent.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/FlickGesture.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QApplication>
#include <QScroller>
#include <QScrollerProperties>
#include <cmath>
#include <tuple>

TableView::TableView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("tableContent"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    FlickGesture::grab(this);
    QScroller* scroller = QScroller::scroller(this);
    QScrollerProperties props = scroller->scrollerProperties();
    // A list must be pullable even when it is shorter than the screen.
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.4);
    props.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.1);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this,
            [this](QScroller::State state) { scrollerStateChanged(int(state)); });
    // Focus moving into a row's widget scrolls it into view only while the keyboard is in use.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_content && m_content->isAncestorOf(now) && KeyboardNavigation::keyboardInUse())
            scrollToShow(now);
    });
}

TableView::~TableView()
{
    // Rows and refresh components go first, while this object is whole.
    if (m_header)
        m_header->m_table = nullptr;
    if (m_footer)
        m_footer->m_table = nullptr;
    // Deleting the content now destroys the rows while forget() can still run on a whole
    // TableView; the null then stops updateVisibleRows().
    delete m_content;
    m_content = nullptr;
}

QScroller* TableView::scroller() const
{
    auto* self = const_cast<TableView*>(this);
    // QScroller::scroller() would create a scroller, so it is asked only when one exists; the cast
    // serves its non-const argument.
    return QScroller::hasScroller(self) ? QScroller::scroller(self) : nullptr;
}

// --- rows -----------------------------------------------------------------

namespace {

// Rows this far above and below the visible part get widgets too, so that a
// scroll step finds the rows it brings in already made.
int overscan(int viewportHeight)
{
    // E.g. a viewport of 800 gives 400 on each side, and one of 150 gives 100.
    return qMax(100, viewportHeight / 2);
}

} // namespace

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return m_sections[size_t(section)].rowCount();
}

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> factory)
{
    m_pool.registerFactory(identifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    // The row's own widget of before a reload first.
    TableViewCell* preferred = m_preferred;
    // Cleared at once: only the first dequeue during a cellForRow() call may get the row's former
    // widget, and only while that widget still lies in the pool.
    m_preferred = nullptr;
    if (preferred && preferred->reuseIdentifier() == identifier && m_pool.take(preferred))
        return preferred;
    return m_pool.dequeue(identifier);
}

bool TableView::isLive(const IndexPath& ip) const
{
    if (ip.section < 0 || ip.section >= int(m_sections.size()))
        return false;
    const Section& sec = m_sections[size_t(ip.section)];
    return ip.row >= sec.liveFirst && ip.row < sec.liveEnd;
}

QWidget* TableView::cellForRow(const IndexPath& ip) const
{
    if (!isLive(ip))
        return nullptr;
    return m_sections[size_t(ip.section)].views.value(ip.row);
}

std::optional<IndexPath> TableView::indexPathForCell(const QWidget* cell) const
{
    const auto it = m_rowOf.constFind(cell);
    if (!cell || it == m_rowOf.constEnd())
        return std::nullopt;
    return it.value();
}

QRect TableView::rectForRow(const IndexPath& ip) const
{
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return QRect();
    const Section& sec = m_sections[size_t(ip.section)];
    return QRect(0, sec.rowTop(ip.row), width(), sec.rowHeight(ip.row));
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> rows;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[size_t(s)];
        for (int r = sec.liveFirst; r < sec.liveEnd; ++r)
            rows << IndexPath{s, r};
    }
    return rows;
}

QRect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRect();
    const Section& s = m_sections[section];
    // From the section header's top to its footer's bottom, in content coordinates.
    return QRect(0, s.header.y, width(), s.footer.y + s.footer.height - s.header.y);
}

void TableView::scrollToSection(int section)
{
    const QRect rect = rectForSection(section);
    if (rect.isNull())
        return;
    setContentOffset(QPointF(0, qBound(minimumOffsetY(), qreal(rect.y()), maximumOffsetY())));
}

void TableView::adopt(QWidget* view)
{
    // Reparented every time, but the event filter and the destroyed connection are added once per
    // widget.
    if (view->parentWidget() != m_content)
        view->setParent(m_content);
    if (!m_adopted.contains(view)) {
        m_adopted.insert(view);
        view->installEventFilter(this);
        connect(view, &QObject::destroyed, this, [this](QObject* object) { forget(object); });
    }
}

void TableView::forget(QObject* object)
{
    // Only the address is used: the widget is already half gone.
    auto* view = static_cast<QWidget*>(object);
    m_adopted.remove(view);
    m_rowOf.remove(view);
}

int TableView::askHeight(const IndexPath& ip)
{
    int height = m_dataSource ? m_dataSource->heightForRow(this, ip) : -1;
    // No data source, or a negative answer such as -1, gives the default row height.
    if (height < 0)
        height = m_rowHeight;
    return height;
}

void TableView::measureRows(Section& sec, int section, int from)
{
    // Rows above `from` keep their heights; only rows from `from` on are asked, and a negative
    // count counts as none.
    const int rows = m_dataSource ? qMax(0, m_dataSource->numberOfRows(this, section)) : 0;
    sec.heights.truncate(from, rows);
    for (int r = from; r < rows; ++r)
        sec.heights.append(askHeight(IndexPath{section, r}));
}

TableView::Item TableView::makeSupplementary(QWidget* view, int height)
{
    if (height < 0)
        height = view ? qMax(0, view->sizeHint().isValid() ? view->sizeHint().height() : view->height()) : 0;
    if (view) {
        adopt(view);
        view->show();
    }
    return Item{view, 0, height};
}

void TableView::place(QWidget* view, int y, int height)
{
    if (view)
        view->setGeometry(0, y, width(), height);
}

void TableView::layoutSectionsFrom(int first)
{
    // Sections before `first` keep their positions, so y resumes below the previous footer.
    first = qBound(0, first, int(m_sections.size()));
    int y = 0;
    if (first == 0) {
        m_tableHeader.y = 0;
        place(m_tableHeader.view, 0, m_tableHeader.height);
        y = m_tableHeader.height;
    } else {
        const Section& before = m_sections[size_t(first - 1)];
        y = before.footer.y + before.footer.height;
    }
    for (int s = first; s < int(m_sections.size()); ++s) {
        Section& sec = m_sections[size_t(s)];
        sec.header.y = y;
        place(sec.header.view, y, sec.header.height);
        y += sec.header.height;
        sec.rowsTop = y;
        y += sec.rowsHeight();
        sec.footer.y = y;
        place(sec.footer.view, y, sec.footer.height);
        // E.g. header 30, three rows of 44 and footer 10 from y 0: the rows start at 30, the
        // footer at 162 and the next section at 172.
        y += sec.footer.height;
        // Live rows are placed again because the rows' top may have moved.
        for (int r = sec.liveFirst; r < sec.liveEnd; ++r)
            place(sec.views.value(r), sec.rowTop(r), sec.rowHeight(r));
    }
    m_tableFooter.y = y;
    place(m_tableFooter.view, y, m_tableFooter.height);
    m_contentHeight = y + m_tableFooter.height;
}

void TableView::layoutAll()
{
    layoutSectionsFrom(0);
    contentHeightChanged();
}

namespace {
quint64 rowKey(int section, int row)
{
    // The unsigned casts keep a negative value from spilling into the other half; section 1, row 2
    // gives 0x0000000100000002.
    return (quint64(quint32(section)) << 32) | quint32(row);
}
} // namespace

void TableView::reloadRows()
{
    // Taken before the rows go, so that it can move to the nearest row afterwards.
    const std::optional<IndexPath> focused = takeRowFocus();
    if (m_selected) {
        if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(*m_selected)))
            cell->setSelected(false, false);
        m_selected.reset();
    }

    // Reusable rows go to the pool for the data source to take again; the
    // other widgets stay until it has had the chance to hand them back.
    QSet<QWidget*> old;
    for (Section& sec : m_sections) {
        if (sec.header.view)
            old.insert(sec.header.view);
        if (sec.footer.view)
            old.insert(sec.footer.view);
        for (auto it = sec.views.begin(); it != sec.views.end(); ++it) {
            QWidget* view = it.value();
            if (!view)
                continue;
            auto* cell = qobject_cast<TableViewCell*>(view);
            if (cell && !cell->reuseIdentifier().isEmpty()) {
                // Recorded by old position, so showRow() can offer the same widget for that
                // position again.
                if (const auto ip = indexPathForCell(cell))
                    m_before.insert(rowKey(ip->section, ip->row), cell);
                recycle(cell);
            } else {
                old.insert(view);
            }
        }
    }
    // Positions from before the reload no longer hold; rows shown again are entered anew by
    // showRow().
    m_rowOf.clear();
    // A pressed row that may be deleted below is forgotten.
    if (m_pressedRow && old.contains(m_pressedRow))
        m_pressedRow = nullptr;

    std::vector<Section> fresh;
    int total = 0;
    const int sections = m_dataSource ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    fresh.resize(size_t(sections));
    for (int s = 0; s < sections; ++s) {
        Section& sec = fresh[size_t(s)];
        QWidget* header = m_dataSource->viewForHeaderInSection(this, s);
        sec.header = makeSupplementary(header, m_dataSource->heightForHeaderInSection(this, s));
        measureRows(sec, s, 0);
        total += sec.rowCount();
        QWidget* footer = m_dataSource->viewForFooterInSection(this, s);
        sec.footer = makeSupplementary(footer, m_dataSource->heightForFooterInSection(this, s));
    }
    m_sections.swap(fresh);
    m_totalRows = total;
    // Recorded so that resizeEvent() measures again only when the width changes.
    m_measuredWidth = width();

    layoutAll();
    clampOffset();
    // Only rows shown before this point can be offered their former widgets.
    m_before.clear();

    QSet<QWidget*> kept;
    // Widgets that the data source handed back for the new sections survive the deletion below.
    for (const Section& sec : m_sections) {
        kept.insert(sec.header.view);
        kept.insert(sec.footer.view);
        for (const QPointer<QWidget>& view : sec.views)
            kept.insert(view);
    }
    for (QWidget* view : std::as_const(old)) {
        if (kept.contains(view))
            continue;
        // Deleted later: the reload may come from this row's own click.
        m_adopted.remove(view);
        view->removeEventFilter(this);
        view->hide();
        view->deleteLater();
    }
    if (focused) {
        // The focused row removed from the end: the one above takes it.
        if (const auto nearest = nearestRow(*focused)) {
            // A row without a widget is off screen: its top is scrolled to just under the top
            // inset before it is focused.
            if (!cellForRow(*nearest)) {
                const qreal top = rectForRow(*nearest).top() - m_contentInset.top();
                setContentOffset(QPointF(0, qBound(minimumOffsetY(), top, maximumOffsetY())));
            }
            focusRow(*nearest);
        } else if (hasFocus()) {
            clearFocus();
        }
    }
}

void TableView::appendRows(int section, int count)
{
    if (count <= 0)
        return;
    // Anything but a plain append to a known section falls back to a full reload.
    if (!m_dataSource || section < 0 || section >= int(m_sections.size())
        || m_dataSource->numberOfSections(this) != int(m_sections.size())) {
        reloadData();
        return;
    }
    const int have = m_sections[size_t(section)].rowCount();
    // E.g. with 20 rows and a count of 5, the data source must now report 25.
    if (m_dataSource->numberOfRows(this, section) != have + count) {
        reloadData();
        return;
    }
    // Only the new rows are measured; the sections above keep their layout.
    measureRows(m_sections[size_t(section)], section, have);
    m_totalRows += m_sections[size_t(section)].rowCount() - have;
    layoutSectionsFrom(section);
    contentHeightChanged();
}

void TableView::updateVisibleRows()
{
    if (!m_content)
        return;
    // A data source that scrolls or reloads from cellForRow() comes back here;
    // the outer pass starts over instead.
    if (m_updatingRows) {
        m_rowsDirty = true;
        return;
    }
    m_updatingRows = true;
    std::optional<IndexPath> lost;
    // At most 8 passes, so a data source that keeps changing the list cannot loop forever.
    int passes = 0;
    do {
        m_rowsDirty = false;
        const int margin = overscan(height());
        // E.g. offset 100.5 and height 800: the margin is 400 and the band runs from -300 to 1301.
        const int top = int(std::floor(m_offsetY)) - margin;
        const int bottom = int(std::ceil(m_offsetY)) + height() + margin;
        int live = 0;
        for (int s = 0; s < int(m_sections.size()) && !m_rowsDirty; ++s) {
            int first = 0;
            int end = 0;
            {
                const Section& sec = m_sections[size_t(s)];
                // The band in the section's own coordinates, as TableRowHeights measures.
                std::tie(first, end) = sec.heights.rowsMeeting(top - sec.rowsTop, bottom - sec.rowsTop);
                for (int r = sec.liveFirst; r < sec.liveEnd; ++r) {
                    if (r < first || r >= end) {
                        // Focus on a leaving row is taken, and the row marked, so that recycle()
                        // sets its widget aside.
                        if (const auto had = takeRowFocus(s, r)) {
                            lost = had;
                            m_focusLeaving = qobject_cast<TableViewCell*>(sec.views.value(r));
                        }
                        retireRow(s, r);
                    }
                }
            }
            // The live range is stored before rows are shown, so isLive() and cellForRow() match
            // the pass in progress.
            m_sections[size_t(s)].liveFirst = first;
            m_sections[size_t(s)].liveEnd = end;
            for (int r = first; r < end && !m_rowsDirty; ++r)
                showRow(s, r);
            live += end - first;
        }
        // The peak sets the pool's limit in recycle().
        m_peakLiveRows = qMax(m_peakLiveRows, live);
    } while (m_rowsDirty && ++passes < 8);
    m_updatingRows = false;
    if (TableViewCell* aside = m_aside) {
        m_aside = nullptr;
        // A set-aside row that the incoming rows did not reuse goes to the pool now.
        if (!m_rowOf.contains(aside))
            recycle(aside);
    }
    m_focusLeaving = nullptr;
    // Focus lost to scrolling moves on once all rows are in place, except while revealing.
    if (lost && !m_revealing)
        passFocusOn(*lost);
}

void TableView::showRow(int s, int r)
{
    const IndexPath ip{s, r};
    QWidget* view = m_sections[size_t(s)].views.value(r);
    if (!view) {
        // A data source part way through a change (before its reload) is
        // not asked for rows it no longer has.
        if (!m_dataSource || r >= m_dataSource->numberOfRows(this, s))
            return;
        // The widget this position had before a reload, for dequeueReusableCell() to prefer.
        m_preferred = m_before.value(rowKey(s, r));
        view = m_dataSource->cellForRow(this, ip);
        m_preferred = nullptr;
        // The data source reloaded or scrolled from inside cellForRow(), or the row no longer
        // exists.
        if (m_rowsDirty || s >= int(m_sections.size()) || r >= m_sections[size_t(s)].rowCount()) {
            // The list changed under the data source's feet; the next pass
            // asks again. A row made for nothing waits in the pool.
            if (auto* cell = qobject_cast<TableViewCell*>(view); cell && !cell->reuseIdentifier().isEmpty()) {
                adopt(cell);
                recycle(cell);
            }
            m_rowsDirty = true;
            return;
        }
        // A data source that gives nothing still gets an empty widget, so the row is not asked
        // again on each pass.
        if (!view)
            view = new QWidget;
        if (auto* cell = qobject_cast<TableViewCell*>(view))
            m_pool.remove(cell); // handed back without being dequeued
        if (const auto was = m_rowOf.constFind(view); was != m_rowOf.constEnd() && was.value() != ip)
            detachRow(m_sections[size_t(was.value().section)], was.value().row);
        adopt(view);
        m_sections[size_t(s)].views.insert(r, view);
        m_rowOf.insert(view, ip);
        makePressable(view);
    }
    const Section& sec = m_sections[size_t(s)];
    place(view, sec.rowTop(r), sec.rowHeight(r));
    if (auto* cell = qobject_cast<TableViewCell*>(view)) {
        // Each shown row's selection is brought in line with m_selected.
        const bool selected = m_selected && *m_selected == ip;
        if (cell->isSelected() != selected)
            cell->setSelected(selected, false);
    }
    if (view->isHidden())
        view->show();
}

void TableView::detachRow(Section& sec, int row)
{
    if (QWidget* view = sec.views.take(row))
        m_rowOf.remove(view);
}

void TableView::retireRow(int s, int r)
{
    Section& sec = m_sections[size_t(s)];
    QWidget* view = sec.views.value(r);
    // A widget destroyed elsewhere leaves a null QPointer; only the entry is dropped.
    if (!view) {
        sec.views.remove(r);
        return;
    }
    if (m_pressedRow == view)
        m_pressedRow = nullptr;
    auto* cell = qobject_cast<TableViewCell*>(view);
    // Reusable rows leave their position for the pool; others stay hidden in views, so showing the
    // row again only shows them.
    if (cell && !cell->reuseIdentifier().isEmpty()) {
        detachRow(sec, r);
        recycle(cell);
    } else {
        // Kept with its row, as the data source made it.
        view->hide();
    }
}

void TableView::recycle(TableViewCell* cell)
{
    // A data source that never dequeues must not grow the pool without end.
    // The row that held the focus is kept aside until the rows coming in
    // have theirs: a reader knows it as the focused object, and would take
    // it for the row the focus moves to.
    if (cell == m_focusLeaving && m_updatingRows) {
        cell->hide();
        m_aside = cell;
        return;
    }
    // The limit follows use: a peak of 12 live rows lets up to 21 be kept per identifier. The row
    // that lost focus is handed out last.
    if (m_pool.keep(cell, m_peakLiveRows + 8, cell == m_focusLeaving))
        return;
    // Refused: untracked and deleted later rather than at once.
    m_adopted.remove(cell);
    cell->removeEventFilter(this);
    cell->deleteLater();
}

void TableView::setTableHeaderView(QWidget* view)
{
    // A replaced header is hidden, not deleted.
    if (m_tableHeader.view && m_tableHeader.view != view)
        m_tableHeader.view->hide();
    // The header's height is its current height, not a size hint.
    m_tableHeader = Item{view, 0, view ? view->height() : 0};
    if (view) {
        adopt(view);
        view->show();
    }
    layoutAll();
    clampOffset();
}

void TableView::setTableFooterView(QWidget* view)
{
    if (m_tableFooter.view && m_tableFooter.view != view)
        m_tableFooter.view->hide();
    m_tableFooter = Item{view, 0, view ? view->height() : 0};
    if (view) {
        adopt(view);
        view->show();
    }
    layoutAll();
    clampOffset();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Heights may follow the width (wrapped texts): ask again, for the rows
    // the table holds. A data source that changed meanwhile is reloaded.
    if (width() != m_measuredWidth && m_dataSource) {
        m_measuredWidth = width();
        // The same section and row counts mean heights can be asked again in place.
        bool same = m_dataSource->numberOfSections(this) == int(m_sections.size());
        for (int s = 0; same && s < int(m_sections.size()); ++s)
            same = m_dataSource->numberOfRows(this, s) == m_sections[size_t(s)].rowCount();
        if (!same) {
            reloadData();
            return;
        }
        for (int s = 0; s < int(m_sections.size()); ++s)
            measureRows(m_sections[size_t(s)], s, 0);
    }
    // Even without a width change, the layout is redone and the offset clamped to the new size.
    layoutAll();
    clampOffset();
}
