#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace shopserver {

// At most `limit` events of each key in any window of `windowMs`, on the
// shop's steady clock (DemoShop::steadyMs()), so that a wall clock set back
// or ahead neither lifts the limit nor stretches it. At most `maxKeys`
// keys are counted at once; a new key past them is refused until some
// window is over. Kept in memory: a restart counts afresh.
class DemoRate {
public:
    DemoRate(int limit, qint64 windowMs, int maxKeys);

    // True, and the event counted, while the key is under its limit.
    bool take(const QString& key, qint64 nowMs);
    qsizetype keysKept() const { return m_events.size(); }

private:
    void expire(QList<qint64>& events, qint64 nowMs) const;

    int m_limit;
    qint64 m_windowMs;
    int m_maxKeys;
    QHash<QString, QList<qint64>> m_events; // key -> times in the window, oldest first
};

} // namespace shopserver
