/*
 * Counts events per key in a sliding window: each key's times are kept oldest first, expire()
 * drops any a full window old, and take() records one only while fewer than the limit remain.
 */
#include "DemoRate.h"

namespace shopserver {

DemoRate::DemoRate(int limit, qint64 windowMs, int maxKeys)
    : m_limit(limit)
    , m_windowMs(windowMs)
    , m_maxKeys(maxKeys)
{
}

void DemoRate::expire(QList<qint64>& events, qint64 nowMs) const
{
    while (!events.isEmpty() && nowMs - events.first() >= m_windowMs)
        events.removeFirst();
}

bool DemoRate::take(const QString& key, qint64 nowMs)
{
    auto it = m_events.find(key);
    if (it == m_events.end()) {
        // At the key cap, keys whose events have all expired are erased first; a new key is
        // refused only if none was.
        if (m_events.size() >= m_maxKeys) {
            for (auto other = m_events.begin(); other != m_events.end();) {
                expire(*other, nowMs);
                other = other->isEmpty() ? m_events.erase(other) : std::next(other);
            }
            if (m_events.size() >= m_maxKeys)
                return false;
        }
        it = m_events.insert(key, {});
    }
    expire(*it, nowMs);
    if (it->size() >= m_limit)
        return false;
    it->append(nowMs);
    return true;
}

} // namespace shopserver
