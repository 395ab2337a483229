#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace shopserver {

// Wrong verification-code tries in a sliding window, per number (telephone
// or e-mail address) and per client address. Past either limit every check
// of that number, or from that client, is refused until the oldest wrong try
// of the window has aged out: a six-digit code must not be found by guessing.
// Kept in memory; windows that have passed are dropped.
class DemoCodeGuard {
public:
    static constexpr int kWrongTriesPerNumber = 10;
    static constexpr int kWrongTriesPerClient = 30;
    static constexpr qint64 kWindowMs = 60 * 60 * 1000;

    bool isLocked(const QString& number, const QString& client, qint64 nowMs);
    void countWrongTry(const QString& number, const QString& client, qint64 nowMs);
    void clear();

private:
    // Times of the wrong tries still in the window, oldest first.
    using Tries = QList<qint64>;

    static void expire(Tries& tries, qint64 nowMs);
    void sweep(qint64 nowMs);

    QHash<QString, Tries> m_byNumber;
    QHash<QString, Tries> m_byClient;
    int m_triesSinceSweep = 0;
};

} // namespace shopserver
