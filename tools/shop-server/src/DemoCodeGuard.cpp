#include "DemoCodeGuard.h"

namespace shopserver {

namespace {
// Every so many wrong tries, windows of numbers no longer tried are dropped.
constexpr int kSweepEvery = 256;
constexpr qint64 kMinuteMs = 60 * 1000;
} // namespace

void DemoCodeGuard::expire(Number& number, qint64 nowMs)
{
    while (!number.tries.isEmpty() && nowMs - number.tries.first() >= kWindowMs)
        number.tries.removeFirst();
}

bool DemoCodeGuard::isLocked(const QString& number, qint64 nowMs)
{
    const auto it = m_byNumber.find(number);
    if (it == m_byNumber.end())
        return false;
    expire(*it, nowMs);
    return it->lockedUntilMs > nowMs || it->tries.size() >= kWrongTriesPerNumber;
}

int DemoCodeGuard::shopWideTries(qint64 nowMs)
{
    // A minute leaves the window once its last moment has.
    while (!m_shopWide.isEmpty() && nowMs - (m_shopWide.first().minute + 1) * kMinuteMs >= kWindowMs)
        m_shopWide.removeFirst();
    int tries = 0;
    for (const Minute& m : std::as_const(m_shopWide))
        tries += m.tries;
    return tries;
}

DemoCodeGuard::WrongTry DemoCodeGuard::countWrongTry(const QString& number, qint64 nowMs)
{
    const bool guessedAt = shopWideTries(nowMs) >= kWrongTriesShopWide;
    const qint64 minute = nowMs / kMinuteMs;
    if (m_shopWide.isEmpty() || m_shopWide.last().minute != minute)
        m_shopWide.append(Minute{minute, 0});
    ++m_shopWide.last().tries;

    if (++m_triesSinceSweep >= kSweepEvery)
        sweep(nowMs);
    auto it = m_byNumber.find(number);
    if (it == m_byNumber.end()) {
        // A full table is swept at most once a minute: each sweep walks it all.
        if (m_byNumber.size() >= kMaxNumbers && nowMs - m_lastSweepMs >= kMinuteMs)
            sweep(nowMs);
        if (m_byNumber.size() >= kMaxNumbers)
            return WrongTry::NotKept;
        it = m_byNumber.insert(number, Number());
    }
    it->tries.append(nowMs);
    if (!guessedAt)
        return WrongTry::Counted;
    it->lockedUntilMs = nowMs + kWindowMs;
    return WrongTry::LocksNumber;
}

void DemoCodeGuard::sweep(qint64 nowMs)
{
    m_triesSinceSweep = 0;
    m_lastSweepMs = nowMs;
    for (auto it = m_byNumber.begin(); it != m_byNumber.end();) {
        expire(*it, nowMs);
        it = it->tries.isEmpty() && it->lockedUntilMs <= nowMs ? m_byNumber.erase(it) : std::next(it);
    }
}

void DemoCodeGuard::clear()
{
    m_byNumber.clear();
    m_shopWide.clear();
    m_triesSinceSweep = 0;
    m_lastSweepMs = 0;
}

} // namespace shopserver
