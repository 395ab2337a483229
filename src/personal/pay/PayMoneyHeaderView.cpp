/*
 * Shows the order being paid and counts down the time left to pay it. The constructor fills
 * amount, store and order number from the record and starts a one-second Scheduler timer. Each
 * tick lowers the count, rewrites the time label and re-centres the top row. When the count
 * reaches zero, or the record's time is already up, timeOut stops the timer, replaces the row with
 * the expiry sentence and calls timeOutBlock a single time. remainingSeconds and countText are
 * static so the payment screen can use them without a header.
 */
#include "personal/pay/PayMoneyHeaderView.h"
#include "platform/ui/Labels.h"

#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/shell/Brand.h"
#include "personal/pay/PayOrderRecord.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/TextLayout.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <cmath>

namespace {
// Time to pay given to a record without remaining_time, which is when remainingSeconds returns -1.
constexpr qint64 kNewOrderSeconds = 1800;
constexpr int kHeight = 160;

} // namespace

PayMoneyHeaderView::PayMoneyHeaderView(const QVariantMap& orderInfo, QWidget* parent)
    : QWidget(parent)
    , m_timeLabel(makeLabel(this, 14, Brand::color()))
    , m_shopNameLaebl(makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight))
    , m_orderNumLabel(makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight))
    , m_moneyLabel(makeLabel(this, 20, Brand::color(), Qt::AlignRight))
    , m_timeLeftLabel(makeLabel(this, 14, QColor(102, 102, 102)))
    , m_timeRightLabel(makeLabel(this, 14, QColor(102, 102, 102)))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The captions are added in the same order as the values arrays, so m_captions[i] labels
    // values[i] both here and in resizeEvent.
    for (const QString& caption : {QStringLiteral("支付金额"), QStringLiteral("商家名称"), QStringLiteral("订单编号")}) {
        m_captions << makeLabel(this, 14, QColor(102, 102, 102));
        m_captions.last()->setText(caption);
    }
    m_timeLeftLabel->setText(QStringLiteral("请在"));
    m_timeRightLabel->setText(QStringLiteral("内完成支付"));
    // Heard as one sentence that follows the count without announcing
    // every second of it.
    Accessibility::makeQuietFigure(m_timeLabel, m_timeLeftLabel->text(), m_timeRightLabel->text());
    Accessibility::foldCaption(m_timeLeftLabel);
    Accessibility::foldCaption(m_timeRightLabel);

    m_moneyLabel->setText(Money::text(PayOrderRecord::text(orderInfo, QStringLiteral("pay_amount")), QStringLiteral("")));
    m_orderNumLabel->setText(TextLayout::clipped(PayOrderRecord::text(orderInfo, QStringLiteral("order_sn"))));
    m_shopNameLaebl->setText(TextLayout::clipped(PayOrderRecord::storeNameForHeader(orderInfo)));
    QLabel* values[] = {m_moneyLabel, m_shopNameLaebl, m_orderNumLabel};
    for (int i = 0; i < 3; ++i)
        Accessibility::makeFigure(values[i], m_captions[i]);

    // An order without a time given is a new one; one whose time is up
    // shows so at once and never counts.
    const qint64 remaining = remainingSeconds(orderInfo);
    // A value of -1 (no time in the record) becomes 1800. A value of 0 stays 0 and takes the
    // timeOut branch below, so an expired order never starts the timer.
    m_remainingTimeCount = remaining < 0 ? kNewOrderSeconds : remaining;
    resize(375, kHeight);
    if (m_remainingTimeCount <= 0) {
        m_remainingTimeCount = 0;
        timeOut();
        return;
    }
    m_timeLabel->setText(countText(m_remainingTimeCount));
    // The id is kept so timeOut can cancel the timer. layoutTimeRow runs after the text is set
    // because it sizes each label to its text.
    m_remainingTimer = Scheduler::instance().every(1.0, this, [this] { tick(); });
    layoutTimeRow();
}

qint64 PayMoneyHeaderView::remainingSeconds(const QVariantMap& orderInfo)
{
    if (!PayOrderRecord::has(orderInfo, QStringLiteral("remaining_time")))
        return -1;
    const double seconds = Json::real(QJsonValue::fromVariant(orderInfo.value(QStringLiteral("remaining_time"))));
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // The value is capped at 1e9 before conversion so a huge number cannot overflow qint64, and
    // fractions are dropped: 90.7 gives 90.
    return qint64(std::trunc(qMin(seconds, 1e9)));
}

QString PayMoneyHeaderView::countText(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    // For example, 125 seconds gives minutes 2 and rest 5, so "2分5秒"; 120 seconds gives "2分钟".
    const qint64 rest = seconds % 60;
    if (rest == 0)
        return QStringLiteral("%1分钟").arg(minutes);
    return QStringLiteral("%1分%2秒").arg(minutes).arg(rest);
}

bool PayMoneyHeaderView::isCounting() const
{
    // A zero id means no timer was started or it was already cancelled by timeOut.
    return m_remainingTimer != 0 && Scheduler::instance().isActive(m_remainingTimer);
}

void PayMoneyHeaderView::tick()
{
    --m_remainingTimeCount;
    m_timeLabel->setText(countText(m_remainingTimeCount));
    layoutTimeRow();
    // The test is <= so the tick that reaches zero ends the count. timeOut cancels the timer, so
    // no further tick follows.
    if (m_remainingTimeCount <= 0)
        timeOut();
}

void PayMoneyHeaderView::timeOut()
{
    if (m_remainingTimer) {
        Scheduler::instance().cancel(m_remainingTimer);
        m_remainingTimer = 0;
    }
    m_timeLabel->hide();
    m_timeLabel->clear();
    m_timeRightLabel->hide();
    m_timeRightLabel->clear();
    m_timeLeftLabel->setText(QStringLiteral("订单支付超时，请重新下单"));
    // The sentence is this label's alone now, and a reader hears it.
    Accessibility::makeFigure(m_timeLeftLabel, QString());
    layoutTimeRow();
    // The display reset above runs on every call, but this flag lets timeOutBlock fire at most
    // once.
    if (m_timedOut)
        return;
    m_timedOut = true;
    if (timeOutBlock)
        timeOutBlock();
}

void PayMoneyHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    layoutTimeRow();
    const int rows[] = {55, 90, 120};
    QLabel* values[] = {m_moneyLabel, m_shopNameLaebl, m_orderNumLabel};
    for (int i = 0; i < 3; ++i) {
        m_captions[i]->setGeometry(15, rows[i], 80, 24);
        values[i]->setGeometry(95, rows[i], w - 110, 24);
    }
}

void PayMoneyHeaderView::layoutTimeRow()
{
    // The three labels sit side by side, centred on the top line.
    QList<QLabel*> shown;
    int total = 0;
    for (QLabel* label : {m_timeLeftLabel, m_timeLabel, m_timeRightLabel}) {
        if (label->isHidden())
            continue;
        // adjustSize fits each width to the current text, so hidden labels take no room after
        // timeout and the expiry sentence is centred alone.
        label->adjustSize();
        shown << label;
        total += label->width();
    }
    // For example, a width of 375 with labels 28, 70 and 70 wide totals 168, so x starts at (375 -
    // 168) / 2 = 103.
    int x = (width() - total) / 2;
    for (QLabel* label : shown) {
        label->setGeometry(x, 10, label->width(), 24);
        x += label->width();
    }
}
