#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

class QLockFile;
class QTemporaryDir;

namespace shopserver {

// Where the demo shop keeps what it is told: an SQLite database through Qt
// SQL, with a row per top-level value of the data, a row per record of each
// table (its JSON), the keys of the records of the tables kept on disk, the
// session tokens and the uploaded pictures' names. The pictures are files in
// "uploads" beside the database.
//
// Writes go into the open transaction (begin() ... commit()); a failed write
// makes commit() fail and roll back, so that a change is kept whole or not
// at all. The caller keeps the data in memory and tells each change here.
class ShopState {
public:
    ShopState();
    ~ShopState();
    ShopState(const ShopState&) = delete;
    ShopState& operator=(const ShopState&) = delete;

    static constexpr const char* kDatabaseName = "shop.db";
    static constexpr const char* kUploadsName = "uploads";

    enum class Start { Keep, Reset };

    // The database and pictures of `folder` (made when missing). The folder
    // is locked while this object lives: a second server on it is refused.
    // Reset removes the database and the pictures first. On failure (folder
    // taken, read-only or full; database locked by another program,
    // unreadable, read-only, or damaged: a page, a table missing) the error
    // names the file or folder and the cause, and nothing on disk has been
    // changed.
    bool openFolder(const QString& folder, Start start, QString* error);
    // A database in memory and pictures in a temporary folder, gone with
    // this object: what a server started by a test uses.
    bool openInMemory(QString* error);
    bool isOpen() const { return !m_connection.isEmpty(); }
    // Folds the write-ahead log into the database, closes it and frees the
    // folder. Empty when it did; else what was kept and where (the log and
    // the lock left behind by a folder that took no more writes).
    QString close();
    // Files of uploads that a killed server left unrecorded, removed when
    // the folder was opened.
    int strayUploadsRemoved() const { return m_strayUploadsRemoved; }
    // The folder, "uploads" and every file in them are the owner's only
    // (0700, 0600) whatever the umask; files and folders of an earlier
    // server that others could read or enter, mended when it was opened.
    int modesMended() const { return m_modesMended; }
    // Makes the folder when missing, and takes the group's and others'
    // rights off it.
    static bool makePrivateFolder(const QString& path);
    QString databaseFile() const { return m_databaseFile; } // ":memory:" in memory

    // A session token.
    struct Token {
        QString userId;
        qint64 usedMs = 0; // last use, ms since the epoch; 0 when never recorded
        QString replaces;  // the token it was issued for, until it is first used
    };

    struct Contents {
        QJsonObject data;
        QHash<QString, Token> tokens;      // token -> its record
        QHash<QString, QByteArray> uploads; // file name -> content type
        // Verification codes and their limits, see writeCodeState().
        struct CodeState {
            QString kind;
            QString number;
            QJsonObject value;
        };
        QList<CodeState> codeState;
        bool seeded = false;                // replaceAll() has run once
    };
    // The tables of the data left out of read() and kept on disk only, a
    // record each: those that grow with what members and guests do (orders,
    // appraisals, favourites, feedback, trades, the DOD ledger). A record is
    // found through an index of its fields (findRecords()), and a change
    // writes its own record and keys, whatever the size of the table.
    static bool isKeptOnDisk(const QString& table);
    static QStringList tablesKeptOnDisk();
    // Whether `index` (fields joined by ",", e.g. "user_id,status") is one
    // of the table's indexes.
    static bool isIndexed(const QString& table, const QString& index);
    // False, with the error naming the database, when a value or record
    // does not parse.
    bool read(Contents* contents, QString* error);

    // Addresses of the server's pictures in the picture fields of the data
    // (see pictureFields(): "<address>images/...", "<address>uploads/...")
    // are kept as "/images/..." and given the address again when read, so
    // that they still load when the server answers on another port. Any
    // other text is kept and read back as it was written.
    void setServerAddress(const QString& address) { m_serverAddress = address; }
    // The data with those addresses moved from one base to the other.
    static QJsonObject rebased(const QJsonObject& data, const QString& from, const QString& to);

    void begin();
    // Rolls back when a write failed. A change is committed with
    // synchronous=FULL: once commit() returns, it is on the disk.
    bool commit(QString* error);
    void rollback();

    // The seed: every value, record, token and picture before it goes.
    void replaceAll(const QJsonObject& data);
    void writeTable(const QString& name, const QJsonValue& before, const QJsonArray& rows);
    void writeValue(const QString& name, const QJsonValue& value);
    // A record added at the end of a table kept on disk (answers its
    // position), and its records in order.
    qint64 appendRecord(const QString& name, const QJsonValue& row);
    QJsonArray readRecords(const QString& name) const;
    qint64 recordCount(const QString& name) const;
    // A table kept on disk: the records whose index holds `values` (the
    // fields' texts, as DemoShop::text() gives them), in table order; with
    // no values, every record that has the index's fields. Nothing when the
    // index is not one of the table's.
    struct Record {
        qint64 pos = 0;
        QJsonObject row;
    };
    QList<Record> findRecords(const QString& name, const QString& index, const QStringList& values,
                              qsizetype limit = -1) const;
    qint64 countRecords(const QString& name, const QString& index, const QStringList& values) const;
    // The largest whole number held by a one-field index; 0 when none.
    qint64 largestKey(const QString& name, const QString& field) const;
    void updateRecord(const QString& name, qint64 pos, const QJsonObject& row);
    void removeRecord(const QString& name, qint64 pos);
    // Values of the state's own (counters, steps done), kept with the data.
    QString metaValue(const QString& key) const;
    void writeMeta(const QString& key, const QString& value);
    // The codes and their limits: a JSON object per kind ("code", "tries",
    // ...) and number.
    void writeCodeState(const QString& kind, const QString& number, const QJsonObject& value);
    void removeCodeState(const QString& kind, const QString& number);
    void addToken(const QString& token, const Token& record); // or its new record
    void removeToken(const QString& token);
    // The first answer to a repeatable write, by its slot (member, route and
    // key): kept in the open transaction with the write itself, so that one
    // is never kept without the other.
    struct KeptAnswer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    std::optional<KeptAnswer> keptAnswer(const QString& slot, qint64 sinceMs) const;
    // What an owner (see DemoRepeats::ownerOf()) has kept since then.
    struct AnswerUse {
        int count = 0;
        qint64 bytes = 0;
        qint64 oldestMs = 0;
    };
    AnswerUse answersOf(const QString& owner, qint64 sinceMs) const;
    void keepAnswer(const QString& slot, const QString& owner, qint64 keptMs, const KeptAnswer& answer);
    bool forgetOldestAnswerOf(const QString& owner);
    void forgetAnswersBefore(qint64 ms);
    // Writes the file and records it; answers its new name
    // ("<stem>_<16 hex digits>.<extension>", random), never one used before.
    QString addUpload(const QString& stem, const QString& extension, const QByteArray& data,
                      const QByteArray& contentType);
    QString uploadsFolder();
    // The record of an upload; its file is the caller's to remove once the
    // change is committed.
    void removeUpload(const QString& name);

private:
    bool openDatabase(const QString& file, QString* error);
    bool checkAndPrepare(QString* error);
    bool prepareSchema(QString* error);
    // The keys of the records kept on disk made again from the records: at
    // the first start on a folder of a server that kept no keys, or other
    // ones.
    bool rebuildKeys(QString* error);
    static QString indexSignature();
    void writeKeys(const QString& name, qint64 pos, const QJsonObject& row);
    void replaceRecords(const QString& name, const QJsonArray& rows);
    void removeUnrecordedUploads();
    bool exec(const QString& statement);
    bool execBound(const QString& statement, const QVariantList& values);
    // A record of `table` (none for a top-level value) as stored, and back;
    // nothing when the stored text does not parse.
    QString encode(const QString& table, const QJsonValue& value) const;
    std::optional<QJsonValue> decode(const QString& table, const QString& text) const;

    QString m_connection;
    QString m_databaseFile;
    QString m_uploadsFolder;
    QString m_serverAddress;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTemporaryDir> m_scratch; // in memory: the pictures' folder
    // The open transaction: its first failure, the pictures it wrote, and
    // whether the seed replaced the pictures there were.
    bool m_failed = false;
    QString m_failure;
    QStringList m_addedFiles;
    bool m_clearUploads = false;
    int m_strayUploadsRemoved = 0;
    int m_modesMended = 0;
};

} // namespace shopserver
