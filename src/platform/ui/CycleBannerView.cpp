/*
 * Lays the carousel's items out as child widgets placed at offsets from a fractional position, so
 * a slide only moves m_position through a QVariantAnimation and lays the items out again. rebuild
 * makes one ImageView or QLabel per address or title, keeps or resets the index, and restarts the
 * Scheduler timer, whose step moves one item forward. After rebuild, moveTo is where the index
 * changes: it updates the dots, starts or skips the slide, and reports the new index to the scroll
 * block. The items ignore the mouse, so the banner gets every press and decides between a swipe
 * and a tap when the button is released. While the focus is inside the banner, the timer is
 * stopped.
 */
#include "platform/ui/CycleBannerView.h"

#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {
// Slide length in ms; a release at least kSwipeDistance pixels along the scroll direction is a
// swipe, and one within kTapSlop (Manhattan) pixels is a tap.
const int kSlideMs = 300;
const int kSwipeDistance = 30;
const int kTapSlop = 10;
const int kDotSpacing = 8;
const int kDotsBottom = 8;
// The white ring around the current dot, which may be of the banner's colour.
const int kDotRing = 2;
// Cells hold a dot and its ring; the dots keep their spacing.
const int kCellSpacing = kDotSpacing - 2 * kDotRing;
// Smallest dot diameter, used when there is no image or the images are smaller.
const int kDefaultDot = 7;
} // namespace

// The row of page dots: the current one drawn with its own picture.
class CycleBannerView::PageDots : public QWidget {
public:
    explicit PageDots(QWidget* parent)
        : QWidget(parent)
    {
        // Lets presses on the dots reach the banner below them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setCount(int count)
    {
        m_count = count;
        updateGeometry();
        update();
    }
    void setCurrent(int current)
    {
        m_current = current;
        update();
    }
    void setImages(const QPixmap& current, const QPixmap& other)
    {
        m_currentImage = current;
        m_otherImage = other;
        updateGeometry();
        update();
    }
    QPixmap currentImage() const { return m_currentImage; }
    QPixmap otherImage() const { return m_otherImage; }

    // A 7x7 dot, grown to fit either image's point size, plus a ring on each side: with no images
    // this is 11x11.
    QSize dotSize() const
    {
        QSize size(kDefaultDot, kDefaultDot);
        size = size.expandedTo(ImageView::pointSize(m_currentImage));
        size = size.expandedTo(ImageView::pointSize(m_otherImage));
        return size + QSize(2 * kDotRing, 2 * kDotRing);
    }
    QSize sizeHint() const override
    {
        const QSize dot = dotSize();
        // Three 11-pixel dots with a spacing of 4 give 3*11 + 2*4 = 41; a count of 0 would give
        // -4, which is clamped to 0.
        return QSize(qMax(0, m_count * dot.width() + (m_count - 1) * kCellSpacing), dot.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSize dot = dotSize();
        for (int i = 0; i < m_count; ++i) {
            // Cells sit side by side: with 11-pixel dots, cell 2 starts at 2*(11+4) = 30.
            const QRect cell(i * (dot.width() + kCellSpacing), 0, dot.width(), dot.height());
            const QPixmap& image = i == m_current ? m_currentImage : m_otherImage;
            if (i == m_current) {
                painter.setPen(QPen(Qt::white, kDotRing));
                painter.setBrush(Qt::NoBrush);
                // The pen is centred on the ellipse's edge, so an inset of half its width keeps
                // the whole ring inside the cell.
                painter.drawEllipse(QRectF(cell).adjusted(kDotRing / 2.0, kDotRing / 2.0, -kDotRing / 2.0, -kDotRing / 2.0));
            }
            const QRect inner = cell.adjusted(kDotRing, kDotRing, -kDotRing, -kDotRing);
            if (!image.isNull()) {
                const QSize size = ImageView::pointSize(image);
                // The image is drawn at its point size, unscaled, and centred in the area inside
                // the ring.
                painter.drawPixmap(QRect(QPoint(0, 0), size).translated(inner.center() - QRect(QPoint(0, 0), size).center()),
                                   image);
            } else {
                painter.setPen(Qt::NoPen);
                // With no image, the current dot is solid white and the others are
                // half-transparent white.
                painter.setBrush(i == m_current ? QColor(Qt::white) : QColor(255, 255, 255, 128));
                painter.drawEllipse(inner);
            }
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
    QPixmap m_currentImage;
    QPixmap m_otherImage;
};

CycleBannerView::CycleBannerView(QWidget* parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this))
    , m_dots(new PageDots(this))
{
    m_titleFont = font();
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // During a slide m_position is fractional, and each step places every item again.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        layoutItems();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // Snaps to the index, which drops the extra ±count that a slide past the end used as its
        // target.
        m_position = m_index;
        layoutItems();
    });
    // A page the keyboard is on stays until the focus leaves.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now))
            stopTimer();
        else if (old && isAncestorOf(old))
            restartTimer();
    });
    // Stays hidden until rebuild decides whether the dots are shown.
    m_dots->hide();
}

int CycleBannerView::itemCount() const
{
    return int(m_items.size());
}

void CycleBannerView::setImageURLStringsGroup(const QStringList& urls)
{
    // Only one source is kept; setting one mode clears the other's list.
    m_textMode = false;
    m_urls = urls;
    m_titles.clear();
    rebuild();
}

void CycleBannerView::setTitlesGroup(const QStringList& titles)
{
    m_textMode = true;
    m_titles = titles;
    m_urls.clear();
    rebuild();
}

void CycleBannerView::rebuild()
{
    // Stopped first so that a running slide does not keep laying out items with a position meant
    // for the old list.
    m_slide->stop();
    for (QWidget* item : m_items)
        delete item;
    m_items.clear();

    const int count = m_textMode ? m_titles.size() : m_urls.size();
    for (int i = 0; i < count; ++i) {
        QWidget* item = nullptr;
        if (m_textMode) {
            auto* label = new QLabel(m_titles.at(i), this);
            applyTitleLook(label);
            item = label;
        } else {
            auto* image = new ImageView(this);
            image->setContentMode(ImageView::ContentMode::AspectFill);
            RemoteImageLoader::instance().setImageWithURL(image, QUrl(m_urls.at(i)), m_placeholder);
            // For a screen reader each picture is a button: the banner's
            // name and its place, pressed as a tap on it.
            const QString name = m_itemNames.value(i);
            // An empty name gives the banner's name plus the 1-based place, e.g. i = 0 gives
            // "<name>1". The press reports this picture's own index, not the current one.
            Accessibility::makeButton(image,
                                      name.isEmpty() ? QStringLiteral("%1%2").arg(accessibleName()).arg(i + 1) : name,
                                      [this, i] { click(i); });
            item = image;
        }
        // Presses fall through to the banner, which handles swipes and taps itself.
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        item->show();
        m_items.push_back(item);
    }

    // New items keep the one shown when it is still there, so that the index
    // last reported still names what is on screen.
    const int previous = m_index;
    // With 3 new items, an index of 1 stays 1 and an index of 4 becomes 0; with no items it is 0.
    m_index = count > 0 && m_index < count ? m_index : 0;
    m_position = m_index;
    m_dots->setCount(count);
    m_dots->setCurrent(m_index);
    m_dots->setVisible(isPageControlShown());
    m_dots->raise();
    layoutItems();
    restartTimer();
    if (m_index != previous && m_scrollBlock) {
        // A copy is called, so the block can replace itself during the call without destroying the
        // function that is running.
        auto block = m_scrollBlock;
        block(m_index);
    }
}

void CycleBannerView::applyTitleLook(QLabel* label) const
{
    label->setFont(m_titleFont);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Needed for the Window colour of the palette to be painted behind the text.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, m_titleColor);
    pal.setColor(QPalette::Window, m_titleBackground);
    label->setPalette(pal);
}

QWidget* CycleBannerView::itemView(int index) const
{
    // Gives nullptr for an index out of range.
    return index >= 0 && index < itemCount() ? m_items[size_t(index)] : nullptr;
}

void CycleBannerView::setPlaceholderImage(const QPixmap& image)
{
    m_placeholder = image;
    if (!m_textMode) {
        for (int i = 0; i < itemCount(); ++i) {
            // In picture mode every item is an ImageView made by rebuild.
            auto* view = static_cast<ImageView*>(m_items[size_t(i)]);
            // Only pictures with no cached image are loaded again, so the new placeholder shows
            // only where no picture has arrived.
            if (!RemoteImageLoader::instance().cachedImage(QUrl(m_urls.at(i))).isNull())
                continue;
            RemoteImageLoader::instance().setImageWithURL(view, QUrl(m_urls.at(i)), m_placeholder);
        }
    }
}

void CycleBannerView::setAutoScroll(bool autoScroll)
{
    m_autoScroll = autoScroll;
    restartTimer();
}

void CycleBannerView::setAutoScrollTimeInterval(double seconds)
{
    m_interval = seconds;
    restartTimer();
}

bool CycleBannerView::isAutoScrolling() const
{
    // The id stays nonzero after a cancel only if stopTimer did not run, so the Scheduler is asked
    // as well.
    return m_timer != 0 && Scheduler::instance().isActive(m_timer);
}

void CycleBannerView::setScrollDirection(ScrollDirection direction)
{
    m_direction = direction;
    layoutItems();
}

void CycleBannerView::setCurrentPageDotImage(const QPixmap& image)
{
    m_dots->setImages(image, m_dots->otherImage());
    layoutItems();
}

void CycleBannerView::setPageDotImage(const QPixmap& image)
{
    m_dots->setImages(m_dots->currentImage(), image);
    layoutItems();
}

bool CycleBannerView::isPageControlShown() const
{
    // Text mode and a single picture show no dots.
    return !m_textMode && itemCount() > 1;
}

void CycleBannerView::setTitleLabelHeight(int height)
{
    // A negative height becomes 0.
    m_titleHeight = qMax(0, height);
    layoutItems();
}

void CycleBannerView::setTitleLabelTextFont(const QFont& font)
{
    m_titleFont = font;
    // Only labels exist in text mode, so only then is the look applied again.
    if (m_textMode)
        for (QWidget* item : m_items)
            applyTitleLook(static_cast<QLabel*>(item));
}

void CycleBannerView::setTitleLabelTextColor(const QColor& color)
{
    m_titleColor = color;
    if (m_textMode)
        for (QWidget* item : m_items)
            applyTitleLook(static_cast<QLabel*>(item));
}

void CycleBannerView::setTitleLabelBackgroundColor(const QColor& color)
{
    m_titleBackground = color;
    if (m_textMode)
        for (QWidget* item : m_items)
            applyTitleLook(static_cast<QLabel*>(item));
}

void CycleBannerView::layoutItems()
{
    const int count = itemCount();
    const int w = width();
    const int h = height();
    const bool vertical = m_direction == ScrollDirection::Vertical;
    for (int i = 0; i < count; ++i) {
        // Distance from the drawn position, wrapped so that the first item
        // follows the last one.
        double d = i - m_position;
        // Example: with 5 items and a position of 4.3, item 0 has d = -4.3, which is below -2.5,
        // so it becomes 0.7: it sits 0.7 widths on, partly in view. With a single item nothing
        // wraps.
        if (count > 1) {
            d = std::fmod(d, double(count));
            if (d < -count / 2.0)
                d += count;
            else if (d >= count / 2.0)
                d -= count;
        }
        QRect frame(0, 0, w, h);
        frame.translate(vertical ? 0 : int(std::lround(d * w)), vertical ? int(std::lround(d * h)) : 0);
        if (m_textMode) {
            const int lineHeight = qMin(m_titleHeight, h);
            // Keeps only the bottom line of the frame: with h = 100 and a height of 30, the top
            // goes from 0 to 70 (before any offset).
            frame.setTop(frame.bottom() + 1 - lineHeight);
        }
        m_items[size_t(i)]->setGeometry(frame);
        // Only items that overlap the view are shown, which is at most two during a slide.
        m_items[size_t(i)]->setVisible(std::fabs(d) < 1.0);
    }
    const QSize dots = m_dots->sizeHint();
    // The dots are centred and sit kDotsBottom above the bottom edge, placed every time the items
    // move.
    m_dots->setGeometry((w - dots.width()) / 2, h - kDotsBottom - dots.height(), dots.width(), dots.height());
}

void CycleBannerView::moveTo(int index, bool forward, bool animated)
{
    const int count = itemCount();
    if (count == 0)
        return;
    const int from = m_index;
    // Wraps in both directions: -1 with 5 items becomes 4, and 5 becomes 0.
    m_index = ((index % count) + count) % count;
    m_dots->setCurrent(m_index);
    m_slide->stop();
    // A hidden banner or an unchanged index skips the animation and is placed at once.
    if (animated && isVisible() && m_index != from) {
        // Slide the short way round: forward past the last item to the first.
        double target = m_index;
        // Example: with 5 items, going forward from position 4 to index 0 gives a target of 5, so
        // the slide runs from 4 to 5 and does not go back across all the items.
        if (forward && target < m_position)
            target += count;
        else if (!forward && target > m_position)
            target -= count;
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_position = m_index;
        layoutItems();
    }
    if (m_index != from && m_scrollBlock) {
        auto block = m_scrollBlock;
        block(m_index);
    }
}

void CycleBannerView::scrollToIndex(int index)
{
    const int count = itemCount();
    if (count == 0)
        return;
    // Unlike moveTo this clamps instead of wrapping, and it slides forward when the index is at or
    // after the current one.
    moveTo(qBound(0, index, count - 1), index >= m_index, true);
    restartTimer();
}

void CycleBannerView::restartTimer()
{
    stopTimer();
    // The timer runs only with auto scroll on, a positive interval and at least two items.
    if (!m_autoScroll || m_interval <= 0 || itemCount() < 2)
        return;
    m_timer = Scheduler::instance().every(m_interval, this, [this] { step(); });
}

void CycleBannerView::stopTimer()
{
    if (m_timer != 0)
        Scheduler::instance().cancel(m_timer);
    m_timer = 0;
}

void CycleBannerView::step()
{
    moveTo(m_index + 1, true, true);
}

void CycleBannerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void CycleBannerView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is tracked; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position();
    event->accept();
}

void CycleBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    const QPointF delta = event->position() - m_pressPos;
    const double along = m_direction == ScrollDirection::Vertical ? delta.y() : delta.x();
    // The distance counts only along the scroll direction; a single item cannot be swiped.
    if (std::fabs(along) >= kSwipeDistance && itemCount() > 1) {
        // A swipe towards the start shows the next item.
        moveTo(along < 0 ? m_index + 1 : m_index - 1, along < 0, true);
        restartTimer();
        return;
    }
    // A release more than 10 but under 30 pixels away, or outside the banner, counts as neither a
    // swipe nor a tap.
    if (delta.manhattanLength() > kTapSlop || !rect().contains(event->position().toPoint()))
        return;
    if (itemCount() > 0)
        click(m_index);
}

void CycleBannerView::click(int index)
{
    if (m_clickBlock) {
        // Called through a copy, for the same reason as the scroll block.
        auto block = m_clickBlock;
        block(index);
    }
}
