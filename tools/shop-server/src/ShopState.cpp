#include "ShopState.h"

#include "DemoPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace shopserver {

namespace {

// Bumped when the tables change shape; a newer database is refused.
const QString kSchemaVersion = QStringLiteral("1");
// Addresses of the shop's pictures are kept from the root ("/images/...")
// and given the server's address when read.
const QString kStoredAddress = QStringLiteral("/");
const QLatin1String kServedFolders[] = {QLatin1String("images/"), QLatin1String("uploads/")};
// Long enough for a reader that is just finishing, short enough that a
// start against a database held by another program fails quickly.
const int kBusyTimeoutMs = 500;

struct Table {
    const char* name;
    const char* create;
};
const Table kSchema[] = {
    {"meta", "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    // value NULL: the name is a table, its records are in "records".
    {"top_values", "CREATE TABLE top_values (name TEXT PRIMARY KEY, value TEXT)"},
    {"records", "CREATE TABLE records (name TEXT NOT NULL, pos INTEGER NOT NULL, record TEXT NOT NULL,"
                " PRIMARY KEY (name, pos)) WITHOUT ROWID"},
    {"tokens", "CREATE TABLE tokens (token TEXT PRIMARY KEY, user_id TEXT NOT NULL,"
               " used_ms INTEGER NOT NULL DEFAULT 0, replaces TEXT NOT NULL DEFAULT '')"},
    {"uploads", "CREATE TABLE uploads (name TEXT PRIMARY KEY, content_type TEXT NOT NULL)"},
};

// Tables added since the first databases: made at the next start when
// missing, since nothing was kept in them before.
const Table kLaterTables[] = {
    {"answers", "CREATE TABLE answers (slot TEXT PRIMARY KEY, kept_ms INTEGER NOT NULL,"
                " status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB NOT NULL)"},
};

// Columns added to the tokens since the first databases, which get them at
// their next start: each session's last use and the token it replaces.
const char* const kTokenColumns[][2] = {
    {"used_ms", "INTEGER NOT NULL DEFAULT 0"},
    {"replaces", "TEXT NOT NULL DEFAULT ''"},
};

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode { kBusy = 5, kLocked = 6, kReadOnly = 8, kCorrupt = 11, kFull = 13, kNotADatabase = 26 };

int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString damaged(const QString& file, const QString& what)
{
    return QStringLiteral("the shop's database %1 is damaged (%2). It was left as it is: move it away, or "
                          "start with --reset, to begin again from the demo data")
        .arg(file, what);
}

QString openFailure(const QString& file, const QSqlError& error)
{
    switch (sqliteCode(error)) {
    case kBusy:
    case kLocked:
        return QStringLiteral("the shop's database %1 is locked by another program; close that program and "
                              "start the server again")
            .arg(file);
    case kCorrupt:
    case kNotADatabase:
        return damaged(file, error.text());
    case kReadOnly:
        return QStringLiteral("the shop's database %1 is read-only (%2); the server keeps there what members do, "
                              "so make the file and its folder writable and start it again")
            .arg(file, error.databaseText());
    case kFull:
        return QStringLiteral("the folder of the shop's database %1 is full (%2); make room and start the server "
                              "again")
            .arg(file, error.databaseText());
    default:
        return QStringLiteral("cannot open the shop's database %1: %2").arg(file, error.text());
    }
}

// Why nothing can be written in `folder`, in a few words; empty when a
// file can be.
QString folderTrouble(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".shop-write-test")));
    int problem = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = errno;
    } else {
        // A block, as the database's next page would need.
        const QByteArray block(4096, '\0');
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        problem = written < 0 ? errno : (written < block.size() ? ENOSPC : 0);
        ::close(fd);
        ::unlink(probe.constData());
    }
    switch (problem) {
    case 0:
        return {};
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("it is read-only");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("it is full");
    default:
        return QString::fromLocal8Bit(std::strerror(problem));
    }
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

ShopState::ShopState() = default;

ShopState::~ShopState()
{
    close();
}

bool ShopState::openFolder(const QString& folder, Start start, QString* error)
{
    close();
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot make the shop's state folder %1").arg(path);
        return false;
    }
    const QDir dir(path);
    auto lock = std::make_unique<QLockFile>(dir.filePath(QStringLiteral("shop.lock")));
    // Held for the whole run, however long: only a dead owner frees it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        // A lock its dead owner left is not given up when the folder takes
        // no writes: say that, not who once held it.
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application)
            && processRunning(pid)) {
            *error = QStringLiteral("another shop server (process %1) is using %2; stop it first, or give this "
                                    "one another folder with --state")
                         .arg(pid)
                         .arg(path);
        } else if (const QString trouble = folderTrouble(path); !trouble.isEmpty()) {
            *error = QStringLiteral("cannot use the shop's state folder %1: %2").arg(path, trouble);
        } else {
            *error = QStringLiteral("cannot lock the shop's state folder %1 (%2)").arg(path, lock->fileName());
        }
        return false;
    }
    const QString database = dir.filePath(QLatin1String(kDatabaseName));
    if (start == Start::Reset) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(database + suffix);
        QDir(dir.filePath(QLatin1String(kUploadsName))).removeRecursively();
    }
    m_uploadsFolder = dir.filePath(QLatin1String(kUploadsName));
    if (!QDir().mkpath(m_uploadsFolder)) {
        *error = QStringLiteral("cannot make the shop's pictures folder %1").arg(m_uploadsFolder);
        return false;
    }
    const QFileInfo info(database);
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        *error = QStringLiteral("cannot read the shop's database %1").arg(database);
        return false;
    }
    if (!openDatabase(database, error))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool ShopState::openInMemory(QString* error)
{
    close();
    return openDatabase(QStringLiteral(":memory:"), error);
}

bool ShopState::openDatabase(const QString& file, QString* error)
{
    static std::atomic<int> connections{0};
    const QString name = QStringLiteral("heyuefang-shop-%1").arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            *error = QStringLiteral("Qt's SQLite driver (QSQLITE, Debian package libqt6sql6-sqlite) is missing");
            return false;
        }
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    m_connection = name;
    m_databaseFile = file;
    if (!checkAndPrepare(error)) {
        close();
        return false;
    }
    return true;
}

bool ShopState::checkAndPrepare(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.open()) {
        *error = openFailure(m_databaseFile, db.lastError());
        return false;
    }
    // Read before anything writes: a damaged or foreign file stays as it was.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        *error = openFailure(m_databaseFile, query.lastError());
        return false;
    }
    const QString verdict = query.next() ? query.value(0).toString() : QStringLiteral("no answer");
    if (verdict != u"ok") {
        *error = openFailure(m_databaseFile,
                             QSqlError(verdict, verdict, QSqlError::ConnectionError, QString::number(kCorrupt)));
        return false;
    }
    // WAL: a writer killed halfway leaves the last committed state; NORMAL
    // syncs at checkpoints, which loses nothing when only the process dies.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        *error = openFailure(m_databaseFile, query.lastError());
        return false;
    }
    query.finish();
    return prepareSchema(error);
}

bool ShopState::prepareSchema(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // IMMEDIATE takes the write lock now: a database another program holds
    // is found here, before anything is read into the shop.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *error = openFailure(m_databaseFile, query.lastError());
        return false;
    }
    auto fail = [&](const QString& failure) {
        *error = failure;
        query.finish();
        db.rollback();
        return false;
    };
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    if (present.isEmpty()) {
        for (const Table& table : kSchema) {
            if (!query.exec(QString::fromLatin1(table.create)))
                return fail(openFailure(m_databaseFile, query.lastError()));
        }
        for (const Table& table : kLaterTables) {
            if (!query.exec(QString::fromLatin1(table.create)))
                return fail(openFailure(m_databaseFile, query.lastError()));
        }
        query.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?)"));
        query.addBindValue(kSchemaVersion);
        if (!query.exec())
            return fail(openFailure(m_databaseFile, query.lastError()));
        query.finish();
        if (!db.commit())
            return fail(openFailure(m_databaseFile, db.lastError()));
        return true;
    }
    // A table gone is damage like a page gone: made anew, it would lose
    // what it held without a word.
    for (const Table& table : kSchema) {
        if (!present.contains(QLatin1String(table.name)))
            return fail(damaged(m_databaseFile, QStringLiteral("its table \"%1\" is missing").arg(table.name)));
    }
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    const QString schema = query.next() ? query.value(0).toString() : QString();
    if (schema.isEmpty())
        return fail(damaged(m_databaseFile, QStringLiteral("it does not say which version wrote it")));
    if (schema != kSchemaVersion) {
        return fail(QStringLiteral("the shop's database %1 was written by another version of the server (schema "
                                   "%2, this one reads %3); it was left as it is")
                        .arg(m_databaseFile, schema, kSchemaVersion));
    }
    // A database that takes no writes is refused now, not with every
    // change the members make; the try is rolled back.
    if (!query.exec(QStringLiteral("UPDATE meta SET value = value WHERE key = 'schema'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    if (!query.exec(QStringLiteral("SELECT name FROM pragma_table_info('tokens')")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    QStringList tokenColumns;
    while (query.next())
        tokenColumns << query.value(0).toString();
    bool added = false;
    for (const Table& table : kLaterTables) {
        if (present.contains(QLatin1String(table.name)))
            continue;
        if (!query.exec(QString::fromLatin1(table.create)))
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    for (const auto& [name, type] : kTokenColumns) {
        if (tokenColumns.contains(QLatin1String(name)))
            continue;
        if (!query.exec(QStringLiteral("ALTER TABLE tokens ADD COLUMN %1 %2").arg(QLatin1String(name), QLatin1String(type))))
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    query.finish();
    if (!added) {
        db.rollback();
        return true;
    }
    if (!db.commit())
        return fail(openFailure(m_databaseFile, db.lastError()));
    return true;
}

void ShopState::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_databaseFile.clear();
    m_uploadsFolder.clear();
    m_scratch.reset();
    m_lock.reset();
}

QString ShopState::uploadsFolder()
{
    if (m_uploadsFolder.isEmpty()) {
        m_scratch = std::make_unique<QTemporaryDir>();
        if (m_scratch->isValid())
            m_uploadsFolder = m_scratch->path();
    }
    return m_uploadsFolder;
}

namespace {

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
    std::optional<QJsonObject> copy;
    for (const PictureField& field : pictureFields()) {
        if (field.table != table || !record.contains(field.key))
            continue;
        const QJsonValue value = record.value(field.key);
        std::optional<QJsonValue> moved;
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
    if (from == to || !value.isObject())
        return value;
    if (auto copy = rebasedRecord(table, value.toObject(), from, to))
        return *copy;
    return value;
}

} // namespace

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
    if (parsed.error != QJsonParseError::NoError || (document.isArray() && document.array().size() != 1))
        return std::nullopt;
    const QJsonValue stored = document.isObject() ? QJsonValue(document.object()) : document.array().at(0);
    return rebasedValue(table, stored, kStoredAddress, m_serverAddress);
}

bool ShopState::read(Contents* contents, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    auto fail = [&] {
        *error = openFailure(m_databaseFile, query.lastError());
        return false;
    };
    *contents = Contents();
    if (!query.exec(QStringLiteral("SELECT name, value FROM top_values")))
        return fail();
    // What no longer parses is damage: read past, its member or order would
    // be gone without a word.
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (query.value(1).isNull()) {
            contents->data.insert(name, QJsonArray());
            continue;
        }
        const std::optional<QJsonValue> value = decode(QString(), query.value(1).toString());
        if (!value) {
            *error = damaged(m_databaseFile, QStringLiteral("the value \"%1\" does not parse").arg(name));
            return false;
        }
        contents->data.insert(name, *value);
    }
    if (!query.exec(QStringLiteral("SELECT name, record FROM records ORDER BY name, pos")))
        return fail();
    QString table;
    QJsonArray rows;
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
    if (!query.exec(QStringLiteral("SELECT token, user_id, used_ms, replaces FROM tokens")))
        return fail();
    while (query.next())
        contents->tokens.insert(query.value(0).toString(),
                                Token{query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toString()});
    if (!query.exec(QStringLiteral("SELECT name, content_type FROM uploads")))
        return fail();
    while (query.next())
        contents->uploads.insert(query.value(0).toString(), query.value(1).toByteArray());
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'")))
        return fail();
    contents->seeded = query.next();
    return true;
}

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
    if (!m_failed && !db.commit()) {
        m_failed = true;
        m_failure = db.lastError().text();
    }
    if (m_failed) {
        *error = QStringLiteral("the shop's database %1 did not take a change: %2").arg(m_databaseFile, m_failure);
        rollback();
        return false;
    }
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

void ShopState::replaceAll(const QJsonObject& data)
{
    for (const char* table : {"top_values", "records", "tokens", "uploads", "answers"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    m_clearUploads = true;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (it.value().isArray())
            writeTable(it.key(), QJsonValue(QJsonValue::Undefined), it.value().toArray());
        else
            writeValue(it.key(), it.value());
    }
    exec(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', '1')"));
}

void ShopState::writeTable(const QString& name, const QJsonValue& before, const QJsonArray& rows)
{
    if (m_failed)
        return;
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

void ShopState::writeValue(const QString& name, const QJsonValue& value)
{
    execBound(QStringLiteral("DELETE FROM records WHERE name = ?"), {name});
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
    const QDir folder(uploadsFolder());
    // Random, not counted: a name never comes back after --reset or a new
    // folder, where a client's cache may still hold the picture it named.
    QString name;
    do {
        const quint64 word = QRandomGenerator::system()->generate64();
        name = QStringLiteral("%1_%2.%3").arg(stem).arg(word, 16, 16, QLatin1Char('0')).arg(extension);
    } while (folder.exists(name));
    if (m_failed)
        return name;
    QSaveFile file(folder.filePath(name));
    if (m_uploadsFolder.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size()
        || !file.commit()) {
        m_failed = true;
        m_failure = QStringLiteral("cannot write %1: %2").arg(folder.filePath(name), file.errorString());
        return name;
    }
    m_addedFiles.append(name);
    execBound(QStringLiteral("INSERT INTO uploads (name, content_type) VALUES (?, ?)"),
              {name, QString::fromLatin1(contentType)});
    return name;
}

} // namespace shopserver
