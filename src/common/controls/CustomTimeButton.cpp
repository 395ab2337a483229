/*
 * Wraps a CustomButton that, while counting, is greyed, disabled and covered by two tagged
 * CustomLabels: a number and the text after it. startTime builds the labels and starts a repeating
 * one-second Scheduler timer that drives tick. tick writes the remaining seconds and ends the
 * countdown through stopTime once they reach zero. stopTime finds the labels by tag among the
 * button's direct children, deletes them and restores the red title.
 */
#include "common/controls/CustomTimeButton.h"

#include "common/controls/CustomButton.h"
#include "common/controls/CustomLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kBrandRed(246, 65, 64);
const QString kTitle = QStringLiteral("获取验证码");
constexpr int kNumberTag = 900;
constexpr int kTextTag = 901;
} // namespace

CustomTimeButton::CustomTimeButton(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    m_timeButton = new CustomButton(0, 0, frame.width(), frame.height(), kBrandRed, Qt::white, 13,
                                    kTitle, QPixmap(), this);
    m_timeButton->setTag(700);
    m_timeButton->setCornerRadius(5);
    m_timeButton->setAccessibleName(kTitle);
}

CustomTimeButton::~CustomTimeButton()
{
    // A countdown still running when the widget is destroyed has its timer cancelled.
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
}

void CustomTimeButton::startTime()
{
    // Restarting first removes the old labels, so only one label of each tag exists at a time.
    if (m_timer)
        stopTime();
    CustomButton* button = m_timeButton;
    button->setEnabled(false);
    button->setBackgroundColor(QColor(128, 128, 128));
    button->setText(QString());
    const int h = button->height();
    // The "60" is only initial text; the tick right after this replaces it.
    auto* number = new CustomLabel(1, 0, 20, h, Qt::white, 11, QStringLiteral("60"), button);
    number->setTag(kNumberTag);
    // Wide enough for "120", so the digits never touch the text.
    const int numberWidth = std::max(20, number->fontMetrics().horizontalAdvance(QStringLiteral("120")) + 2);
    number->resize(numberWidth, h);
    // The text label starts 1 px past the number and takes the rest of the button's width.
    auto* text = new CustomLabel(numberWidth + 1, 0, button->width() - numberWidth - 1, h, Qt::white, 11,
                                 QStringLiteral("秒后重新获取"), button);
    text->setTag(kTextTag);
    number->show();
    text->show();

    m_remaining = kCountdownSeconds;
    m_timer = Scheduler::instance().every(1.0, this, [this] { tick(); });
    // The immediate tick shows 120 and leaves 119. The timer then shows 119 down to 0, and the
    // tick that shows 0 also ends the countdown, about 120 seconds after the start.
    tick();
}

void CustomTimeButton::tick()
{
    if (CustomLabel* number = numberLabel()) {
        number->setText(QString::number(m_remaining));
        // Right alignment keeps the digits against the text as the count shrinks from three digits
        // to one.
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (m_remaining != 0)
        --m_remaining;
    else
        stopTime();
}

void CustomTimeButton::stopTime()
{
    // With no countdown these find no label and deleting null does nothing, so stopTime can be
    // called at any time.
    delete numberLabel();
    delete textLabel();
    m_timeButton->setEnabled(true);
    m_timeButton->setBackgroundColor(kBrandRed);
    m_timeButton->setText(kTitle);
    if (m_timer) {
        Scheduler::instance().cancel(m_timer);
        m_timer = 0;
        // The count is reset only when a timer was running.
        m_remaining = kCountdownSeconds;
    }
}

CustomLabel* CustomTimeButton::labelWithTag(int tag) const
{
    for (CustomLabel* label : m_timeButton->findChildren<CustomLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->tag() == tag)
            return label;
    }
    return nullptr;
}

CustomLabel* CustomTimeButton::numberLabel() const { return labelWithTag(kNumberTag); }
CustomLabel* CustomTimeButton::textLabel() const { return labelWithTag(kTextTag); }

// Fills a red rounded rectangle behind the button, whatever state the button is in.
void CustomTimeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 5, 5);
    painter.fillPath(path, kBrandRed);
}
