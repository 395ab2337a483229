#include "ShopState.h"

#include "ShopStateFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace shopserver {

namespace {

// Bumped when the tables change shape; a newer database is refused, an
// older one brought up to this one at its first start. 2: the growing
// tables are indexed (record_keys), which a server of 1 would not keep.
const QString kSchemaVersion = QStringLiteral("2");
const QString kOlderSchemas[] = {QStringLiteral("1")};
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

// Tables added since the first databases: made at the start when missing,
// so that a folder of an earlier server opens as it did. New tables go here,
// never into kSchema, whose tables are damage when missing.
const Table kAddedTables[] = {
    // Verification codes, the wrong tries of each number and of the shop
    // (see DemoShop::issueCode()): one JSON object per kind and number.
    {"code_state", "CREATE TABLE code_state (kind TEXT NOT NULL, number TEXT NOT NULL, value TEXT NOT NULL,"
                   " PRIMARY KEY (kind, number)) WITHOUT ROWID"},
    // The first answer of each repeatable write (see DemoRepeats), and whom
    // it counts against.
    {"answers", "CREATE TABLE answers (slot TEXT PRIMARY KEY, kept_ms INTEGER NOT NULL,"
                " status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB NOT NULL,"
                " owner TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT 0)"},
    // The keys of the records of the tables kept on disk, one per record
    // and index (see ShopState::findRecords()), and how a record's are
    // found again when it changes.
    {"record_keys", "CREATE TABLE record_keys (name TEXT NOT NULL, idx TEXT NOT NULL, value TEXT NOT NULL,"
                    " pos INTEGER NOT NULL, PRIMARY KEY (name, idx, value, pos)) WITHOUT ROWID"},
    {"record_keys_by_pos", "CREATE INDEX record_keys_by_pos ON record_keys (name, pos)"},
};

// Indexes, made at the start when missing.
const Table kIndexes[] = {
    // What an owner keeps is counted from the index alone.
    {"answers_by_owner", "CREATE INDEX answers_by_owner ON answers (owner, kept_ms, size)"},
};

// Room a start asks of the folder: the log of a few changes and a
// checkpoint's worth. Less than that, and the first changes would fail.
constexpr qint64 kRoomNeeded = 4 * 1024 * 1024;

// Columns added since the first databases, which get them at their next
// start: each session's last use and the token it replaces, and whom a kept
// answer counts against and its size. `then` runs once the column is added.
struct AddedColumn {
    const char* table;
    const char* name;
    const char* type;
    const char* then;
};
const AddedColumn kAddedColumns[] = {
    {"tokens", "used_ms", "INTEGER NOT NULL DEFAULT 0", nullptr},
    {"tokens", "replaces", "TEXT NOT NULL DEFAULT ''", nullptr},
    // Answers kept before had their slots worked out otherwise: no repeat
    // finds them any more.
    {"answers", "owner", "TEXT NOT NULL DEFAULT ''", "DELETE FROM answers"},
    {"answers", "size", "INTEGER NOT NULL DEFAULT 0", nullptr},
};

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode { kBusy = 5, kLocked = 6, kReadOnly = 8, kCorrupt = 11, kFull = 13, kNotADatabase = 26 };

int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

} // namespace

namespace statefailures {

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

} // namespace statefailures

using statefailures::damaged;
using statefailures::openFailure;

namespace {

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

// Why the folder has too little room for the server to start; empty when
// it has enough. Free space, not a write: a small write fits in the blocks
// the log already holds, and the first real changes would fail.
QString roomTrouble(const QString& folder)
{
    QStorageInfo storage(folder);
    storage.refresh();
    if (!storage.isValid() || storage.bytesAvailable() >= kRoomNeeded)
        return {};
    return QStringLiteral("it is full (%1 KB free; the server needs %2 MB to keep what members do)")
        .arg(storage.bytesAvailable() / 1024)
        .arg(kRoomNeeded / (1024 * 1024));
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Takes the group's and others' rights off a file or folder of the state:
// it holds the session tokens and the password digests. The owner's rights
// stay as they are (a read-only database stays read-only, and is refused
// as such). True when it changed something; a file that is not there, or
// that cannot be changed (a read-only disk, said later), is left alone. A
// folder given as a link is the folder it names; a file that is a link is
// nobody's doing of the server's, and left alone.
enum class Kind { File, Folder };
bool makePrivate(const QString& path, Kind kind = Kind::File)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    const int found = kind == Kind::Folder ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status);
    if (found != 0 || S_ISLNK(status.st_mode) || (status.st_mode & 077) == 0)
        return false;
    return ::chmod(name.constData(), status.st_mode & 0700) == 0;
}

} // namespace

bool ShopState::makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    makePrivate(path, Kind::Folder);
    return true;
}

ShopState::ShopState() = default;

ShopState::~ShopState()
{
    close();
}

bool ShopState::openFolder(const QString& folder, Start start, QString* error)
{
    close();
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const bool existed = QFileInfo::exists(path);
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot make the shop's state folder %1").arg(path);
        return false;
    }
    // Private before anything is made in it, whatever the umask; a folder
    // of an earlier server is mended.
    m_modesMended = makePrivate(path, Kind::Folder) && existed ? 1 : 0;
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
    if (const QString trouble = roomTrouble(path); !trouble.isEmpty()) {
        *error = QStringLiteral("cannot use the shop's state folder %1: %2").arg(path, trouble);
        return false;
    }
    makePrivate(lock->fileName());
    const QString database = dir.filePath(QLatin1String(kDatabaseName));
    if (start == Start::Reset) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(database + suffix);
        QDir(dir.filePath(QLatin1String(kUploadsName))).removeRecursively();
    }
    // SQLite makes its log and shared memory with the database's rights, so
    // a database made 0600 keeps them 0600 too.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        m_modesMended += makePrivate(database + suffix) ? 1 : 0;
    if (!QFileInfo::exists(database)) {
        const int fd = ::open(QFile::encodeName(database).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    m_uploadsFolder = dir.filePath(QLatin1String(kUploadsName));
    const bool uploadsWereThere = QFileInfo::exists(m_uploadsFolder);
    if (!QDir().mkpath(m_uploadsFolder)) {
        *error = QStringLiteral("cannot make the shop's pictures folder %1").arg(m_uploadsFolder);
        return false;
    }
    if (makePrivate(m_uploadsFolder, Kind::Folder) && uploadsWereThere)
        ++m_modesMended;
    const QFileInfo info(database);
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        *error = QStringLiteral("cannot read the shop's database %1").arg(database);
        return false;
    }
    if (!openDatabase(database, error))
        return false;
    m_lock = std::move(lock);
    removeUnrecordedUploads();
    return true;
}

// Files that a killed server wrote for a change it never committed, and
// QSaveFile's half-written ones: nothing serves them, so they go.
void ShopState::removeUnrecordedUploads()
{
    m_strayUploadsRemoved = 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name FROM uploads")))
        return;
    QSet<QString> recorded;
    while (query.next())
        recorded.insert(query.value(0).toString());
    const QDir folder(m_uploadsFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!recorded.contains(name)) {
            if (QFile::remove(folder.filePath(name)))
                ++m_strayUploadsRemoved;
        } else if (makePrivate(folder.filePath(name))) {
            ++m_modesMended;
        }
    }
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
    // WAL: a writer killed halfway leaves the last committed state. FULL:
    // each commit waits for the log to be on the disk, so that a change
    // answered (an order, a payment, a member, a password) outlives a power
    // cut or a disk gone read-only; NORMAL would lose the changes since the
    // last checkpoint then. SQLite takes the level only between
    // transactions, before it knows what a change will touch, so every
    // change pays the one sync.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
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
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    QStringList indexes;
    while (query.next())
        indexes << query.value(0).toString();
    if (present.isEmpty()) {
        for (const Table& table : kSchema) {
            if (!query.exec(QString::fromLatin1(table.create)))
                return fail(openFailure(m_databaseFile, query.lastError()));
        }
        for (const Table& table : kAddedTables) {
            if (!query.exec(QString::fromLatin1(table.create)))
                return fail(openFailure(m_databaseFile, query.lastError()));
        }
        for (const Table& index : kIndexes) {
            if (!query.exec(QString::fromLatin1(index.create)))
                return fail(openFailure(m_databaseFile, query.lastError()));
        }
        query.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?), ('record_keys', ?)"));
        query.addBindValue(kSchemaVersion);
        query.addBindValue(indexSignature());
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
    const bool older = std::find(std::begin(kOlderSchemas), std::end(kOlderSchemas), schema) != std::end(kOlderSchemas);
    if (schema != kSchemaVersion && !older) {
        return fail(QStringLiteral("the shop's database %1 was written by another version of the server (schema "
                                   "%2, this one reads %3); it was left as it is")
                        .arg(m_databaseFile, schema, kSchemaVersion));
    }
    // A database that takes no writes is refused now, not with every
    // change the members make; the try is rolled back.
    if (!query.exec(QStringLiteral("UPDATE meta SET value = value WHERE key = 'schema'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    bool added = false;
    for (const Table& table : kAddedTables) {
        if (present.contains(QLatin1String(table.name)))
            continue;
        if (!query.exec(QString::fromLatin1(table.create)))
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    for (const AddedColumn& column : kAddedColumns) {
        if (!query.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(column.table))))
            return fail(openFailure(m_databaseFile, query.lastError()));
        bool there = false;
        while (query.next())
            there = there || query.value(0).toString() == QLatin1String(column.name);
        if (there)
            continue;
        if (!query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(QLatin1String(column.table), QLatin1String(column.name), QLatin1String(column.type))))
            return fail(openFailure(m_databaseFile, query.lastError()));
        if (column.then && !query.exec(QString::fromLatin1(column.then)))
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    for (const Table& index : kIndexes) {
        if (indexes.contains(QLatin1String(index.name)))
            continue;
        if (!query.exec(QString::fromLatin1(index.create)))
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'record_keys'")))
        return fail(openFailure(m_databaseFile, query.lastError()));
    const bool keysCurrent = query.next() && query.value(0).toString() == indexSignature();
    query.finish();
    if (!keysCurrent) {
        QString failure;
        if (!rebuildKeys(&failure))
            return fail(damaged(m_databaseFile, failure));
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('record_keys', ?)"));
        query.addBindValue(indexSignature());
        if (!query.exec())
            return fail(openFailure(m_databaseFile, query.lastError()));
        added = true;
    }
    if (older) {
        query.prepare(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema'"));
        query.addBindValue(kSchemaVersion);
        if (!query.exec())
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

QString ShopState::close()
{
    if (m_connection.isEmpty())
        return {};
    const bool inFolder = m_lock != nullptr;
    const QString database = m_databaseFile;
    const QString lockFile = inFolder ? m_lock->fileName() : QString();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (inFolder) {
            // The log folded in now, where its failure can be seen; closing
            // the last connection would try it again, silently.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
                failure = query.lastError().databaseText();
            else if (query.next() && query.value(0).toInt() != 0)
                failure = QStringLiteral("the database was busy");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_databaseFile.clear();
    m_uploadsFolder.clear();
    m_scratch.reset();
    m_lock.reset();
    if (!inFolder)
        return {};
    const QString log = database + QStringLiteral("-wal");
    const bool logLeft = QFileInfo(log).size() > 0;
    const bool lockLeft = QFileInfo::exists(lockFile);
    if (!logLeft && !lockLeft)
        return {};
    const QString folder = QFileInfo(database).absolutePath();
    QString cause = folderTrouble(folder);
    if (cause.isEmpty())
        cause = roomTrouble(folder);
    if (cause.isEmpty())
        cause = failure.isEmpty() ? QStringLiteral("the files could not be changed") : failure;
    QStringList said{QStringLiteral("the shop's state folder %1 took no more writes at the stop (%2).").arg(folder, cause)};
    if (logLeft)
        said << QStringLiteral("Every change that was answered is kept in %1, beside %2; the next start on a "
                               "writable folder folds it in. Do not remove it.")
                    .arg(log, database);
    else
        said << QStringLiteral("Every change that was answered is in %1.").arg(database);
    if (lockLeft)
        said << QStringLiteral("%1 was left behind; the next start takes it over.").arg(lockFile);
    return said.join(QLatin1Char(' '));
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

} // namespace shopserver
