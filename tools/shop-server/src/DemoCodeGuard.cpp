/*
 * Counts wrong verification-code tries and code sends over sliding windows, and decides from those
 * counts which numbers are locked and which requesters may be sent another code. DemoCodeGuard
 * keeps one list of wrong-try times per number plus a per-minute shop-wide tally, and
 * countWrongTry updates both. Sweeps drop numbers whose windows have passed and queue their keys
 * for takeDropped. restore and restoreShopWide load kept state back. DemoCodeBudget keeps send
 * times per requester key and trims them lazily on each check.
 */
#include "DemoCodeGuard.h"

#include <algorithm>

namespace shopserver {

namespace {
// Every so many wrong tries, windows of numbers no longer tried are dropped.
constexpr int kSweepEvery = 256;
constexpr qint64 kMinuteMs = 60 * 1000;
} // namespace

void DemoCodeGuard::expire(Number& number, qint64 nowMs)
{
    // Tries are appended in time order, so the loop can stop at the first one still inside the
    // window; a try at 0 ms is dropped at 3,600,000 ms, because a difference equal to the window
    // counts as passed.
    while (!number.tries.isEmpty() && nowMs - number.tries.first() >= kWindowMs)
        number.tries.removeFirst();
}

bool DemoCodeGuard::isLocked(const QString& number, qint64 nowMs)
{
    const auto it = m_byNumber.find(number);
    if (it == m_byNumber.end())
        return false;
    // Aged tries are removed from the stored entry before the check, so a number whose tenth try
    // has just left the hour reads as unlocked.
    expire(*it, nowMs);
    return isLocked(*it, nowMs);
}

bool DemoCodeGuard::isLocked(const Number& number, qint64 nowMs)
{
    // Either rule locks the number. With lockedAtMs 1,000, the number stays locked up to 3,600,999
    // ms and is free again at 3,601,000 ms.
    return (number.lockedAtMs && nowMs - *number.lockedAtMs < kWindowMs) || number.tries.size() >= kWrongTriesPerNumber;
}

std::optional<DemoCodeGuard::Number> DemoCodeGuard::number(const QString& number) const
{
    const auto it = m_byNumber.constFind(number);
    if (it == m_byNumber.constEnd())
        return std::nullopt;
    return *it;
}

void DemoCodeGuard::restore(const QString& number, const Number& kept)
{
    // An entry for a number already kept is always overwritten, but a new number is taken only
    // while fewer than kMaxNumbers are kept.
    if (m_byNumber.size() < kMaxNumbers || m_byNumber.contains(number))
        m_byNumber.insert(number, kept);
}

void DemoCodeGuard::restoreShopWide(const QList<Minute>& minutes)
{
    m_shopWide = minutes;
    // Sorted oldest first because shopWideTries trims from the front and countWrongTry compares
    // only the last minute.
    std::sort(m_shopWide.begin(), m_shopWide.end(), [](const Minute& a, const Minute& b) { return a.minute < b.minute; });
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
    // Measured before this try is added, so the 101st wrong try in the hour is the first one that
    // locks its number.
    const bool guessedAt = shopWideTries(nowMs) >= kWrongTriesShopWide;
    // The bucket is the whole minute of the steady clock: 125,000 ms falls in minute 2.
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
        // The shop-wide count above has already been raised, so a try on a number that cannot be
        // kept still moves the shop toward its limit.
        if (m_byNumber.size() >= kMaxNumbers)
            return WrongTry::NotKept;
        it = m_byNumber.insert(number, Number());
    }
    it->tries.append(nowMs);
    if (!guessedAt)
        return WrongTry::Counted;
    // The lock runs for a full window from this try, even if the number's own tries age out
    // earlier.
    it->lockedAtMs = nowMs;
    return WrongTry::LocksNumber;
}

void DemoCodeGuard::sweep(qint64 nowMs)
{
    m_triesSinceSweep = 0;
    m_lastSweepMs = nowMs;
    for (auto it = m_byNumber.begin(); it != m_byNumber.end();) {
        expire(*it, nowMs);
        // A number that has no tries left and no lock still in force carries nothing, and the
        // caller learns its key through takeDropped.
        if (it->tries.isEmpty() && !isLocked(*it, nowMs)) {
            m_dropped << it.key();
            it = m_byNumber.erase(it);
        } else {
            ++it;
        }
    }
}

void DemoCodeGuard::clear()
{
    m_byNumber.clear();
    m_dropped.clear();
    m_shopWide.clear();
    m_triesSinceSweep = 0;
    m_lastSweepMs = 0;
}

qint64 DemoCodeBudget::windowOf(const QString& requester)
{
    // The kind of requester is read from the key prefix that member() writes; every other key gets
    // the guest window.
    return isMember(requester) ? kMemberWindowMs : kGuestWindowMs;
}

bool DemoCodeBudget::maySend(const QString& requester, qint64 nowMs)
{
    const auto it = m_sends.find(requester);
    // A requester with no sends on record may always be sent a code.
    if (it == m_sends.end())
        return true;
    const qint64 window = windowOf(requester);
    while (!it->isEmpty() && nowMs - it->first() >= window)
        it->removeFirst();
    // All guests asking for one purpose share a single key, so they share this one limit.
    return it->size() < (isMember(requester) ? kSendsPerMember : kGuestSendsPerMinute);
}

void DemoCodeBudget::countSend(const QString& requester, qint64 nowMs)
{
    // Requesters whose windows are over are dropped now and then: a member
    // is counted only while he has sends in his window.
    if (nowMs >= m_nextSweepMs) {
        for (auto it = m_sends.begin(); it != m_sends.end();) {
            // The last send is the newest, so once it is outside the window, all the sends in the
            // list are too.
            if (it->isEmpty() || nowMs - it->last() >= windowOf(it.key()))
                it = m_sends.erase(it);
            else
                ++it;
        }
        // The full walk over all requesters happens at most once every ten minutes, however many
        // sends are counted.
        m_nextSweepMs = nowMs + kMemberWindowMs;
    }
    m_sends[requester].append(nowMs);
}

} // namespace shopserver
