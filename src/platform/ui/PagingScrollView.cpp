/*
 * Builds the paging view on QScroller: the scroller's gesture sends ScrollPrepare and Scroll
 * events, which event() answers with the allowed range and turns into setContentOffset calls that
 * move the content widget by the negated offset. updateContent keeps the content at least the
 * view's size, rebuilds the snap points and re-clamps the offset. currentPageChanged fires only
 * when the rounded page differs from m_lastPage, and resizeEvent uses that remembered page to stay
 * on it.
 */
#include "platform/ui/PagingScrollView.h"

#include "platform/ui/FlickGesture.h"

#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>

PagingScrollView::PagingScrollView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    FlickGesture::grab(this);
    QScroller* scroller = QScroller::scroller(this);
    QScrollerProperties properties = scroller->scrollerProperties();
    // Vertical overshoot is off, so the content never bounces past its top or bottom.
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QScrollerProperties::OvershootAlwaysOff);
    scroller->setScrollerProperties(properties);
    // The scroller returning to Inactive marks the end of a drag and of any snap that follows it.
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Inactive)
            emit didEndDecelerating();
    });
    updateContent();
}

void PagingScrollView::setContentSize(const QSize& size)
{
    m_contentSize = size;
    updateContent();
}

void PagingScrollView::setPagingEnabled(bool paging)
{
    m_paging = paging;
    updateSnapPoints();
}

QPoint PagingScrollView::maxOffset() const
{
    return QPoint(qMax(0, m_content->width() - width()), qMax(0, m_content->height() - height()));
}

void PagingScrollView::setContentOffset(const QPoint& offset)
{
    const QPoint limit = maxOffset();
    // Every path (scroller, scrollToPage, updateContent) is clamped here; with a 320-wide view and
    // 960-wide content, x stays in 0..640.
    m_offset = QPoint(qBound(0, offset.x(), limit.x()), qBound(0, offset.y(), limit.y()));
    m_content->move(-m_offset);
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

int PagingScrollView::pageCount() const
{
    const int w = width();
    if (w <= 0)
        return 1;
    // Rounds up: 700 wide content in a 320 view gives (700 + 319) / 320 = 3 pages, and never fewer
    // than one.
    return qMax(1, (m_content->width() + w - 1) / w);
}

int PagingScrollView::currentPage() const
{
    const int w = width();
    if (w <= 0)
        return 0;
    // Adding half a width rounds to the nearest page: offset 170 in a 320 view gives (170 + 160) /
    // 320 = 1.
    return qBound(0, (m_offset.x() + w / 2) / w, pageCount() - 1);
}

void PagingScrollView::scrollToPage(int page)
{
    // Stopping a running flick first keeps it from carrying the content off the chosen page.
    QScroller::scroller(this)->stop();
    page = qBound(0, page, pageCount() - 1);
    setContentOffset(QPoint(page * width(), m_offset.y()));
}

bool PagingScrollView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        prepare->setViewportSize(size());
        QRectF range(QPointF(0, 0), QSizeF(maxOffset().x(), maxOffset().y()));
        if (m_paging && width() > 0) {
            // One swipe moves at most one page, as on a phone.
            const qreal page = currentPage();
            // With width 320 on page 2 the range runs from 320 to at most 960, further capped at
            // the largest offset the content allows.
            const qreal left = qMax<qreal>(0, (page - 1) * width());
            const qreal right = qMin<qreal>(range.right(), (page + 1) * width());
            range.setLeft(left);
            range.setRight(right);
        }
        prepare->setContentPosRange(range);
        prepare->setContentPos(m_offset);
        prepare->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* scroll = static_cast<QScrollEvent*>(event);
        setContentOffset(scroll->contentPos().toPoint());
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void PagingScrollView::updateContent()
{
    // Content smaller than the view is stretched to it, so maxOffset is never negative.
    m_content->resize(qMax(m_contentSize.width(), width()), qMax(m_contentSize.height(), height()));
    updateSnapPoints();
    setContentOffset(m_offset);
}

void PagingScrollView::updateSnapPoints()
{
    QScroller* scroller = QScroller::scroller(this);
    const int w = width();
    // With paging off or no width yet, no snap points are set and a flick stops wherever it ends.
    if (!m_paging || w <= 0) {
        scroller->setSnapPositionsX(QList<qreal>());
        return;
    }
    QList<qreal> positions;
    for (int i = 0; i < pageCount(); ++i)
        positions << qreal(i) * w;
    scroller->setSnapPositionsX(positions);
}

void PagingScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Read before updateContent, which re-clamps the offset and may change m_lastPage.
    const int page = m_lastPage;
    updateContent();
    if (m_paging)
        scrollToPage(page);
}
