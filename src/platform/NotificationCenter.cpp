/*
 * Observers are kept in one vector in registration order, each with a unique increasing id and a
 * guarded owner. Posting first collects the ids of matching observers, then looks each one up
 * again before calling it. An observer removed during delivery is skipped, and one added during
 * delivery waits for the next post. Observers whose owner has died are swept out on every removal
 * and after every post. Adding the same owner and name twice delivers twice.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, Handler handler)
{
    // A null owner or an empty handler is dropped silently.
    if (!owner || !handler)
        return;
    m_observers.push_back(Observer{m_next++, owner, name, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject* owner)
{
    std::erase_if(m_observers, [owner](const Observer& o) { return o.owner == owner || !o.owner; });
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name)
{
    std::erase_if(m_observers, [&](const Observer& o) {
        return (o.owner == owner && o.name == name) || !o.owner;
    });
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object)
{
    // Handlers may add or remove observers; deliver to those present now.
    std::vector<quint64> ids;
    for (const Observer& o : m_observers)
        if (o.name == name && o.owner)
            ids.push_back(o.id);
    for (quint64 id : ids) {
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [id](const Observer& o) { return o.id == id; });
        if (it == m_observers.end() || !it->owner)
            continue;
        // Copied because the handler may remove its own observer, which would destroy the stored
        // std::function while it runs.
        Handler handler = it->handler;
        handler(object);
    }
    // Sweeps out owners destroyed before or during this delivery.
    std::erase_if(m_observers, [](const Observer& o) { return !o.owner; });
}

int NotificationCenter::observerCount(const QString& name) const
{
    return int(std::count_if(m_observers.begin(), m_observers.end(),
                             [&](const Observer& o) { return o.name == name && o.owner; }));
}
