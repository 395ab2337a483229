#pragma once
#include "DemoCodeGuard.h"
#include "DemoRepeats.h"
#include "HttpTypes.h"
#include "ShopState.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

namespace shopserver {

// The demo shop: answers the app's requests from its data, seeded once from
// the data file. What requests change is kept in a ShopState: a folder for
// the demo server (openState()), else a database in memory, as servers
// started by tests use. Each request that changes something is one
// transaction: kept whole, or answered with an error and not kept at all.
//
// Endpoints are handlers registered by route key. A group of endpoints lives
// in its own Demo<Group>.cpp with a register function that DemoRoutes.cpp
// calls; handlers reach the data through the accessors below. A write
// (markWrites()) that carries a key is answered once and for all (see
// DemoRepeats).
class DemoShop {
public:
    using Handler = std::function<Reply(const Request&)>;

    DemoShop();
    DemoShop(const DemoShop&) = delete;
    DemoShop& operator=(const DemoShop&) = delete;

    // The data file that comes with the server's sources.
    static QString bundledDataFile();

    // The state kept in `folder` (see ShopState::openFolder()); isLoaded()
    // once it holds seeded data. Without it, the state is in memory. Uploads
    // that no picture field refers to are removed (uploadsRemovedAtStart()).
    bool openState(const QString& folder, ShopState::Start start, QString* error);
    QString stateFile() const { return m_state.databaseFile(); }
    // Closes the state (see ShopState::close(): empty, or what was kept
    // where); the data stays in memory.
    QString closeState() { return m_state.close(); }
    const ShopState& state() const { return m_state; }

    // Seeds the state from the file, replacing what it held. Also loads
    // "<name>-*.json" beside "<name>.json", in name order: their tables join
    // those of the same name, other values replace earlier ones.
    bool load(const QString& file, QString* error = nullptr);
    // Also forgets tokens, codes and uploads.
    bool loadData(const QJsonObject& data, QString* error = nullptr);
    bool isLoaded() const { return m_loaded; }

    // Endpoints. route("member", "dologin", h) answers
    // "plugins/appapi/index.php?app=member&act=dologin"; route("users/rePwd", h)
    // takes any route key (see routeKeyFor()).
    void route(const QString& app, const QString& act, Handler handler);
    void route(const QString& key, Handler handler);
    bool handles(const QString& key) const;
    // Keys given a handler more than once: the later one silently replaced
    // the earlier, so two groups answering one key must share a handler.
    QStringList routesRegisteredTwice() const { return m_registeredTwice; }
    // Routes whose requests change what the shop keeps: only their answers
    // are kept for a repeated key (see DemoRepeats); any other route runs as
    // a read, key or not. Marked after they are registered; a key marked
    // that no route answers is noted in writesNotRouted().
    void markWrites(const QStringList& keys);
    bool isWrite(const QString& key) const { return m_writes.contains(key); }
    QStringList writesNotRouted() const { return m_writesNotRouted; }
    std::optional<Reply> handle(const Request& request);

    // Data: top-level values of the data file; arrays of objects are tables.
    QJsonValue value(const QString& name) const;
    void setValue(const QString& name, const QJsonValue& value);
    QJsonArray table(const QString& name) const;
    void setTable(const QString& name, const QJsonArray& rows);
    // Adds a row at the end of a table; answers how many it has now. Tables
    // that ShopState keeps on disk (those that grow with use) are written
    // there only, and table() reads them from there, whole.
    qint64 appendRow(const QString& name, const QJsonObject& row);
    qint64 rowCount(const QString& name) const;
    std::optional<QJsonObject> findRow(const QString& table, const QString& field, const QString& value) const;
    // Replaces the first row whose `field` equals row[field]; false when none.
    bool updateRow(const QString& table, const QString& field, const QJsonObject& row);
    // Tables kept on disk are read and changed a row at a time through
    // their indexes (see ShopState::isIndexed()); findRow() and updateRow()
    // by an indexed field touch only the row they find.
    // The rows whose `index` ("user_id,status") holds `values`, in table
    // order; with no values, every row that has the index's fields.
    QList<QJsonObject> findRows(const QString& table, const QString& index, const QStringList& values = {}) const;
    qint64 countRows(const QString& table, const QString& index, const QStringList& values) const;
    void insertRow(const QString& table, const QJsonObject& row); // appendRow() without the count
    // Removes the first row whose `index` holds `values`; false when none.
    bool removeRow(const QString& table, const QString& index, const QStringList& values);
    // A whole number for `field` of a table kept on disk (an id) never
    // given before: past `floor`, past every one the table holds and every
    // one given since the state was seeded, across starts and deletes.
    QString nextId(const QString& table, const QString& field, qint64 floor);

    // A step run once on the kept data: after the seed, and at the first
    // start on a folder kept by a server without it (say, to fill a table
    // that server did not keep). Registered with the routes; the step's
    // changes and its being done are one transaction.
    void addUpgrade(const QString& name, std::function<void()> step);

    // Users ("users" table; "password_md5" holds the lower-case hex MD5).
    std::optional<QJsonObject> findUser(const QString& userNameOrPhone) const;
    std::optional<QJsonObject> userById(const QString& userId) const;
    bool updateUser(const QJsonObject& user); // by "user_id"

    // Session tokens, kept with the data. A token lapses after
    // kTokenIdleDays without use (on the steady clock, see nowMs()) (a use is any request that sends it; it is
    // recorded at most once a day), and a member keeps the kTokensPerMember
    // sessions he used last: a login past that ends the one unused longest.
    static constexpr int kTokenIdleDays = 30;
    static constexpr int kTokensPerMember = 20;
    QString issueToken(const QString& userId);
    // The token login: a fresh token for a valid one. The token presented
    // stays good until its successor is first used, and meanwhile is answered
    // that same successor again, so that a lost answer costs nothing; the two
    // are one session.
    QString renewToken(const QString& token);
    void revokeToken(const QString& token);     // with the rest of its session
    void revokeTokensOf(const QString& userId); // every session of the user
    QString tokenOwner(const QString& token) const; // user id, or empty
    std::optional<QJsonObject> userForToken(const QString& token) const;

    // Verification codes, one per number: a new code replaces the last one
    // and is printed on the console once it is kept. Codes, their wrong
    // tries and the locks are kept in the state with the rest, so that a
    // restart changes none of them. A number is a telephone number or an
    // e-mail address, matched whole; an address is one number however its
    // letters are typed (demonumbers::codeKey()). Anything else gets no code
    // and fails every check. A code expires kCodeLifetimeSeconds after it was
    // issued. Endpoints that send codes ask codeWaitSeconds() first, so that
    // a number gets at most one code per kCodeIntervalSeconds.
    static constexpr int kCodeLifetimeSeconds = 600;
    static constexpr int kCodeIntervalSeconds = 60;
    // Wrong tries before a code is void.
    static constexpr int kCodeTries = 5;
    // Unexpired codes kept at once; past it no code is issued until some
    // expire, so no stream of new numbers fills the memory.
    static constexpr int kMaxCodes = 20000;
    // The code issued, or empty when none was: not a number, or kMaxCodes
    // codes out.
    QString issueCode(const QString& phone);
    // The purpose ("register", "password", ...) is what checkCode() with a
    // purpose asks for; issueCode(phone) issues one without a purpose.
    QString issueCode(const QString& phone, const QString& purpose);
    // As issueCode(), as asked by `requester` (DemoCodeBudget::member() or
    // guests()): empty, and nothing sent, past what he may take of the codes
    // now. A member's code never takes the kGuestShare places kept for the
    // guests' codes.
    QString issueCodeFor(const QString& phone, const QString& purpose, const QString& requester);
    // Seconds before the number may be sent another code; 0 when it may now.
    int codeWaitSeconds(const QString& phone) const;
    // Checks a code against the number's current one: unexpired and, with a
    // purpose, issued for it (without one, any purpose). A wrong try counts
    // against the code, void after kCodeTries of them, and against the number
    // and the shop: past DemoCodeGuard's limits the number's checks are
    // Locked for a while, right code or not.
    enum class CodeCheck { Good, Wrong, Voided, Locked };
    CodeCheck checkCode(const QString& phone, const QString& code, const std::optional<QString>& purpose);
    // What a refused check answers; `wrong` for a plain wrong code.
    static QString codeRefusal(CodeCheck check, const QString& wrong);
    void forgetCode(const QString& phone);
    // What the codes hold now, for tests and measurements.
    qsizetype codesKept() const { return m_codes.size(); }
    const DemoCodeGuard& codeGuard() const { return m_codeGuard; }

    // Time. The wall clock (ms since the epoch) dates what is kept and shown;
    // how long ago something happened in this run is measured on the steady
    // clock, which a wall clock set back or ahead does not move. A time kept
    // by an earlier run is a wall time: its age is the wall clock's now
    // less it, and a time in the future counts as now.
    //
    // Tests move time by hand: with one clock, the steady one follows it;
    // with two, the wall clock can be set apart from the steady one.
    void setClock(std::function<qint64()> msSinceEpoch);
    void setClock(std::function<qint64()> msSinceEpoch, std::function<qint64()> steadyMs);
    qint64 nowMs() const;
    qint64 steadyMs() const;
    // A kept wall time as a time of the steady clock, and back.
    qint64 steadyFrom(qint64 wallMs) const;
    qint64 wallFrom(qint64 steadyMs) const;
    // Milliseconds since `event` (a name of the caller's, say "order 1001
    // placed"), kept at `wallMs`: on the steady clock from the first time
    // this run asks.
    qint64 msSince(const QString& event, qint64 wallMs) const;

    // Base URL the server answers on, for addresses of images in replies.
    // Addresses in the data's picture fields (see pictureFields()) follow it.
    void setBaseUrl(const QString& baseUrl);
    QString baseUrl() const { return m_baseUrl; }
    QString imageUrl(const QString& fileName) const; // <base>images/<file>

    // Files the app uploads, kept as files with the state and served at the
    // answered address, <base>uploads/<name>. A name is used once: a new
    // upload gets a new name, so no cache shows an old picture.
    QString storeUpload(const QString& stem, const QString& extension, const QByteArray& data,
                        const QByteArray& contentType);
    // An upload the data no longer refers to (a portrait replaced): its
    // record goes with the request's change, its file once that is kept.
    // Nothing when the address names no upload, or one still referred to
    // by a table held in memory. The tables kept on disk refer only to
    // appraisal photos and store logos, never to what is released here;
    // reading them would make each release cost as much as every order.
    void releaseUpload(const QString& address);
    // Uploads none of the data's picture fields refers to, removed when the
    // state was opened.
    int uploadsRemovedAtStart() const { return m_uploadsRemovedAtStart; }

    // Where console lines go; stdout unless replaced.
    void setConsole(std::function<void(const QString&)> console);
    void say(const QString& line) const;
    // Says it once the request's change is committed; never when it is not.
    void sayWhenKept(const QString& line);

    // The usual reply envelope: {"status": 1, "msg": ..., "data": ...}.
    static Reply ok(const QString& msg, const QJsonValue& data = QJsonValue(QJsonValue::Undefined));
    static Reply refuse(const QString& msg, int status = 0);
    // A JSON value as text: ids may be stored as strings or numbers.
    static QString text(const QJsonValue& value);

private:
    bool ensureState(QString* error = nullptr);
    bool readState(QString* error);
    void beginWrite();
    void endWrite();
    bool finishChange();
    bool runUpgrades(QString* error);
    std::optional<ShopState::Record> findRecord(const QString& table, const QString& index, const QStringList& values) const;
    QList<QPair<QString, std::function<void()>>> m_upgrades;
    QString uploadsAddress() const { return m_baseUrl + QStringLiteral("uploads/"); }
    std::optional<Reply> uploadReply(const QString& path);

    ShopState m_state;
    DemoRepeats m_repeats;
    bool m_inRequest = false;
    QHash<QString, Handler> m_routes;
    QStringList m_registeredTwice;
    QSet<QString> m_writes;
    QStringList m_writesNotRouted;
    QJsonObject m_data;
    bool m_loaded = false;
    QString addToken(const QString& userId, const QString& replaces);
    void noteTokenUse(const QString& token);
    void forgetToken(const QString& token);
    void limitSessionsOf(const QString& userId);
    void sweepTokens();
    qint64 idleMs(const QString& token, const ShopState::Token& record) const;
    void dropToken(const QString& token); // from the tokens and the state

    QHash<QString, ShopState::Token> m_tokens;
    qint64 m_nextTokenSweepMs = std::numeric_limits<qint64>::min(); // steady
    struct IssuedCode {
        QString code;
        QString purpose;
        qint64 issuedMs = 0;
        int wrongTries = 0;
    };
    QHash<QString, IssuedCode> m_codes; // number's key -> its last code (issuedMs: steady)
    DemoCodeGuard m_codeGuard;
    DemoCodeBudget m_codeBudget;
    QString issueCodeWithin(const QString& phone, const QString& purpose, qsizetype maxCodes);
    void keepCode(const QString& key);
    void keepGuard(const QString& key);
    void restoreCodes(const QList<ShopState::Contents::CodeState>& rows);
    std::function<qint64()> m_clock;
    std::function<qint64()> m_steadyClock;
    QElapsedTimer m_steadyStart;
    mutable qint64 m_steadyFloor = std::numeric_limits<qint64>::min();
    struct KeptTime {
        qint64 wallMs = 0;
        qint64 steadyMs = 0;
    };
    mutable QHash<QString, KeptTime> m_events; // see msSince()
    QHash<QString, QByteArray> m_uploads; // file name -> content type
    QStringList m_releasedFiles;          // removed once the change is kept
    int m_uploadsRemovedAtStart = 0;
    // Uploads the data refers to: in every table, or (heldOnly) in the
    // tables held in memory.
    QSet<QString> uploadsReferenced(bool heldOnly = false) const;
    int removeUnreferencedUploads();
    void removeReleasedFiles(bool kept);
    QString m_baseUrl;
    std::function<void(const QString&)> m_console;
    QStringList m_keptLines; // said after the request's commit
};

} // namespace shopserver
