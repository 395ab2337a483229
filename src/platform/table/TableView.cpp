#include "platform/table/TableView.h"

#include "platform/table/RefreshComponent.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/FlickGesture.h"

#include <QMouseEvent>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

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
}

TableView::~TableView()
{
    // Rows and refresh components go first, while this object is whole.
    if (m_header)
        m_header->m_table = nullptr;
    if (m_footer)
        m_footer->m_table = nullptr;
    delete m_content;
    m_content = nullptr;
}

QScroller* TableView::scroller() const
{
    auto* self = const_cast<TableView*>(this);
    return QScroller::hasScroller(self) ? QScroller::scroller(self) : nullptr;
}

// --- rows -----------------------------------------------------------------

namespace {

// Rows this far above and below the visible part get widgets too, so that a
// scroll step finds the rows it brings in already made.
int overscan(int viewportHeight)
{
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
    if (factory)
        m_factories.insert(identifier, std::move(factory));
    else
        m_factories.remove(identifier);
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    auto it = m_pool.find(identifier);
    if (it != m_pool.end()) {
        std::vector<QPointer<TableViewCell>>& kept = it.value();
        while (!kept.empty()) {
            QPointer<TableViewCell> cell = kept.back();
            kept.pop_back();
            if (cell)
                return cell;
        }
    }
    const auto factory = m_factories.value(identifier);
    if (!factory)
        return nullptr;
    TableViewCell* cell = factory();
    if (cell)
        cell->setReuseIdentifier(identifier);
    return cell;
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
    if (height < 0)
        height = m_rowHeight;
    return height;
}

void TableView::measureRows(Section& sec, int section, int from)
{
    sec.rowEnds.resize(size_t(from));
    const int rows = m_dataSource ? qMax(0, m_dataSource->numberOfRows(this, section)) : 0;
    sec.rowEnds.reserve(size_t(rows));
    int end = sec.rowsHeight();
    for (int r = from; r < rows; ++r) {
        end += askHeight(IndexPath{section, r});
        sec.rowEnds.push_back(end);
    }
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
        y += sec.footer.height;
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

void TableView::reloadData()
{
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
            if (cell && !cell->reuseIdentifier().isEmpty())
                recycle(cell);
            else
                old.insert(view);
        }
    }
    m_rowOf.clear();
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
    m_measuredWidth = width();

    layoutAll();
    clampOffset();

    QSet<QWidget*> kept;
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
}

void TableView::appendRows(int section, int count)
{
    if (count <= 0)
        return;
    if (!m_dataSource || section < 0 || section >= int(m_sections.size())
        || m_dataSource->numberOfSections(this) != int(m_sections.size())) {
        reloadData();
        return;
    }
    const int have = m_sections[size_t(section)].rowCount();
    if (m_dataSource->numberOfRows(this, section) != have + count) {
        reloadData();
        return;
    }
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
    int passes = 0;
    do {
        m_rowsDirty = false;
        const int margin = overscan(height());
        const int top = int(std::floor(m_offsetY)) - margin;
        const int bottom = int(std::ceil(m_offsetY)) + height() + margin;
        int live = 0;
        for (int s = 0; s < int(m_sections.size()) && !m_rowsDirty; ++s) {
            int first = 0;
            int end = 0;
            {
                const Section& sec = m_sections[size_t(s)];
                const int count = sec.rowCount();
                if (count > 0 && sec.rowsTop < bottom && sec.rowsTop + sec.rowsHeight() > top) {
                    const auto begin = sec.rowEnds.begin();
                    first = int(std::upper_bound(begin, sec.rowEnds.end(), top - sec.rowsTop) - begin);
                    end = qMin(count, int(std::lower_bound(begin, sec.rowEnds.end(), bottom - sec.rowsTop) - begin) + 1);
                    first = qMin(first, end);
                }
                for (int r = sec.liveFirst; r < sec.liveEnd; ++r) {
                    if (r < first || r >= end)
                        retireRow(s, r);
                }
            }
            m_sections[size_t(s)].liveFirst = first;
            m_sections[size_t(s)].liveEnd = end;
            for (int r = first; r < end && !m_rowsDirty; ++r)
                showRow(s, r);
            live += end - first;
        }
        m_peakLiveRows = qMax(m_peakLiveRows, live);
    } while (m_rowsDirty && ++passes < 8);
    m_updatingRows = false;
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
        view = m_dataSource->cellForRow(this, ip);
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
        if (!view)
            view = new QWidget;
        if (auto* cell = qobject_cast<TableViewCell*>(view)) {
            // Handed back without being dequeued.
            auto it = m_pool.find(cell->reuseIdentifier());
            if (it != m_pool.end())
                it.value().erase(std::remove(it.value().begin(), it.value().end(), cell), it.value().end());
        }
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
    if (!view) {
        sec.views.remove(r);
        return;
    }
    if (m_pressedRow == view)
        m_pressedRow = nullptr;
    auto* cell = qobject_cast<TableViewCell*>(view);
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
    cell->hide();
    cell->prepareForReuse();
    std::vector<QPointer<TableViewCell>>& kept = m_pool[cell->reuseIdentifier()];
    // A data source that never dequeues must not grow the pool without end.
    if (int(kept.size()) > m_peakLiveRows + 8) {
        m_adopted.remove(cell);
        cell->removeEventFilter(this);
        cell->deleteLater();
        return;
    }
    kept.push_back(cell);
}

void TableView::makePressable(QWidget* view)
{
    if (!m_didSelect)
        return;
    QPointer<TableView> table(this);
    QPointer<QWidget> row(view);
    auto press = [table, row] {
        if (!table || !row)
            return;
        if (const auto ip = table->indexPathForCell(row))
            table->tapRow(*ip);
    };
    if (Accessibility::isControl(view)) {
        if (!Accessibility::hasPressAction(view))
            Accessibility::setPressAction(view, press);
        return;
    }
    auto* cell = qobject_cast<TableViewCell*>(view);
    if (cell && cell->selectionStyle() != TableViewCell::SelectionStyle::None)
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
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return;
    selectRow(ip);
    if (m_didSelect) {
        auto callback = m_didSelect;
        callback(ip);
    }
}

void TableView::setTableHeaderView(QWidget* view)
{
    if (m_tableHeader.view && m_tableHeader.view != view)
        m_tableHeader.view->hide();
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

// --- selection ------------------------------------------------------------

void TableView::selectRow(const IndexPath& ip)
{
    if (m_selected && *m_selected != ip) {
        if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(*m_selected)))
            cell->setSelected(false, false);
    }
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
            m_pressedRow = view;
            m_dragSincePress = false;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || m_pressedRow != view)
            break;
        m_pressedRow = nullptr;
        if (m_dragSincePress || !view->rect().contains(me->position().toPoint()))
            break;
        if (auto ip = indexPathForCell(view))
            tapRow(*ip);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- scrolling ------------------------------------------------------------

int TableView::adjustedInsetTop() const
{
    return m_contentInset.top() + m_refreshInsetTop;
}

int TableView::adjustedInsetBottom() const
{
    int bottom = m_contentInset.bottom();
    if (m_footer && !m_footer->isHidden())
        bottom += m_footer->componentHeight();
    return bottom;
}

qreal TableView::minimumOffsetY() const
{
    return -adjustedInsetTop();
}

qreal TableView::maximumOffsetY() const
{
    return qMax(minimumOffsetY(), qreal(m_contentHeight + adjustedInsetBottom() - height()));
}

void TableView::setContentInset(const QMargins& inset)
{
    m_contentInset = inset;
    updatePositions();
    clampOffset();
}

void TableView::setRefreshInsetTop(int inset)
{
    if (m_refreshInsetTop == inset)
        return;
    m_refreshInsetTop = inset;
    updatePositions();
    clampOffset();
}

void TableView::refreshComponentsChanged()
{
    updatePositions();
    clampOffset();
}

void TableView::setContentOffset(const QPointF& offset, bool)
{
    if (!m_inScrollEvent)
        stopKinetic();
    applyOffset(offset.y());
}

void TableView::scrollToTop(bool animated)
{
    setContentOffset(QPointF(0, minimumOffsetY()), animated);
}

void TableView::applyOffset(qreal y)
{
    if (y == m_offsetY)
        return;
    m_offsetY = y;
    updatePositions();
    notifyOffsetChanged();
}

void TableView::notifyOffsetChanged()
{
    if (m_header)
        m_header->scrollViewContentOffsetDidChange();
    if (m_footer)
        m_footer->scrollViewContentOffsetDidChange();
    if (m_didScroll) {
        auto callback = m_didScroll;
        callback();
    }
}

void TableView::clampOffset()
{
    if (m_dragging)
        return;
    const qreal y = qBound(minimumOffsetY(), m_offsetY, maximumOffsetY());
    if (y != m_offsetY)
        setContentOffset(QPointF(0, y));
}

void TableView::updatePositions()
{
    if (!m_content)
        return;
    const int top = -int(std::lround(m_offsetY));
    m_content->setGeometry(0, top, width(), m_contentHeight);
    if (m_header)
        m_header->setGeometry(0, top - m_header->componentHeight(), width(), m_header->componentHeight());
    if (m_footer)
        m_footer->setGeometry(0, top + m_contentHeight, width(), m_footer->componentHeight());
    updateVisibleRows();
}

void TableView::contentHeightChanged()
{
    updatePositions();
    QScroller* s = scroller();
    if (s && s->state() != QScroller::Inactive)
        s->resendPrepareEvent();
}

void TableView::stopKinetic()
{
    QScroller* s = scroller();
    if (s && s->state() == QScroller::Scrolling)
        s->stop();
}

void TableView::beginDragging()
{
    m_dragging = true;
    m_dragSincePress = true;
}

void TableView::dragTo(qreal offsetY)
{
    applyOffset(offsetY);
}

void TableView::endDragging()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    notifyEndDragging();
    clampOffset();
}

void TableView::simulatePull(qreal distance)
{
    beginDragging();
    dragTo(minimumOffsetY() - distance);
    endDragging();
}

void TableView::notifyEndDragging()
{
    if (m_header)
        m_header->scrollViewDidEndDragging();
    if (m_footer)
        m_footer->scrollViewDidEndDragging();
}

void TableView::scrollerStateChanged(int state)
{
    if (state == QScroller::Dragging) {
        beginDragging();
        return;
    }
    if (!m_dragging)
        return;
    // The scroller bounces back by itself; the refresh components hear of the
    // release once its signal has returned, as they may stop it.
    m_dragging = false;
    QMetaObject::invokeMethod(this, [this] { notifyEndDragging(); }, Qt::QueuedConnection);
}

bool TableView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* se = static_cast<QScrollPrepareEvent*>(event);
        const qreal minY = minimumOffsetY();
        const qreal maxY = maximumOffsetY();
        se->setViewportSize(QSizeF(size()));
        se->setContentPosRange(QRectF(0, minY, 0, maxY - minY));
        se->setContentPos(QPointF(0, qBound(minY, m_offsetY, maxY)));
        se->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* se = static_cast<QScrollEvent*>(event);
        m_inScrollEvent = true;
        applyOffset(se->contentPos().y() + se->overshootDistance().y());
        m_inScrollEvent = false;
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void TableView::wheelEvent(QWheelEvent* event)
{
    const qreal dy = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                    : event->angleDelta().y() / 120.0 * 60.0;
    setContentOffset(QPointF(0, qBound(minimumOffsetY(), m_offsetY - dy, maximumOffsetY())));
    event->accept();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Heights may follow the width (wrapped texts): ask again, for the rows
    // the table holds. A data source that changed meanwhile is reloaded.
    if (width() != m_measuredWidth && m_dataSource) {
        m_measuredWidth = width();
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
    layoutAll();
    clampOffset();
}

// --- refresh components ---------------------------------------------------

void TableView::setRefreshHeader(RefreshHeader* header)
{
    if (m_header && m_header != header) {
        m_header->m_table = nullptr;
        m_header->hide();
        m_header->deleteLater();
        setRefreshInsetTop(0);
    }
    m_header = header;
    if (header) {
        header->setParent(this);
        header->attach(this);
        header->show();
    }
    updatePositions();
}

RefreshHeader* TableView::refreshHeader() const
{
    return static_cast<RefreshHeader*>(m_header.data());
}

void TableView::setRefreshFooter(RefreshAutoFooter* footer)
{
    if (m_footer && m_footer != footer) {
        m_footer->m_table = nullptr;
        m_footer->hide();
        m_footer->deleteLater();
    }
    m_footer = footer;
    if (footer) {
        footer->setParent(this);
        footer->attach(this);
        footer->show();
    }
    updatePositions();
    clampOffset();
}

RefreshAutoFooter* TableView::refreshFooter() const
{
    return static_cast<RefreshAutoFooter*>(m_footer.data());
}
