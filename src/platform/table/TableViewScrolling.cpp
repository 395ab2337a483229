// The scrolling side of TableView: content offset and insets, dragging,
// the kinetic scroller and wheel, and the refresh header and footer.
#include "platform/table/TableView.h"

#include "platform/table/RefreshComponent.h"

#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QWheelEvent>
#include <cmath>

// Keeps the vertical content offset m_offsetY inside a range set by the content insets, the
// refresh header's extra top inset and the shown footer's height, and lays out the content, header
// and footer from it. Every offset change goes through applyOffset, which moves the widgets and
// then tells the header, the footer and the m_didScroll callback. Drags from QScroller, wheel
// steps and simulated pulls all feed this path. While m_dragging is set, clampOffset does nothing,
// so a pull can go past the range. endDragging clamps afterwards; a drag the scroller ends is left
// to the scroller's own bounce-back.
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
    // The top of the range: with a top inset of 10 and a refresh inset of 50, the offset may reach
    // -60, which shows the header above the rows.
    return -adjustedInsetTop();
}

qreal TableView::maximumOffsetY() const
{
    // The bottom of the range: content 1000 tall, bottom inset 20 and view height 400 give 620.
    // Content shorter than the view gives the minimum, so the offset has a single allowed value.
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
    // Returns early when the inset is unchanged, so setting the same value again does no layout.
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

// The animated flag is ignored: the offset moves at once. Outside a Scroll event, a running fling
// is stopped so it cannot overwrite the new offset. Inside one, the call comes from a notification
// that the scroller caused, so the scroller is left running.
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
    // An unchanged offset returns early, so no layout or notification repeats.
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
        // The callback is copied before it runs, so it can replace m_didScroll without destroying
        // the function it is running in.
        auto callback = m_didScroll;
        callback();
    }
}

void TableView::clampOffset()
{
    // During a drag the offset may lie outside the range, as in a pull past the top. It is clamped
    // only after the drag ends.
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
    // Rounded to whole pixels: an offset of 12.6 puts the content's top at -13.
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
    // While the scroller is active, a new prepare event gives it the range that the new height
    // produces.
    QScroller* s = scroller();
    if (s && s->state() != QScroller::Inactive)
        s->resendPrepareEvent();
}

void TableView::stopKinetic()
{
    QScroller* s = scroller();
    // Only a fling is stopped; a drag in progress is left alone.
    if (s && s->state() == QScroller::Scrolling)
        s->stop();
}

void TableView::beginDragging()
{
    m_dragging = true;
    // Tells the row release handler that this press became a drag, so the release is not taken as
    // a tap.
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
    // The components are told before the clamp, so any inset they change is already in place when
    // the clamp reads it.
    notifyEndDragging();
    clampOffset();
}

void TableView::simulatePull(qreal distance)
{
    beginDragging();
    // With a minimum of -60 and a distance of 80, the offset becomes -140, and the release is then
    // reported as for a real drag.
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
    // Any state other than Dragging ends a drag, but only if one was running.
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
        // The range goes to the scroller as a zero-width rect from minY that spans maxY - minY.
        // The start position is clamped into it because the offset may still be outside the range
        // after a drag.
        se->setContentPosRange(QRectF(0, minY, 0, maxY - minY));
        se->setContentPos(QPointF(0, qBound(minY, m_offsetY, maxY)));
        se->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* se = static_cast<QScrollEvent*>(event);
        m_inScrollEvent = true;
        // Overshoot is added so that a pull past the range moves the content and the header sees
        // it. The flag keeps setContentOffset calls made from the notifications from stopping the
        // scroller.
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
    // Without a pixel delta, one wheel notch (120 in angleDelta) scrolls 60 pixels. A notch up
    // gives a dy of 60, which moves the offset 60 toward the top, clamped to the range.
    const qreal dy = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                    : event->angleDelta().y() / 120.0 * 60.0;
    setContentOffset(QPointF(0, qBound(minimumOffsetY(), m_offsetY - dy, maximumOffsetY())));
    event->accept();
}

// --- refresh components ---------------------------------------------------

void TableView::setRefreshHeader(RefreshHeader* header)
{
    if (m_header && m_header != header) {
        // The old header is detached, hidden and deleted later, and the top inset it added is
        // removed. Setting the same header again skips this and only reattaches it.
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
    // The footer's height changes the maximum offset, so the offset is clamped again.
    clampOffset();
}

RefreshAutoFooter* TableView::refreshFooter() const
{
    return static_cast<RefreshAutoFooter*>(m_footer.data());
}
