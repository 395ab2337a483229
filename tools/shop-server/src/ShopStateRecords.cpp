// The tables ShopState keeps on disk only: a row of "records" per record and
// the rows of "record_keys" that index it (see ShopState.h).
#include "ShopState.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace shopserver {

namespace {

// One table held only on disk, with the field lists whose values are written into record_keys for
// lookup.
struct DiskTable {
    const char* name;
    // Each index: fields joined by ",", its key their texts joined by kKeySeparator.
    std::initializer_list<const char*> indexes;
};

// The tables that grow with what members and guests do. An order is found
// by its id or number, listed by its member, and the open ones are closed
// when their time is over; the undated seeded ones carry "age_seconds".
const DiskTable kDiskTables[] = {
    {"feedbacks", {}},
    {"orders", {"order_id", "order_sn", "user_id", "status", "user_id,status", "age_seconds"}},
    {"store_comments", {"comment_id", "store_id", "user_id"}},
    {"comment_files", {"file_id", "user_id"}},
    {"collects", {"user_id", "user_id,item_type,item_id"}},
    {"bankcard_trades", {"req_no", "order_sn"}},
    {"messaging_prepays", {"prepayid", "order_sn"}},
    {"dod_ledger", {"entry_id", "user_id", "order_id"}},
};

// Joins the texts of a multi-field key into one string: user 7 with status 2 becomes "7", then
// this character, then "2".
const QChar kKeySeparator = QChar(0x1f);

const DiskTable* diskTable(const QString& name)
{
    const auto it = std::find_if(std::begin(kDiskTables), std::end(kDiskTables),
                                 [&](const DiskTable& table) { return name == QLatin1String(table.name); });
    return it == std::end(kDiskTables) ? nullptr : it;
}

// As DemoShop::text(): ids may be kept as strings or numbers.
QString keyText(const QJsonValue& value)
{
    // With 15 significant digits the number 42 prints as "42", matching the string "42", so both
    // forms of an id share one key. Other JSON types give an empty text.
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// The index's key of the record; nothing when it lacks one of the fields.
std::optional<QString> keyOf(const QJsonObject& row, const char* index)
{
    QStringList parts;
    // Each field must be present; a field that is present but null still counts and adds an empty
    // part.
    for (const QString& field : QString::fromLatin1(index).split(u',')) {
        if (!row.contains(field))
            return std::nullopt;
        parts << keyText(row.value(field));
    }
    return parts.join(kKeySeparator);
}

} // namespace

bool ShopState::isKeptOnDisk(const QString& table)
{
    return diskTable(table) != nullptr;
}

QStringList ShopState::tablesKeptOnDisk()
{
    QStringList names;
    for (const DiskTable& table : kDiskTables)
        names << QLatin1String(table.name);
    return names;
}

bool ShopState::isIndexed(const QString& table, const QString& fields)
{
    const DiskTable* kept = diskTable(table);
    // The field list must match an index exactly, order included: "user_id,status" is indexed,
    // "status,user_id" is not.
    return kept && std::any_of(kept->indexes.begin(), kept->indexes.end(),
                               [&](const char* index) { return fields == QLatin1String(index); });
}

QString ShopState::indexSignature()
{
    QStringList tables;
    for (const DiskTable& table : kDiskTables) {
        QStringList indexes;
        for (const char* index : table.indexes)
            indexes << QLatin1String(index);
        // Gives text such as "feedbacks:|orders:order_id;order_sn;...", so any change to a table's
        // indexes changes the result.
        tables << QLatin1String(table.name) + QLatin1Char(':') + indexes.join(QLatin1Char(';'));
    }
    return tables.join(QLatin1Char('|'));
}

void ShopState::writeKeys(const QString& name, qint64 pos, const QJsonObject& row)
{
    const DiskTable* kept = diskTable(name);
    // Tables without indexes write no keys, and nothing is written after a failed step.
    if (!kept || m_failed)
        return;
    for (const char* index : kept->indexes) {
        // A record missing a field of an index is simply absent from it. OR IGNORE keeps the first
        // row when an identical key row is already there.
        if (const std::optional<QString> key = keyOf(row, index))
            execBound(QStringLiteral("INSERT OR IGNORE INTO record_keys (name, idx, value, pos) VALUES (?, ?, ?, ?)"),
                      {name, QString::fromLatin1(index), *key, pos});
    }
}

// Works on the connection directly, not through execBound, so it ignores and leaves m_failed
// unchanged and reports errors only through error. All keys are deleted first, then every indexed
// table's records refilled.
bool ShopState::rebuildKeys(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("DELETE FROM record_keys"))) {
        *error = query.lastError().text();
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO record_keys (name, idx, value, pos) VALUES (?, ?, ?, ?)"));
    for (const DiskTable& table : kDiskTables) {
        // Tables without indexes, such as "feedbacks", have no keys to rebuild.
        if (table.indexes.size() == 0)
            continue;
        query.prepare(QStringLiteral("SELECT pos, record FROM records WHERE name = ?"));
        query.addBindValue(QLatin1String(table.name));
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
        while (query.next()) {
            // Damage found before anything is written: the folder stays as it was.
            if (!decode(QLatin1String(table.name), query.value(1).toString())) {
                *error = QStringLiteral("record %1 of \"%2\" does not parse")
                             .arg(query.value(0).toLongLong() + 1)
                             .arg(QLatin1String(table.name));
                return false;
            }
            // decode above only checks the text; keys come from the record as stored, without
            // rebased addresses.
            const QJsonObject row = QJsonDocument::fromJson(query.value(1).toString().toUtf8()).object();
            for (const char* index : table.indexes) {
                const std::optional<QString> key = keyOf(row, index);
                if (!key)
                    continue;
                insert.addBindValue(QLatin1String(table.name));
                insert.addBindValue(QLatin1String(index));
                insert.addBindValue(*key);
                insert.addBindValue(query.value(0));
                if (!insert.exec()) {
                    *error = insert.lastError().text();
                    return false;
                }
            }
        }
    }
    return true;
}

qint64 ShopState::appendRecord(const QString& name, const QJsonValue& row)
{
    // OR IGNORE leaves an existing top value as it is and only marks a new name as a table.
    execBound(QStringLiteral("INSERT OR IGNORE INTO top_values (name, value) VALUES (?, NULL)"), {name});
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // The next position is one past the largest, so a gap left by removeRecord is never reused; an
    // empty table starts at 0, as it also does when the query fails.
    query.prepare(QStringLiteral("SELECT coalesce(max(pos) + 1, 0) FROM records WHERE name = ?"));
    query.addBindValue(name);
    const qint64 pos = query.exec() && query.next() ? query.value(0).toLongLong() : 0;
    // Releases the select before the insert runs on the same connection.
    query.finish();
    execBound(QStringLiteral("INSERT INTO records (name, pos, record) VALUES (?, ?, ?)"), {name, pos, encode(name, row)});
    writeKeys(name, pos, row.toObject());
    return pos;
}

void ShopState::updateRecord(const QString& name, qint64 pos, const QJsonObject& row)
{
    execBound(QStringLiteral("UPDATE records SET record = ? WHERE name = ? AND pos = ?"), {encode(name, row), name, pos});
    // The old keys are dropped before writing new ones, so a changed field leaves no stale key
    // pointing at this position.
    execBound(QStringLiteral("DELETE FROM record_keys WHERE name = ? AND pos = ?"), {name, pos});
    writeKeys(name, pos, row);
}

void ShopState::removeRecord(const QString& name, qint64 pos)
{
    execBound(QStringLiteral("DELETE FROM records WHERE name = ? AND pos = ?"), {name, pos});
    execBound(QStringLiteral("DELETE FROM record_keys WHERE name = ? AND pos = ?"), {name, pos});
}

void ShopState::replaceRecords(const QString& name, const QJsonArray& rows)
{
    // Positions restart at 0 and run to the row count minus one.
    execBound(QStringLiteral("INSERT OR REPLACE INTO top_values (name, value) VALUES (?, NULL)"), {name});
    execBound(QStringLiteral("DELETE FROM records WHERE name = ?"), {name});
    execBound(QStringLiteral("DELETE FROM record_keys WHERE name = ?"), {name});
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const bool prepared = query.prepare(QStringLiteral("INSERT INTO records (name, pos, record) VALUES (?, ?, ?)"));
    for (qsizetype i = 0; i < rows.size() && !m_failed; ++i) {
        query.addBindValue(name);
        query.addBindValue(qint64(i));
        query.addBindValue(encode(name, rows.at(i)));
        if (!prepared || !query.exec()) {
            m_failed = true;
            m_failure = query.lastError().text();
        }
        // Called even when the insert failed, but writeKeys then returns at once.
        writeKeys(name, i, rows.at(i).toObject());
    }
}

QJsonArray ShopState::readRecords(const QString& name) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT record FROM records WHERE name = ? ORDER BY pos"));
    query.addBindValue(name);
    QJsonArray rows;
    if (!query.exec())
        return rows;
    // A record that does not parse is skipped here; read has already checked every disk-kept
    // record at the start.
    while (query.next()) {
        if (const std::optional<QJsonValue> row = decode(name, query.value(0).toString()))
            rows.append(*row);
    }
    return rows;
}

qint64 ShopState::recordCount(const QString& name) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT count(*) FROM records WHERE name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

QList<ShopState::Record> ShopState::findRecords(const QString& name, const QString& index, const QStringList& values,
                                                qsizetype limit) const
{
    QList<Record> found;
    // A field list that is not one of the table's indexes finds nothing.
    if (!isIndexed(name, index))
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The key's own order is the table's within one value; no ORDER BY,
    // which the planner would take from the index by position, reading
    // every key of the table.
    const QString match = values.isEmpty() ? QString() : QStringLiteral(" AND k.value = ?");
    // With values given, the limit goes into the SQL; with none, every keyed record is read and
    // cut after sorting. A negative limit means no limit.
    const QString most = limit >= 0 && !values.isEmpty() ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
    query.prepare(QStringLiteral("SELECT r.pos, r.record FROM record_keys k JOIN records r ON r.name = k.name AND r.pos = k.pos"
                                 " WHERE k.name = ? AND k.idx = ?")
                  + match + most);
    query.addBindValue(name);
    query.addBindValue(index);
    if (!values.isEmpty())
        query.addBindValue(values.join(kKeySeparator));
    if (!query.exec())
        return found;
    while (query.next()) {
        if (const std::optional<QJsonValue> row = decode(name, query.value(1).toString()))
            found.append(Record{query.value(0).toLongLong(), row->toObject()});
    }
    // Without values every record holding the index's fields is listed; sorting by position
    // restores table order before the limit is applied.
    if (values.isEmpty()) {
        std::stable_sort(found.begin(), found.end(), [](const Record& a, const Record& b) { return a.pos < b.pos; });
        if (limit >= 0 && found.size() > limit)
            found.resize(limit);
    }
    return found;
}

qint64 ShopState::countRecords(const QString& name, const QString& index, const QStringList& values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Unlike findRecords there is no isIndexed check: an unknown index simply counts 0. An empty
    // values list joins to an empty key.
    query.prepare(QStringLiteral("SELECT count(*) FROM record_keys WHERE name = ? AND idx = ? AND value = ?"));
    query.addBindValue(name);
    query.addBindValue(index);
    query.addBindValue(values.join(kKeySeparator));
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

qint64 ShopState::largestKey(const QString& name, const QString& field) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // field must be an index's name. In SQLite a non-numeric key casts to 0, and no keys give
    // NULL, read as 0.
    query.prepare(QStringLiteral("SELECT max(CAST(value AS INTEGER)) FROM record_keys WHERE name = ? AND idx = ?"));
    query.addBindValue(name);
    query.addBindValue(field);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

QString ShopState::metaValue(const QString& key) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    query.addBindValue(key);
    // A missing key and a failed query both give an empty string.
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

void ShopState::writeMeta(const QString& key, const QString& value)
{
    // Goes through execBound, so it belongs to the current change and is skipped after a failed
    // step.
    execBound(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

} // namespace shopserver
