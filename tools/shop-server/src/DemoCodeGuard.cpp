#include "DemoCodeGuard.h"

namespace shopserver {

namespace {
// Every so many wrong tries, windows of numbers no longer tried are dropped.
constexpr int kSweepEvery = 256;
} // namespace

void DemoCodeGuard::expire(Tries& tries, qint64 nowMs)
{
    while (!tries.isEmpty() && nowMs - tries.first() >= kWindowMs)
        tries.removeFirst();
}

bool DemoCodeGuard::isLocked(const QString& number, const QString& client, qint64 nowMs)
{
    auto full = [nowMs](QHash<QString, Tries>& table, const QString& key, int limit) {
        const auto it = table.find(key);
        if (it == table.end())
            return false;
        expire(*it, nowMs);
        return it->size() >= limit;
    };
    return full(m_byNumber, number, kWrongTriesPerNumber) || full(m_byClient, client, kWrongTriesPerClient);
}

void DemoCodeGuard::countWrongTry(const QString& number, const QString& client, qint64 nowMs)
{
    m_byNumber[number].append(nowMs);
    m_byClient[client].append(nowMs);
    if (++m_triesSinceSweep >= kSweepEvery)
        sweep(nowMs);
}

void DemoCodeGuard::sweep(qint64 nowMs)
{
    m_triesSinceSweep = 0;
    for (QHash<QString, Tries>* table : {&m_byNumber, &m_byClient}) {
        for (auto it = table->begin(); it != table->end();) {
            expire(*it, nowMs);
            it = it->isEmpty() ? table->erase(it) : std::next(it);
        }
    }
}

void DemoCodeGuard::clear()
{
    m_byNumber.clear();
    m_byClient.clear();
    m_triesSinceSweep = 0;
}

} // namespace shopserver
