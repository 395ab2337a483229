// The answers kept for writes sent again (see DemoRepeats), in the table
// "answers" of the state's database, each with the owner it counts against.
#include "ShopState.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace shopserver {

// Finds the answer kept for a slot only if it was kept at or after sinceMs, so an older row counts
// as absent even though it stays in the table until forgetAnswersBefore deletes it; a failed query
// also gives nothing.
std::optional<ShopState::KeptAnswer> ShopState::keptAnswer(const QString& slot, qint64 sinceMs) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT status, content_type, body FROM answers WHERE slot = ? AND kept_ms >= ?"));
    query.addBindValue(slot);
    query.addBindValue(sinceMs);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return KeptAnswer{query.value(0).toInt(), query.value(1).toByteArray(), query.value(2).toByteArray()};
}

// Sums one owner's answers inside the window: their count, the bytes of their bodies and the
// earliest kept time. COALESCE turns the empty sum into 0, and the NULL minimum of no rows reads
// as 0; a failed query gives a default AnswerUse.
ShopState::AnswerUse ShopState::answersOf(const QString& owner, qint64 sinceMs) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(size), 0), MIN(kept_ms) FROM answers"
                                 " WHERE owner = ? AND kept_ms >= ?"));
    query.addBindValue(owner);
    query.addBindValue(sinceMs);
    if (!query.exec() || !query.next())
        return {};
    return AnswerUse{query.value(0).toInt(), query.value(1).toLongLong(), query.value(2).toLongLong()};
}

void ShopState::keepAnswer(const QString& slot, const QString& owner, qint64 keptMs, const KeptAnswer& answer)
{
    // The stored size is the body's byte count, which answersOf sums. OR REPLACE lets a row that
    // clashes on a unique key be overwritten instead of failing the change.
    execBound(QStringLiteral("INSERT OR REPLACE INTO answers (slot, owner, kept_ms, size, status, content_type, body)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {slot, owner, keptMs, qint64(answer.body.size()), answer.status, answer.contentType, answer.body});
}

// Ignores the window: the owner's row with the smallest kept_ms goes, however old. Returns false
// when the owner has none or the lookup fails.
bool ShopState::forgetOldestAnswerOf(const QString& owner)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT slot FROM answers WHERE owner = ? ORDER BY kept_ms LIMIT 1"));
    query.addBindValue(owner);
    if (!query.exec() || !query.next())
        return false;
    const QString slot = query.value(0).toString();
    // Releases the select before the delete runs on the same connection.
    query.finish();
    return execBound(QStringLiteral("DELETE FROM answers WHERE slot = ?"), {slot});
}

void ShopState::forgetAnswersBefore(qint64 ms)
{
    // Applies to every owner at once.
    execBound(QStringLiteral("DELETE FROM answers WHERE kept_ms < ?"), {ms});
}

} // namespace shopserver
