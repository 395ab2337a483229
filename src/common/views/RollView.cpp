/*
 * An endless carousel built from three page buttons on a strip three pages long, shifted by
 * m_offset. m_index is the 1-based picture on the middle page, and the outer pages hold its
 * wrapping neighbours. Every offset change, whether from a drag, a release or the timer, goes
 * through setContentOffset(). Reaching either end of the strip moves m_index one way or the other.
 * layoutPages() then refills the pages and recentres the strip, and the dots follow.
 */
#include "common/views/RollView.h"

#include "platform/Trace.h"
#include "platform/ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The strip of dots sits at the bottom of the view, over the pictures.
constexpr int kPageControlHeight = 20;
// tick() counts the timer's firings, and a turn happens on every third one.
constexpr int kTicksPerTurn = 3;
// Pixels a press must travel along the scroll direction before it counts as a drag; shorter
// presses stay clicks.
constexpr int kDragThreshold = 8;

// A page: its picture fills it, with no darkening while pressed.
class RollPage : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        update();
    }
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_picture.isNull())
            painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

// The dots under the pictures; read as "第2张,共5张".
class RollPageControl : public QWidget {
public:
    explicit RollPageControl(QWidget* parent) : QWidget(parent)
    {
        // Lets presses through to the pages beneath, so the dots never block a tap or a drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPages(int count, int current)
    {
        m_count = count;
        m_current = current;
        setAccessibleName(count > 0 ? QStringLiteral("第%1张,共%2张").arg(current + 1).arg(count) : QString());
        update();
    }
    int count() const { return m_count; }
    int current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int step = 10;
        // The dots are centred as a row 10 pixels apart. Example: 5 dots span 40, so the first
        // sits at (width - 40) / 2.
        const int total = m_count > 0 ? (m_count - 1) * step : 0;
        int x = (width() - total) / 2;
        for (int i = 0; i < m_count; ++i, x += step) {
            painter.setPen(Qt::NoPen);
            // The current dot is solid white and the others are translucent white.
            painter.setBrush(i == m_current ? QColor(Qt::white) : QColor(255, 255, 255, 110));
            painter.drawEllipse(QPointF(x, height() / 2.0), 3, 3);
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};

RollView::RollView(const QRect& frame, int direction, const QList<QPixmap>& pictures, QWidget* parent)
    : QWidget(parent)
    , m_pictures(pictures)
    , m_direction(direction == Vertical ? Vertical : Horizontal)
    , m_strip(new QWidget(this))
    , m_pageControl(new RollPageControl(this))
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Each page is filtered for drags in eventFilter(), and a plain click on any page taps the
    // current picture.
    for (int page = 0; page < 3; ++page) {
        auto* button = new RollPage(m_strip);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this] { tapCurrent(); });
        m_pages << button;
    }
    // The middle page is the one a person sees and taps.
    Accessibility::makeButton(m_pages.at(1), QString(), [this] { tapCurrent(); });
    // With no pictures, m_index stays 0, no timer starts and the strip rests at offset 0.
    if (m_pictures.isEmpty()) {
        DTRACE(QStringLiteral("carousel without pictures"));
        m_pageControl->setPages(0, 0);
        placeStrip();
        return;
    }
    // Starts on picture 1 with the first dot lit (m_dot is still 0).
    m_index = 1;
    m_pageControl->setPages(dotCount(), currentDot());
    layoutPages();
    // Each firing only counts toward a turn (see tick()).
    m_timer = Scheduler::instance().every(1.0, this, [this] { tick(); });
}

int RollView::dotCount() const
{
    return int(m_pictures.size());
}

int RollView::currentDot() const
{
    return m_dot;
}

int RollView::pageExtent() const
{
    return m_direction == Horizontal ? width() : height();
}

QPixmap RollView::pictureAt(int index) const
{
    const int count = int(m_pictures.size());
    if (count == 0)
        return QPixmap();
    // Wraps by one step only, which is all layoutPages() asks for. With 5 pictures, index 0 gives
    // picture 5 and index 6 gives picture 1.
    if (index < 1)
        index = count;
    else if (index > count)
        index = 1;
    return m_pictures.at(index - 1);
}

QList<QPixmap> RollView::picturesOnShow() const
{
    QList<QPixmap> shown;
    for (QAbstractButton* page : m_pages)
        shown << static_cast<RollPage*>(page)->picture();
    return shown;
}

void RollView::layoutPages()
{
    static_cast<RollPage*>(m_pages.at(0))->setPicture(pictureAt(m_index - 1));
    static_cast<RollPage*>(m_pages.at(1))->setPicture(pictureAt(m_index));
    static_cast<RollPage*>(m_pages.at(2))->setPicture(pictureAt(m_index + 1));
    m_pages.at(1)->setAccessibleName(QStringLiteral("第%1张图片").arg(m_index));
    // Back to the middle page. m_lastOffset matches it, so the next movement sets the direction
    // from here.
    m_offset = pageExtent();
    m_lastOffset = m_offset;
    placeStrip();
}

void RollView::placeStrip()
{
    const int w = width();
    const int h = height();
    for (int page = 0; page < 3; ++page) {
        if (m_direction == Horizontal)
            m_pages.at(page)->setGeometry(page * w, 0, w, h);
        else
            m_pages.at(page)->setGeometry(0, page * h, w, h);
    }
    if (m_direction == Horizontal)
        m_strip->setGeometry(-m_offset, 0, 3 * w, h);
    else
        m_strip->setGeometry(0, -m_offset, w, 3 * h);
    const int dots = m_pageControl->count();
    // Example: 5 dots give a width of 70, around a 40-wide row of dots; no dots give 20.
    const int controlWidth = (dots - 2) * 10 + 40;
    m_pageControl->setGeometry((w - controlWidth) / 2, h - kPageControlHeight, controlWidth, kPageControlHeight);
    // Raised on every placement so the dots stay above the strip.
    m_pageControl->raise();
}

void RollView::setContentOffset(int offset)
{
    const int extent = pageExtent();
    // The strip can be moved at most one page either way from the middle.
    m_offset = qBound(0, offset, 2 * extent);
    placeStrip();
    // Without pictures the offset only moves the strip; no turn or count happens.
    if (m_pictures.isEmpty())
        return;
    // Touched or turned: the count to the next automatic turn starts again.
    m_ticks = 0;
    // m_sense records the last movement away from the middle, and tick() follows it. Dragging
    // forward raises the offset and sets 1, so the timer then turns forward too.
    if (m_offset != extent) {
        if (m_offset < m_lastOffset)
            m_sense = -1;
        else if (m_offset > m_lastOffset)
            m_sense = 1;
    }
    m_lastOffset = m_offset;
    const int count = int(m_pictures.size());
    if (m_offset >= 2 * extent) {
        // Example with 5 pictures: index 5 becomes 5 % 5 + 1 = 1.
        m_index = m_index % count + 1;
        // The dot moves only in the horizontal direction; a vertical carousel keeps m_dot as it
        // is.
        if (m_direction == Horizontal)
            m_dot = (m_dot + 1) % dotCount();
        layoutPages();
    } else if (m_offset <= 0) {
        // Stepping back from picture 1 wraps to the last one.
        m_index = m_index == 1 ? count : m_index - 1;
        if (m_direction == Horizontal)
            m_dot = (m_dot + dotCount() - 1) % dotCount();
        layoutPages();
    } else {
        // Between the two ends nothing turns, and the dots keep their state.
        return;
    }
    m_pageControl->setPages(dotCount(), m_dot);
}

void RollView::scrollToPage(int page)
{
    setContentOffset(qBound(0, page, 2) * pageExtent());
}

void RollView::tick()
{
    // setContentOffset() resets m_ticks on every movement, so a drag postpones the next automatic
    // turn.
    if (++m_ticks < kTicksPerTurn)
        return;
    m_ticks = 0;
    // 1 + m_sense is page 0 (back) when the sense is -1, and page 2 (forward) when it is 1.
    scrollToPage(1 + m_sense);
}

void RollView::tapCurrent()
{
    if (m_pictures.isEmpty())
        return;
    if (!m_delegate) {
        DTRACE(QStringLiteral("carousel tapped without a delegate"));
        return;
    }
    m_delegate->pageViewClicked(m_index);
}

void RollView::resizeEvent(QResizeEvent*)
{
    if (!m_pictures.isEmpty() && !m_dragging)
        m_offset = pageExtent();
    m_lastOffset = m_offset;
    placeStrip();
}

bool RollView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the three pages are handled, and only when there are pictures; the pointer is just
    // compared, never used.
    if (!m_pages.contains(static_cast<QAbstractButton*>(watched)) || m_pictures.isEmpty())
        return QWidget::eventFilter(watched, event);
    auto along = [this](const QPoint& p) { return m_direction == Horizontal ? p.x() : p.y(); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressed = true;
        m_dragging = false;
        // Mapped into the carousel's own coordinates, because the pages move with the strip under
        // the pointer.
        m_pressPos = mapFromGlobal(mouse->globalPosition().toPoint());
        m_pressOffset = m_offset;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int delta = along(mapFromGlobal(mouse->globalPosition().toPoint())) - along(m_pressPos);
        if (!m_dragging && std::abs(delta) < kDragThreshold)
            break;
        m_dragging = true;
        // Moving within the strip only; the page turns on release.
        m_offset = qBound(1, m_pressOffset - delta, 2 * pageExtent() - 1);
        placeStrip();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        // A release without a drag goes on to the button, which emits clicked and so calls
        // tapCurrent().
        if (!dragged)
            break;
        // Settle on the nearest page, as paging does.
        const int extent = qMax(1, pageExtent());
        // Example with a 300-pixel page: offset 460 gives (460 + 150) / 300 = 2, a forward turn.
        // Offset 400 gives 1, back to the middle.
        const int page = qBound(0, (m_offset + extent / 2) / extent, 2);
        if (page == 1)
            m_lastOffset = m_offset;
        scrollToPage(page);
        if (auto* button = qobject_cast<QAbstractButton*>(watched))
            button->setDown(false);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
