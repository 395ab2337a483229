// ShopState's reading and writing: the data with its picture addresses
// rebased, the records, the transaction and each kind of change (see
// ShopState.h).
#include "ShopState.h"

#include "DemoPictures.h"
#include "ShopStateFailures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace shopserver {

using statefailures::damaged;
using statefailures::openFailure;

namespace {

// Addresses of the shop's pictures are kept from the root ("/images/...")
// and given the server's address when read.
const QString kStoredAddress = QStringLiteral("/");
// Only addresses leading into these folders are rebased; any other text under the server's base is
// left as it is.
const QLatin1String kServedFolders[] = {QLatin1String("images/"), QLatin1String("uploads/")};

// The address on the new base of a picture of the server on the old one;
// nothing for any other text.
std::optional<QString> rebasedAddress(const QString& text, const QString& from, const QString& to)
{
    if (!text.startsWith(from))
        return std::nullopt;
    const QStringView rest = QStringView(text).mid(from.size());
    for (const QLatin1String folder : kServedFolders) {
        if (rest.startsWith(folder))
            return to + rest.toString();
    }
    return std::nullopt;
}

// The record with the addresses in its table's picture fields moved;
// nothing when none moved, so that a walk over the data copies nothing.
std::optional<QJsonObject> rebasedRecord(const QString& table, const QJsonObject& record, const QString& from,
                                         const QString& to)
{
    // Created lazily on the first moved field, so a record with nothing to move is never copied.
    std::optional<QJsonObject> copy;
    for (const PictureField& field : pictureFields()) {
        if (field.table != table || !record.contains(field.key))
            continue;
        const QJsonValue value = record.value(field.key);
        std::optional<QJsonValue> moved;
        // An empty inner name means the field holds the address itself; otherwise it holds an
        // array of objects, each with the address under inner.
        if (field.inner.isEmpty()) {
            if (auto address = rebasedAddress(value.toString(), from, to))
                moved = *address;
        } else {
            QJsonArray elements = value.toArray();
            for (qsizetype i = 0; i < elements.size(); ++i) {
                QJsonObject element = elements.at(i).toObject();
                if (auto address = rebasedAddress(element.value(field.inner).toString(), from, to)) {
                    element.insert(field.inner, *address);
                    elements.replace(i, element);
                    // The whole array is taken after each moved element, so all elements changed
                    // before the loop ends are included.
                    moved = elements;
                }
            }
        }
        if (moved) {
            if (!copy)
                copy = record;
            copy->insert(field.key, *moved);
        }
    }
    return copy;
}

QJsonValue rebasedValue(const QString& table, const QJsonValue& value, const QString& from, const QString& to)
{
    // Values that are not objects, such as the numbers and strings among the top values, hold no
    // picture fields and pass unchanged.
    if (from == to || !value.isObject())
        return value;
    if (auto copy = rebasedRecord(table, value.toObject(), from, to))
        return *copy;
    return value;
}

} // namespace

// Reads each picture field's table back from the copy, so a table named by several fields keeps
// the moves of earlier passes; a table is written back only when one of its rows changed.
QJsonObject ShopState::rebased(const QJsonObject& data, const QString& from, const QString& to)
{
    if (from == to)
        return data;
    QJsonObject copy = data;
    for (const PictureField& field : pictureFields()) {
        QJsonArray rows = copy.value(field.table).toArray();
        bool changed = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (auto row = rebasedRecord(QString(field.table), rows.at(i).toObject(), from, to)) {
                rows.replace(i, *row);
                changed = true;
            }
        }
        if (changed)
            copy.insert(field.table, rows);
    }
    return copy;
}

QString ShopState::encode(const QString& table, const QJsonValue& value) const
{
    // Stored text always uses the root base "/", so the database stays valid when the server's
    // address changes.
    const QJsonValue stored = rebasedValue(table, value, m_serverAddress, kStoredAddress);
    // Records are objects; anything else goes in a one-element array.
    const QJsonDocument document = stored.isObject() ? QJsonDocument(stored.toObject())
                                                     : QJsonDocument(QJsonArray{stored});
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

std::optional<QJsonValue> ShopState::decode(const QString& table, const QString& text) const
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parsed);
    // An array that does not hold exactly one element cannot be a wrapped value and is treated as
    // damage.
    if (parsed.error != QJsonParseError::NoError || (document.isArray() && document.array().size() != 1))
        return std::nullopt;
    const QJsonValue stored = document.isObject() ? QJsonValue(document.object()) : document.array().at(0);
    // Reverses encode: root addresses get the server's current base.
    return rebasedValue(table, stored, kStoredAddress, m_serverAddress);
}

bool ShopState::read(Contents* contents, QString* error)
{
    // Fills contents in a fixed order: top values, memory-held records, a parse check of disk-kept
    // records, tokens, uploads, code state, the seeded mark. The first failure stops it, leaving
    // contents partly filled.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    auto fail = [&] {
        *error = openFailure(m_databaseFile, query.lastError());
        return false;
    };
    *contents = Contents();
    // Names are quoted into the SQL text, not bound, so they come only from kDiskTables.
    QStringList onDisk;
    for (const QString& name : tablesKeptOnDisk())
        onDisk << QStringLiteral("'%1'").arg(name);
    const QString notOnDisk = QStringLiteral(" WHERE name NOT IN (%1)").arg(onDisk.join(QLatin1Char(',')));
    if (!query.exec(QStringLiteral("SELECT name, value FROM top_values") + notOnDisk))
        return fail();
    // What no longer parses is damage: read past, its member or order would
    // be gone without a word.
    while (query.next()) {
        const QString name = query.value(0).toString();
        // A NULL value marks a name held as a table; it starts empty so a table with no records
        // still appears, and the grouping below replaces it when rows exist.
        if (query.value(1).isNull()) {
            contents->data.insert(name, QJsonArray());
            continue;
        }
        // Top values pass an empty table name to decode.
        const std::optional<QJsonValue> value = decode(QString(), query.value(1).toString());
        if (!value) {
            *error = damaged(m_databaseFile, QStringLiteral("the value \"%1\" does not parse").arg(name));
            return false;
        }
        contents->data.insert(name, *value);
    }
    if (!query.exec(QStringLiteral("SELECT name, record FROM records") + notOnDisk + QStringLiteral(" ORDER BY name, pos")))
        return fail();
    QString table;
    QJsonArray rows;
    // ORDER BY name, pos keeps each table's rows together and in position order, so each change of
    // name closes one finished table.
    auto flush = [&] {
        if (!table.isEmpty())
            contents->data.insert(table, rows);
    };
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (name != table) {
            flush();
            table = name;
            rows = QJsonArray();
        }
        const std::optional<QJsonValue> row = decode(name, query.value(1).toString());
        if (!row) {
            *error = damaged(m_databaseFile,
                             QStringLiteral("record %1 of \"%2\" does not parse").arg(rows.size() + 1).arg(name));
            return false;
        }
        rows.append(*row);
    }
    flush();
    // The records kept on disk are not read into the data, but checked all
    // the same: a damaged order is found at the start, not when asked for.
    if (!query.exec(QStringLiteral("SELECT name, pos, record FROM records WHERE name IN (%1) ORDER BY name, pos")
                        .arg(onDisk.join(QLatin1Char(',')))))
        return fail();
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!decode(name, query.value(2).toString())) {
            *error = damaged(m_databaseFile, QStringLiteral("record %1 of \"%2\" does not parse")
                                                 .arg(query.value(1).toLongLong() + 1)
                                                 .arg(name));
            return false;
        }
    }
    if (!query.exec(QStringLiteral("SELECT token, user_id, used_ms, replaces FROM tokens")))
        return fail();
    while (query.next())
        contents->tokens.insert(query.value(0).toString(),
                                Token{query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toString()});
    if (!query.exec(QStringLiteral("SELECT name, content_type FROM uploads")))
        return fail();
    while (query.next())
        contents->uploads.insert(query.value(0).toString(), query.value(1).toByteArray());
    if (!query.exec(QStringLiteral("SELECT kind, number, value FROM code_state")))
        return fail();
    while (query.next()) {
        const QJsonDocument value = QJsonDocument::fromJson(query.value(2).toByteArray());
        // A code or a count that does not parse is dropped, as if it had
        // expired: it holds nothing a member would miss.
        if (value.isObject())
            contents->codeState.append({query.value(0).toString(), query.value(1).toString(), value.object()});
    }
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'")))
        return fail();
    // Only the presence of the row counts, whatever value it holds.
    contents->seeded = query.next();
    return true;
}

// Must precede each change: it clears what the last change left, and a transaction that cannot
// start marks the change failed so every write is skipped and commit reports it.
void ShopState::begin()
{
    m_failed = false;
    m_failure.clear();
    m_addedFiles.clear();
    m_clearUploads = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_failed = true;
        m_failure = db.lastError().text();
    }
}

bool ShopState::commit(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The commit is tried only when no step failed; its own failure is handled like a failed step.
    if (!m_failed && !db.commit()) {
        m_failed = true;
        m_failure = db.lastError().text();
    }
    if (m_failed) {
        *error = QStringLiteral("the shop's database %1 did not take a change: %2").arg(m_databaseFile, m_failure);
        rollback();
        return false;
    }
    // Runs only after the commit succeeded, so a change that is not kept deletes no picture; files
    // written by this change stay.
    if (m_clearUploads && !m_uploadsFolder.isEmpty()) {
        // The seed replaced everything: pictures of the data before it go too.
        const QDir folder(m_uploadsFolder);
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (!m_addedFiles.contains(name))
                QFile::remove(folder.filePath(name));
        }
    }
    m_addedFiles.clear();
    m_clearUploads = false;
    return true;
}

void ShopState::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.rollback();
    // Pictures written for the change that was not kept.
    for (const QString& name : std::as_const(m_addedFiles))
        QFile::remove(QDir(m_uploadsFolder).filePath(name));
    m_addedFiles.clear();
    m_clearUploads = false;
    m_failed = false;
}

bool ShopState::exec(const QString& statement)
{
    return execBound(statement, {});
}

// Once a step has failed every later one is skipped, so m_failure keeps the first error and commit
// rolls the whole change back. A failed prepare counts as a failure too.
bool ShopState::execBound(const QString& statement, const QVariantList& values)
{
    if (m_failed)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    bool ok = query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok) {
        m_failed = true;
        m_failure = query.lastError().text();
    }
    return ok;
}

// Every table is emptied and the new data written in the same transaction; arrays become tables
// and anything else a top value.
void ShopState::replaceAll(const QJsonObject& data)
{
    for (const char* table : {"top_values", "records", "record_keys", "tokens", "uploads", "code_state", "answers"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Counters and steps done begin again with the data.
    exec(QStringLiteral("DELETE FROM meta WHERE key LIKE 'counter:%' OR key LIKE 'done:%'"));
    // Makes commit delete every uploaded file this change did not write.
    m_clearUploads = true;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (it.value().isArray())
            writeTable(it.key(), QJsonValue(QJsonValue::Undefined), it.value().toArray());
        else
            writeValue(it.key(), it.value());
    }
    exec(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', '1')"));
}

// Tables kept on disk are always rewritten whole. For other tables, "before" is the previous
// array; when it is not an array the name is reset to an empty table and all rows are added.
void ShopState::writeTable(const QString& name, const QJsonValue& before, const QJsonArray& rows)
{
    if (m_failed)
        return;
    if (isKeptOnDisk(name)) {
        replaceRecords(name, rows);
        return;
    }
    QJsonArray old;
    if (before.isArray()) {
        old = before.toArray();
    } else {
        execBound(QStringLiteral("INSERT OR REPLACE INTO top_values (name, value) VALUES (?, NULL)"), {name});
        execBound(QStringLiteral("DELETE FROM records WHERE name = ?"), {name});
    }
    // Positions follow the array: a changed record is rewritten, records
    // past the old end are added, those past the new end removed.
    const qsizetype common = std::min(old.size(), rows.size());
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    bool prepared = false;
    for (qsizetype i = 0; i < common && !m_failed; ++i) {
        if (old.at(i) == rows.at(i))
            continue;
        if (!prepared)
            prepared = query.prepare(QStringLiteral("UPDATE records SET record = ? WHERE name = ? AND pos = ?"));
        query.addBindValue(encode(name, rows.at(i)));
        query.addBindValue(name);
        query.addBindValue(qint64(i));
        if (!prepared || !query.exec()) {
            m_failed = true;
            m_failure = query.lastError().text();
        }
    }
    if (rows.size() > common && !m_failed) {
        // The same query is prepared again for the insert; the update's statement is not needed
        // past common.
        prepared = query.prepare(QStringLiteral("INSERT INTO records (name, pos, record) VALUES (?, ?, ?)"));
        for (qsizetype i = common; i < rows.size() && !m_failed; ++i) {
            query.addBindValue(name);
            query.addBindValue(qint64(i));
            query.addBindValue(encode(name, rows.at(i)));
            if (!prepared || !query.exec()) {
                m_failed = true;
                m_failure = query.lastError().text();
            }
        }
    }
    if (old.size() > common)
        execBound(QStringLiteral("DELETE FROM records WHERE name = ? AND pos >= ?"), {name, qint64(common)});
}

void ShopState::writeCodeState(const QString& kind, const QString& number, const QJsonObject& value)
{
    // Stored as compact JSON; read drops any value that does not parse back to an object.
    execBound(QStringLiteral("INSERT OR REPLACE INTO code_state (kind, number, value) VALUES (?, ?, ?)"),
              {kind, number, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact))});
}

void ShopState::removeCodeState(const QString& kind, const QString& number)
{
    execBound(QStringLiteral("DELETE FROM code_state WHERE kind = ? AND number = ?"), {kind, number});
}

void ShopState::writeValue(const QString& name, const QJsonValue& value)
{
    // Records and keys under the name go first, so a name that was a table leaves no rows behind.
    execBound(QStringLiteral("DELETE FROM records WHERE name = ?"), {name});
    execBound(QStringLiteral("DELETE FROM record_keys WHERE name = ?"), {name});
    execBound(QStringLiteral("INSERT OR REPLACE INTO top_values (name, value) VALUES (?, ?)"), {name, encode(QString(), value)});
}

void ShopState::addToken(const QString& token, const Token& record)
{
    execBound(QStringLiteral("INSERT OR REPLACE INTO tokens (token, user_id, used_ms, replaces) VALUES (?, ?, ?, ?)"),
              {token, record.userId, record.usedMs, record.replaces});
}

void ShopState::removeToken(const QString& token)
{
    execBound(QStringLiteral("DELETE FROM tokens WHERE token = ?"), {token});
}

QString ShopState::addUpload(const QString& stem, const QString& extension, const QByteArray& data,
                             const QByteArray& contentType)
{
    // The name is returned even when the change has failed or the file could not be written;
    // commit's result tells whether it was kept.
    const QDir folder(uploadsFolder());
    // Random, not counted: a name never comes back after --reset or a new
    // folder, where a client's cache may still hold the picture it named.
    QString name;
    do {
        // The 64-bit word becomes 16 hex digits, zero-padded: stem "a", word 255 and extension
        // "png" give "a_00000000000000ff.png". Drawing again while the name exists keeps it from
        // overwriting a file.
        const quint64 word = QRandomGenerator::system()->generate64();
        name = QStringLiteral("%1_%2.%3").arg(stem).arg(word, 16, 16, QLatin1Char('0')).arg(extension);
    } while (folder.exists(name));
    // After an earlier failure no file is written.
    if (m_failed)
        return name;
    // Made again when someone removed it while the server ran.
    makePrivateFolder(folder.path());
    QSaveFile file(folder.filePath(name));
    // The owner's only, as the rest of the state.
    if (m_uploadsFolder.isEmpty() || !file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(data) != data.size()
        || !file.commit()) {
        m_failed = true;
        m_failure = QStringLiteral("cannot write %1: %2").arg(folder.filePath(name), file.errorString());
        return name;
    }
    // Listed so rollback deletes the file, and so the clearing after a seed keeps it.
    m_addedFiles.append(name);
    // The row is written inside the transaction and goes with it on rollback.
    execBound(QStringLiteral("INSERT INTO uploads (name, content_type) VALUES (?, ?)"),
              {name, QString::fromLatin1(contentType)});
    return name;
}

} // namespace shopserver
