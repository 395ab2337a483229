#pragma once
#include "platform/Scheduler.h"

#include <QWidget>

class CustomButton;
class CustomLabel;

// The verification-code button: red "获取验证码" at rest; once started it
// turns grey, untappable, and counts 120 seconds down before coming back.
// The owner connects its own action to timeButton().
class CustomTimeButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;

    explicit CustomTimeButton(const QRect& frame, QWidget* parent = nullptr);
    ~CustomTimeButton() override;

    CustomButton* timeButton() const { return m_timeButton; }

    // Starts the countdown; a countdown already running starts over.
    void startTime();
    // Ends the countdown and restores the button.
    void stopTime();

    bool isCounting() const { return m_timer != 0; }
    int remainingSeconds() const { return m_remaining; }
    // While counting: the number (tag 900) and the text (tag 901).
    CustomLabel* numberLabel() const;
    CustomLabel* textLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    CustomLabel* labelWithTag(int tag) const;

    CustomButton* m_timeButton = nullptr;
    int m_remaining = kCountdownSeconds;
    Scheduler::TimerId m_timer = 0;
};
