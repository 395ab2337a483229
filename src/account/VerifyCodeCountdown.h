#pragma once
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;

// The send-code button of the older account screens: once started it is
// disabled and grey and its label counts 120 seconds down ("120", "119秒",
// ...); then it reads "重新发送", turns orange and can be tapped again.
class VerifyCodeCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;

    // The label shows the button's text; the button's accessible name follows it.
    VerifyCodeCountdown(QPushButton* button, QLabel* titleLabel, QObject* parent = nullptr);
    ~VerifyCodeCountdown() override;

    // Starts only when no countdown runs.
    void start();
    bool isRunning() const { return m_timer != 0; }
    int count() const { return m_count; }

private:
    void tick();
    void show(const QString& text);

    QPointer<QPushButton> m_button;
    QPointer<QLabel> m_label;
    int m_count = kSeconds;
    Scheduler::TimerId m_timer = 0;
};

// The older screens' send-code button: orange, rounded, its text in a
// label of its own (the countdown's label).
QPushButton* makeVerifyButton(QWidget* parent, QLabel** titleLabel);
