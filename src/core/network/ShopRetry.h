#pragma once
#include "platform/Scheduler.h"

#include <QObject>
#include <functional>

// Asks again while the shop gives no answer: after 2 s, then twice as long
// each time up to every 30 s (on the scheduler's clock), and at once when the
// network turns reachable again. A stopped shop and a paused one look alike
// to the network monitor, which only sees the device's own link; the
// back-off is what finds the shop back.
//
// Lives as a child of its owner and stops with it. Nothing runs until the
// first unanswered().
class ShopRetry : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstDelay = 2;
    static constexpr double kLongestDelay = 30;

    ShopRetry(QObject* owner, std::function<void()> attempt);

    // The last attempt had no answer: the next one is due after the back-off.
    void unanswered();
    // The shop answered: nothing more is tried, and the next unanswered()
    // starts the back-off afresh.
    void answered();
    // Drops a due attempt without an answer (its caller asks at once instead).
    void cancel();
    // An attempt is due.
    bool isWaiting() const;
    // The member is back (the screen shows again): a due attempt runs now.
    void attemptIfWaiting();
    // The delay before the attempt now due.
    double currentDelay() const { return m_delay; }

private:
    void attemptNow();

    std::function<void()> m_attempt;
    Scheduler::TimerId m_timer = 0;
    double m_delay = 0;
};
