/*
 * Fills and lays out one order detail row. A countdown row keeps a scheduler timer whose id lives
 * in m_timer. Every path that refills, reuses or destroys the cell cancels that timer first, so a
 * stale timer never ticks into another row or into a deleted one.
 */
#include "personal/order/OrderDetailCell.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>

namespace {
constexpr int kMargin = 15;
constexpr int kTitleWidth = 80;
} // namespace

OrderDetailCell::OrderDetailCell(QWidget* parent) : TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_titleLabel = makeLabel(this, 14, QColor(102, 102, 102));
    m_contentLabel = makeLabel(this, 14, QColor(51, 51, 51));
}

OrderDetailCell::~OrderDetailCell()
{
    stopTimer();
}

// Minutes are not wrapped into hours: 125 gives "02:05" and 3600 gives "60:00".
QString OrderDetailCell::clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// Strips any trailing ASCII or full-width colons, so "剩余时间:" is read as "剩余时间".
QString caption(QString title)
{
    while (title.endsWith(QLatin1Char(':')) || title.endsWith(QChar(0xFF1A)))
        title.chop(1);
    return title;
}
} // namespace

void OrderDetailCell::setRow(const QString& title, const QString& info)
{
    stopTimer();
    m_nowTime = 0;
    m_titleLabel->setText(title);
    m_contentLabel->setText(TextLayout::clipped(info));
    // One element for a reader, reached by the keys as a row of the list.
    Accessibility::foldCaption(m_titleLabel);
    Accessibility::foldCaption(m_contentLabel);
    setAccessibleName(TextLayout::clipped(caption(title) + QLatin1Char(' ') + m_contentLabel->text()));
}

void OrderDetailCell::setCountdown(const QString& title, qint64 seconds)
{
    // A refill replaces the countdown rather than adding a second one.
    stopTimer();
    m_titleLabel->setText(title);
    // A negative start shows 00:00. With nothing left no timer starts, so this cell never posts
    // "TimeOut".
    m_nowTime = std::max<qint64>(seconds, 0);
    m_contentLabel->setText(clockText(m_nowTime));
    // Read where it is, not told of each second.
    setAccessibleName(QString());
    Accessibility::makeQuietFigure(m_contentLabel, caption(title) + QLatin1Char(' '), QString());
    Accessibility::foldCaption(m_titleLabel);
    if (m_nowTime > 0)
        m_timer = Scheduler::instance().every(1.0, this, [this] { tick(); });
}

void OrderDetailCell::tick()
{
    // Starting from 2, the label shows 00:02, 00:01 and 00:00, and the third tick posts.
    if (m_nowTime < 1) {
        stopTimer();
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("TimeOut"));
        return;
    }
    --m_nowTime;
    m_contentLabel->setText(clockText(m_nowTime));
}

bool OrderDetailCell::isCounting() const
{
    // A zero id means no countdown was started, or it was stopped here.
    return m_timer != 0 && Scheduler::instance().isActive(m_timer);
}

void OrderDetailCell::stopTimer()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
    m_timer = 0;
}

void OrderDetailCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    stopTimer();
    m_nowTime = 0;
    m_titleLabel->clear();
    m_contentLabel->clear();
}

void OrderDetailCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    m_titleLabel->setGeometry(kMargin, 0, kTitleWidth, height());
    // Clamped at zero for narrow rows; at width 375 the value label is 265 wide.
    m_contentLabel->setGeometry(kMargin + kTitleWidth, 0, std::max(0, width() - 2 * kMargin - kTitleWidth), height());
}
