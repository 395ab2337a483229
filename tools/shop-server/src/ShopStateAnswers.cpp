// The answers kept for writes sent again (see DemoRepeats), in the table
// "answers" of the state's database.
#include "ShopState.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace shopserver {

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

void ShopState::keepAnswer(const QString& slot, qint64 keptMs, const KeptAnswer& answer)
{
    execBound(QStringLiteral("INSERT OR REPLACE INTO answers (slot, kept_ms, status, content_type, body)"
                             " VALUES (?, ?, ?, ?, ?)"),
              {slot, keptMs, answer.status, answer.contentType, answer.body});
}

void ShopState::forgetAnswersBefore(qint64 ms)
{
    execBound(QStringLiteral("DELETE FROM answers WHERE kept_ms < ?"), {ms});
}

} // namespace shopserver
