#include "platform/table/TableView.h"

#include "platform/table/RefreshComponent.h"
#include "platform/table/TableViewCell.h"

#include <QMouseEvent>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QWheelEvent>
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

    QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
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

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[section].rows.size());
}

TableViewCell* TableView::dequeueReusableCell(const QString&)
{
    return nullptr;
}

QWidget* TableView::cellForRow(const IndexPath& ip) const
{
    if (ip.section < 0 || ip.section >= int(m_sections.size()))
        return nullptr;
    const auto& rows = m_sections[ip.section].rows;
    if (ip.row < 0 || ip.row >= int(rows.size()))
        return nullptr;
    return rows[ip.row].view;
}

std::optional<IndexPath> TableView::indexPathForCell(const QWidget* cell) const
{
    if (!cell)
        return std::nullopt;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto& rows = m_sections[s].rows;
        for (int r = 0; r < int(rows.size()); ++r) {
            if (rows[r].view == cell)
                return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

QRect TableView::rectForRow(const IndexPath& ip) const
{
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return QRect();
    const Item& item = m_sections[ip.section].rows[ip.row];
    return QRect(0, item.y, width(), item.height);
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
    }
    view->show();
}

TableView::Item TableView::makeRow(const IndexPath& ip)
{
    QWidget* view = m_dataSource->cellForRow(this, ip);
    if (!view)
        view = new QWidget;
    int height = m_dataSource->heightForRow(this, ip);
    if (height < 0)
        height = m_rowHeight;
    adopt(view);
    return Item{view, 0, height};
}

TableView::Item TableView::makeSupplementary(QWidget* view, int height)
{
    if (height < 0)
        height = view ? qMax(0, view->sizeHint().isValid() ? view->sizeHint().height() : view->height()) : 0;
    if (view)
        adopt(view);
    return Item{view, 0, height};
}

void TableView::place(Item& item, int y)
{
    item.y = y;
    if (item.view)
        item.view->setGeometry(0, y, width(), item.height);
}

void TableView::forEachItem(const std::function<void(Item&)>& fn)
{
    fn(m_tableHeader);
    for (Section& s : m_sections) {
        fn(s.header);
        for (Item& r : s.rows)
            fn(r);
        fn(s.footer);
    }
    fn(m_tableFooter);
}

void TableView::layoutAll()
{
    int y = 0;
    forEachItem([&](Item& item) {
        place(item, y);
        y += item.height;
    });
    m_contentHeight = y;
    contentHeightChanged();
}

void TableView::reloadData()
{
    QSet<QWidget*> old;
    for (Section& s : m_sections) {
        if (s.header.view)
            old.insert(s.header.view);
        for (Item& r : s.rows) {
            if (r.view)
                old.insert(r.view);
        }
        if (s.footer.view)
            old.insert(s.footer.view);
    }
    if (m_selected) {
        if (auto* cell = qobject_cast<TableViewCell*>(cellForRow(*m_selected)))
            cell->setSelected(false, false);
        m_selected.reset();
    }

    std::vector<Section> fresh;
    int total = 0;
    const int sections = m_dataSource ? m_dataSource->numberOfSections(this) : 0;
    fresh.reserve(qMax(0, sections));
    for (int s = 0; s < sections; ++s) {
        Section sec;
        QWidget* header = m_dataSource->viewForHeaderInSection(this, s);
        sec.header = makeSupplementary(header, m_dataSource->heightForHeaderInSection(this, s));
        const int rows = qMax(0, m_dataSource->numberOfRows(this, s));
        sec.rows.reserve(rows);
        for (int r = 0; r < rows; ++r)
            sec.rows.push_back(makeRow(IndexPath{s, r}));
        total += rows;
        QWidget* footer = m_dataSource->viewForFooterInSection(this, s);
        sec.footer = makeSupplementary(footer, m_dataSource->heightForFooterInSection(this, s));
        fresh.push_back(std::move(sec));
    }
    m_sections.swap(fresh);
    m_totalRows = total;

    QSet<QWidget*> kept;
    forEachItem([&](Item& item) {
        if (item.view)
            kept.insert(item.view);
    });
    for (QWidget* view : std::as_const(old)) {
        if (kept.contains(view))
            continue;
        // Deleted later: the reload may come from this row's own click.
        m_adopted.remove(view);
        view->removeEventFilter(this);
        view->hide();
        view->deleteLater();
    }
    layoutAll();
    clampOffset();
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
    Section& sec = m_sections[section];
    const int have = int(sec.rows.size());
    if (m_dataSource->numberOfRows(this, section) != have + count) {
        reloadData();
        return;
    }
    const int start = have ? sec.rows.back().y + sec.rows.back().height : sec.header.y + sec.header.height;
    int y = start;
    for (int i = 0; i < count; ++i) {
        Item item = makeRow(IndexPath{section, have + i});
        place(item, y);
        y += item.height;
        sec.rows.push_back(item);
    }
    m_totalRows += count;
    shiftFrom(section, y - start);
    m_contentHeight += y - start;
    contentHeightChanged();
}

void TableView::shiftFrom(int section, int delta)
{
    if (delta == 0)
        return;
    auto shift = [&](Item& item) { place(item, item.y + delta); };
    shift(m_sections[section].footer);
    for (int s = section + 1; s < int(m_sections.size()); ++s) {
        shift(m_sections[s].header);
        for (Item& r : m_sections[s].rows)
            shift(r);
        shift(m_sections[s].footer);
    }
    shift(m_tableFooter);
}

void TableView::setTableHeaderView(QWidget* view)
{
    if (m_tableHeader.view && m_tableHeader.view != view)
        m_tableHeader.view->hide();
    m_tableHeader = Item{view, 0, view ? view->height() : 0};
    if (view)
        adopt(view);
    layoutAll();
    clampOffset();
}

void TableView::setTableFooterView(QWidget* view)
{
    if (m_tableFooter.view && m_tableFooter.view != view)
        m_tableFooter.view->hide();
    m_tableFooter = Item{view, 0, view ? view->height() : 0};
    if (view)
        adopt(view);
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
    if (!cellForRow(ip)) {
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
        if (auto ip = indexPathForCell(view)) {
            selectRow(*ip);
            if (m_didSelect) {
                auto callback = m_didSelect;
                callback(*ip);
            }
        }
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
    forEachItem([this](Item& item) { place(item, item.y); });
    updatePositions();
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
