/*
 * Retries one attempt callback with a doubling delay, and fires a waiting retry early when the
 * network monitor reports any reachable status.
 */
#include "core/network/ShopRetry.h"

#include "platform/Reachability.h"

#include <algorithm>

ShopRetry::ShopRetry(QObject* owner, std::function<void()> attempt) : QObject(owner), m_attempt(std::move(attempt))
{
    connect(&Reachability::sharedManager(), &Reachability::statusChanged, this, [this](Reachability::Status status) {
        if (status != Reachability::Status::NotReachable && isWaiting())
            attemptNow();
    });
}

void ShopRetry::unanswered()
{
    cancel();
    // Delays run 2, 4, 8, 16, 30, 30… seconds. answered() resets m_delay to 0, so the next call
    // starts again at 2.
    m_delay = m_delay <= 0 ? kFirstDelay : std::min(m_delay * 2, kLongestDelay);
    m_timer = Scheduler::instance().after(m_delay, this, [this] {
        // Cleared before the attempt runs, so isWaiting() is false during it.
        m_timer = 0;
        if (m_attempt)
            m_attempt();
    });
}

void ShopRetry::answered()
{
    cancel();
    m_delay = 0;
}

void ShopRetry::cancel()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
    m_timer = 0;
}

bool ShopRetry::isWaiting() const
{
    return m_timer != 0 && Scheduler::instance().isActive(m_timer);
}

void ShopRetry::attemptIfWaiting()
{
    if (isWaiting())
        attemptNow();
}

void ShopRetry::attemptNow()
{
    cancel();
    if (m_attempt)
        m_attempt();
}
