/*
 * Drives the countdown on a verify-code button. start disables and greys the button, shows the
 * count and schedules tick once a second through Scheduler; each tick shows the remaining seconds,
 * and the last one cancels the timer, offers a resend, re-enables the button in orange and resets
 * the count to kSeconds. The destructor cancels a timer still running, and makeVerifyButton builds
 * the button whose overlaid label the countdown writes to.
 */
#include "account/VerifyCodeCountdown.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kStyle = QStringLiteral("QPushButton { background: %1; border: none; border-radius: 5px; }");
const QString kGrey = QStringLiteral("rgb(170, 170, 170)");
const QString kOrange = QStringLiteral("rgb(233, 118, 44)");
} // namespace

VerifyCodeCountdown::VerifyCodeCountdown(QPushButton* button, QLabel* titleLabel, QObject* parent)
    : QObject(parent), m_button(button), m_label(titleLabel)
{
}

VerifyCodeCountdown::~VerifyCodeCountdown()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
}

void VerifyCodeCountdown::start()
{
    // A countdown already running ignores start, so repeated taps never stack timers.
    if (m_timer)
        return;
    if (m_button) {
        m_button->setEnabled(false);
        m_button->setStyleSheet(kStyle.arg(kGrey));
    }
    // The first value shows as a bare number; later ticks add "秒".
    show(QString::number(m_count));
    m_timer = Scheduler::instance().every(1.0, this, [this] { tick(); });
}

void VerifyCodeCountdown::tick()
{
    --m_count;
    if (m_count > 0) {
        show(QStringLiteral("%1秒").arg(m_count));
        return;
    }
    Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    show(QStringLiteral("重新发送"));
    if (m_button) {
        m_button->setStyleSheet(kStyle.arg(kOrange));
        m_button->setEnabled(true);
    }
    m_count = kSeconds;
}

void VerifyCodeCountdown::show(const QString& text)
{
    // Either the label or the button may be null; each is updated only when present.
    if (m_label)
        m_label->setText(text);
    if (m_button)
        m_button->setAccessibleName(text);
}

QPushButton* makeVerifyButton(QWidget* parent, QLabel** titleLabel)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(90, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kStyle.arg(kOrange));
    auto* label = new QLabel(QStringLiteral("获取验证码"), button);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(button->rect());
    // The label lets clicks through to the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 13px; background: transparent;"));
    button->setAccessibleName(label->text());
    *titleLabel = label;
    return button;
}
