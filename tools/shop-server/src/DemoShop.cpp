/*
 * Answers the app's requests from JSON shop data, seeding it from a data file and keeping every
 * change in a ShopState database. load() merges the main file with its sibling files, and
 * loadData() replaces the state in one commit before it runs the registered upgrades. handle()
 * wraps each routed request in one transaction: m_inRequest makes the accessors'
 * beginWrite()/endWrite() join it rather than commit on their own, and finishChange() commits it,
 * or rereads the database so memory matches what was kept. Tables that ShopState keeps on disk are
 * reached record by record through it, while the other values live in m_data and are mirrored to
 * the state on each write. Wall and steady clocks are paired so that ages survive a wall clock
 * that jumps.
 */
#include "DemoShop.h"

#include "ConsoleText.h"
#include "DemoRoutes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#ifndef HEYUEFANG_SHOPSERVER_DATA_DIR
// A relative default, so QFile resolves it against the process's working directory unless the
// build defines the folder.
#define HEYUEFANG_SHOPSERVER_DATA_DIR "data"
#endif

namespace shopserver {

// Numbers use up to 15 significant digits, so an id stored as 1001 or as "1001" both give "1001"
// and compare equal; booleans, null, arrays and objects give an empty string.
QString DemoShop::text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

DemoShop::DemoShop()
{
    // The steady clock starts before the routes are registered, so anything they set up can
    // already read steadyMs().
    m_steadyStart.start();
    registerDemoRoutes(*this);
}

QString DemoShop::bundledDataFile()
{
    return QStringLiteral(HEYUEFANG_SHOPSERVER_DATA_DIR "/demo.json");
}

namespace {

// Both an unreadable file and content that is not a top-level object (an array, or a parse error)
// fail with a message; on failure *object is left untouched, and error may be null.
bool readObject(const QString& file, QJsonObject* object, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON object: %2").arg(file, parseError.errorString());
        return false;
    }
    *object = document.object();
    return true;
}

} // namespace

bool DemoShop::load(const QString& file, QString* error)
{
    QJsonObject data;
    if (!readObject(file, &data, error))
        return false;
    // Groups of data may live in files beside the main one ("demo.json" takes
    // "demo-stores.json" and the like, in name order): their tables are added
    // to those of the same name, other values replace earlier ones.
    const QFileInfo info(file);
    // completeBaseName() of "demo.json" is "demo", giving the pattern "demo-*.json", which the
    // main file itself never matches; QDir::Name makes "demo-a.json" merge before "demo-b.json".
    const QStringList extras = info.dir().entryList({info.completeBaseName() + QStringLiteral("-*.json")},
                                                    QDir::Files, QDir::Name);
    for (const QString& name : extras) {
        QJsonObject extra;
        if (!readObject(info.dir().filePath(name), &extra, error))
            return false;
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
            const QJsonValue earlier = data.value(it.key());
            // Example: "stores":[A] in the main file and "stores":[B] in an extra give [A,B]; if
            // either side is not an array, the extra's value replaces the earlier one.
            if (earlier.isArray() && it.value().isArray()) {
                QJsonArray rows = earlier.toArray();
                for (const QJsonValue& row : it.value().toArray())
                    rows.append(row);
                data.insert(it.key(), rows);
            } else {
                data.insert(it.key(), it.value());
            }
        }
    }
    // The state is touched only after every file has been read, so a broken extra file leaves the
    // shop as it was.
    return loadData(data, error);
}

bool DemoShop::loadData(const QJsonObject& data, QString* error)
{
    QString failure;
    if (!ensureState(&failure)) {
        if (error)
            *error = failure;
        return false;
    }
    // replaceAll and commit form one transaction; if the commit fails, m_data and the in-memory
    // tokens and codes keep their previous contents.
    m_state.begin();
    m_state.replaceAll(data);
    if (!m_state.commit(&failure)) {
        if (error)
            *error = failure;
        return false;
    }
    m_data = data;
    // Only values not kept on disk stay in memory; table() reads the others from the state.
    for (auto it = m_data.begin(); it != m_data.end();)
        it = ShopState::isKeptOnDisk(it.key()) ? m_data.erase(it) : std::next(it);
    m_tokens.clear();
    m_codes.clear();
    m_codeGuard.clear();
    m_codeBudget.clear();
    m_events.clear();
    m_uploads.clear();
    // The seed is already committed when the upgrades run, so a failing upgrade returns false over
    // data that has been replaced.
    m_loaded = true;
    return runUpgrades(error);
}

void DemoShop::addUpgrade(const QString& name, std::function<void()> step)
{
    m_upgrades.append({name, std::move(step)});
}

bool DemoShop::runUpgrades(QString* error)
{
    // Each upgrade is marked by a "done:<name>" meta value holding the time it ran, so a state
    // runs each step once, across restarts.
    for (const auto& [name, step] : std::as_const(m_upgrades)) {
        const QString key = QStringLiteral("done:") + name;
        if (!m_state.metaValue(key).isEmpty())
            continue;
        m_state.begin();
        // With m_inRequest set, the step's own writes join this transaction, so its changes and
        // its marker commit together or not at all.
        m_inRequest = true;
        step();
        m_state.writeMeta(key, QString::number(nowMs()));
        m_inRequest = false;
        // Lines the step queued with sayWhenKept() are discarded here, not printed.
        m_keptLines.clear();
        QString failure;
        if (!m_state.commit(&failure)) {
            // Read again as the database holds it: the step is tried at the next start.
            QString readError;
            // Later upgrades are not attempted after a failed commit.
            if (!readState(&readError))
                say(readError);
            if (error)
                *error = failure;
            return false;
        }
    }
    return true;
}

bool DemoShop::openState(const QString& folder, ShopState::Start start, QString* error)
{
    m_state.setServerAddress(m_baseUrl);
    // When readState() succeeds, m_loaded comes from whether the folder was seeded, so an unseeded
    // folder runs no upgrades here; they run when load() seeds it.
    if (!m_state.openFolder(folder, start, error))
        return false;
    if (!readState(error)) {
        // Damage read: the folder is given back as it was found.
        m_state.close();
        return false;
    }
    if (m_loaded && !runUpgrades(error)) {
        m_state.close();
        return false;
    }
    // The count is kept for uploadsRemovedAtStart().
    m_uploadsRemovedAtStart = removeUnreferencedUploads();
    return true;
}

bool DemoShop::ensureState(QString* error)
{
    // An open state, from a folder or from memory, is kept; otherwise servers never given a folder
    // still get transactional storage in memory.
    if (m_state.isOpen())
        return true;
    QString failure;
    m_state.setServerAddress(m_baseUrl);
    if (m_state.openInMemory(&failure))
        return true;
    say(failure);
    if (error)
        *error = failure;
    return false;
}

bool DemoShop::readState(QString* error)
{
    // Replaces the in-memory copies of data, tokens, uploads and codes with what the database
    // holds.
    ShopState::Contents contents;
    if (!m_state.read(&contents, error))
        return false;
    m_data = contents.data;
    m_tokens = contents.tokens;
    // Tokens from before their use was recorded count as used now.
    const qint64 now = nowMs();
    for (ShopState::Token& token : m_tokens) {
        // A zero use time would make a token look idle since the epoch; setting it to now starts
        // its idle time at this start instead.
        if (token.usedMs == 0)
            token.usedMs = now;
    }
    m_uploads = contents.uploads;
    restoreCodes(contents.codeState);
    m_loaded = contents.seeded;
    return true;
}

void DemoShop::beginWrite()
{
    // Outside a request each accessor write is its own transaction; inside handle() or an upgrade,
    // the enclosing code owns begin and commit.
    if (!m_inRequest && ensureState())
        m_state.begin();
}

void DemoShop::endWrite()
{
    if (!m_inRequest)
        finishChange();
}

bool DemoShop::finishChange()
{
    QString error;
    if (m_state.commit(&error)) {
        // Released upload files are removed only after their records' removal is committed.
        removeReleasedFiles(true);
        return true;
    }
    // The removal routine is told the change was not kept.
    removeReleasedFiles(false);
    // Back to what the database holds, which is what the next start sees.
    say(error);
    QString readError;
    if (!readState(&readError))
        say(readError);
    return false;
}

void DemoShop::setBaseUrl(const QString& baseUrl)
{
    // Addresses kept in the data follow the server to its new address.
    m_data = ShopState::rebased(m_data, m_baseUrl, baseUrl);
    m_baseUrl = baseUrl;
    m_state.setServerAddress(m_baseUrl);
}

void DemoShop::route(const QString& app, const QString& act, Handler handler)
{
    route(routeKey(app, act), std::move(handler));
}

void DemoShop::route(const QString& key, Handler handler)
{
    // A key registered three times appears twice in the list; the last handler wins.
    if (m_routes.contains(key))
        m_registeredTwice << key;
    m_routes.insert(key, std::move(handler));
}

void DemoShop::markWrites(const QStringList& keys)
{
    for (const QString& key : keys) {
        // The check only sees routes already registered, so a write marked before its route() call
        // is listed as not routed, though it is still marked.
        if (!m_routes.contains(key))
            m_writesNotRouted << key;
        m_writes.insert(key);
    }
}

bool DemoShop::handles(const QString& key) const
{
    return m_routes.contains(key);
}

std::optional<Reply> DemoShop::handle(const Request& request)
{
    // Recorded uploads are answered before any route and outside any transaction; any other path
    // falls through to the route lookup.
    if (auto upload = uploadReply(request.path))
        return upload;
    const auto it = m_routes.constFind(request.routeKey);
    if (it == m_routes.constEnd())
        return std::nullopt;
    const Handler handler = *it;
    if (!ensureState())
        return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("服务器数据不可用")}}, 500);
    // A write sent again is answered as the first time, once and for all;
    // a read with a key is a read.
    const QString token = request.param(QStringLiteral("token"));
    // The owner is read before the handler runs because the handler may end the session.
    const QString member = tokenOwner(token);
    const QString owner = DemoRepeats::ownerOf(member);
    // Only routes marked as writes get a slot; an empty slot means no repeat lookup and no kept
    // reply.
    const QString slot = m_writes.contains(request.routeKey)
                             ? DemoRepeats::slotOf(request, DemoRepeats::caller(member, token))
                             : QString();
    if (!slot.isEmpty()) {
        // A repeat returns the stored reply without running the handler or opening a transaction.
        if (auto earlier = m_repeats.earlier(m_state, slot, owner, nowMs()))
            return earlier;
    }
    m_state.begin();
    m_inRequest = true;
    noteTokenUse(token);
    Reply reply = handler(request);
    if (!slot.isEmpty()) {
        // The reply is stored through the open transaction, so a failed commit loses it together
        // with the handler's changes.
        m_repeats.keep(m_state, slot, owner, nowMs(), reply);
        // A write that ended its own session is asked again with that token.
        if (!member.isEmpty() && tokenOwner(token).isEmpty())
            m_repeats.keep(m_state, DemoRepeats::slotOf(request, DemoRepeats::caller({}, token)), owner, nowMs(),
                           reply);
    }
    m_inRequest = false;
    // Lines are taken before finishChange(), whose reread on failure must not leave them queued;
    // they are said only after a successful save.
    const QStringList kept = std::exchange(m_keptLines, {});
    const bool saved = finishChange();
    if (!slot.isEmpty())
        m_repeats.done(slot);
    if (!saved)
        return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("服务器保存失败，请稍后再试")}}, 500);
    for (const QString& line : kept)
        say(line);
    return reply;
}

std::optional<Reply> DemoShop::uploadReply(const QString& path)
{
    static const QString prefix = QStringLiteral("/uploads/");
    if (!path.startsWith(prefix))
        return std::nullopt;
    // Only names the state recorded: never a path, never a file left by a
    // change that was not kept.
    const QString name = path.mid(prefix.size());
    // The name must match a recorded upload exactly, so a path with extra segments or dots never
    // reaches the file system.
    const auto type = m_uploads.constFind(name);
    if (type == m_uploads.constEnd())
        return std::nullopt;
    // Read as it is sent: a client that reads slowly, or not at all, holds
    // a block of it, not the picture.
    std::optional<Reply> reply = Reply::fromFile(QDir(m_state.uploadsFolder()).filePath(name), *type);
    if (!reply)
        return std::nullopt;
    // Served as the picture it was checked to be, never as what a browser guesses.
    reply->headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return reply;
}

QJsonValue DemoShop::value(const QString& name) const
{
    return m_data.value(name);
}

void DemoShop::setValue(const QString& name, const QJsonValue& value)
{
    // Arrays are tables and go through setTable(), so setValue("stores", rows) and
    // setTable("stores", rows) do the same.
    if (value.isArray()) {
        setTable(name, value.toArray());
        return;
    }
    beginWrite();
    m_data.insert(name, value);
    m_state.writeValue(name, value);
    endWrite();
}

QJsonArray DemoShop::table(const QString& name) const
{
    // Tables kept on disk are read whole from the state on each call, and are empty while it is
    // closed; any other value that is not an array gives an empty table.
    if (ShopState::isKeptOnDisk(name))
        return m_state.isOpen() ? m_state.readRecords(name) : QJsonArray();
    return m_data.value(name).toArray();
}

void DemoShop::setTable(const QString& name, const QJsonArray& rows)
{
    beginWrite();
    if (ShopState::isKeptOnDisk(name)) {
        // Memory holds no earlier copy of a table kept on disk, so Undefined is passed as its
        // previous value.
        m_state.writeTable(name, QJsonValue(QJsonValue::Undefined), rows);
    } else {
        const QJsonValue before = m_data.value(name);
        m_data.insert(name, rows);
        m_state.writeTable(name, before, rows);
    }
    endWrite();
}

qint64 DemoShop::appendRow(const QString& name, const QJsonObject& row)
{
    beginWrite();
    qint64 rows = 0;
    if (ShopState::isKeptOnDisk(name)) {
        m_state.appendRecord(name, row);
        rows = m_state.recordCount(name);
    } else {
        // The in-memory path copies and rewrites the whole table, so each append costs as much as
        // the table's size.
        QJsonArray all = table(name);
        all.append(row);
        rows = all.size();
        const QJsonValue before = m_data.value(name);
        m_data.insert(name, all);
        m_state.writeTable(name, before, all);
    }
    endWrite();
    return rows;
}

qint64 DemoShop::rowCount(const QString& name) const
{
    if (ShopState::isKeptOnDisk(name))
        return m_state.isOpen() ? m_state.recordCount(name) : 0;
    return m_data.value(name).toArray().size();
}

void DemoShop::insertRow(const QString& name, const QJsonObject& row)
{
    if (!ShopState::isKeptOnDisk(name)) {
        // Tables held in memory go through appendRow(); on disk this skips its record-count query.
        appendRow(name, row);
        return;
    }
    beginWrite();
    m_state.appendRecord(name, row);
    endWrite();
}

QList<QJsonObject> DemoShop::findRows(const QString& tableName, const QString& index, const QStringList& values) const
{
    QList<QJsonObject> found;
    // Indexed lookups go to the state and give nothing while it is closed.
    if (ShopState::isIndexed(tableName, index)) {
        if (m_state.isOpen()) {
            for (const ShopState::Record& record : m_state.findRecords(tableName, index, values))
                found.append(record.row);
        }
        return found;
    }
    // Not an index: every row is read.
    const QStringList fields = index.split(u',');
    for (const QJsonValue& value : table(tableName)) {
        const QJsonObject row = value.toObject();
        bool match = true;
        for (qsizetype i = 0; i < fields.size() && match; ++i)
            match = row.contains(fields.at(i)) && (values.isEmpty() || text(row.value(fields.at(i))) == values.value(i));
        if (match)
            found.append(row);
    }
    return found;
}

qint64 DemoShop::countRows(const QString& tableName, const QString& index, const QStringList& values) const
{
    // Indexed counts are taken in the state without reading the rows.
    if (ShopState::isIndexed(tableName, index))
        return m_state.isOpen() ? m_state.countRecords(tableName, index, values) : 0;
    return findRows(tableName, index, values).size();
}

std::optional<ShopState::Record> DemoShop::findRecord(const QString& tableName, const QString& index,
                                                      const QStringList& values) const
{
    if (!m_state.isOpen() || !ShopState::isIndexed(tableName, index))
        return std::nullopt;
    // One record at most is asked for; its pos lets removeRow() and updateRow() change it in
    // place.
    const QList<ShopState::Record> found = m_state.findRecords(tableName, index, values, 1);
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

bool DemoShop::removeRow(const QString& tableName, const QString& index, const QStringList& values)
{
    if (ShopState::isIndexed(tableName, index)) {
        const auto record = findRecord(tableName, index, values);
        if (!record)
            return false;
        beginWrite();
        m_state.removeRecord(tableName, record->pos);
        endWrite();
        return true;
    }
    const QStringList fields = index.split(u',');
    QJsonArray rows = table(tableName);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject object = rows.at(i).toObject();
        bool match = true;
        for (qsizetype f = 0; f < fields.size() && match; ++f)
            match = object.contains(fields.at(f)) && text(object.value(fields.at(f))) == values.value(f);
        if (match) {
            rows.removeAt(i);
            // The first match is removed and the whole table is rewritten.
            setTable(tableName, rows);
            return true;
        }
    }
    return false;
}

QString DemoShop::nextId(const QString& tableName, const QString& field, qint64 floor)
{
    const QString key = QStringLiteral("counter:%1.%2").arg(tableName, field);
    const QString given = m_state.metaValue(key);
    // The first time, past what the table holds (a folder kept before the counter).
    qint64 last = std::max(floor, given.isEmpty() ? m_state.largestKey(tableName, field) : given.toLongLong());
    QString id;
    do
        id = QString::number(++last);
    while (findRecord(tableName, field, {id}));
    beginWrite();
    // Outside a request the counter commits on its own; inside one it shares the request's fate.
    m_state.writeMeta(key, id);
    endWrite();
    return id;
}

std::optional<QJsonObject> DemoShop::findRow(const QString& tableName, const QString& field, const QString& value) const
{
    if (ShopState::isIndexed(tableName, field)) {
        const auto record = findRecord(tableName, field, {value});
        return record ? std::optional(record->row) : std::nullopt;
    }
    for (const QJsonValue& row : table(tableName)) {
        const QJsonObject object = row.toObject();
        // The linear scan returns the first row whose field's text matches.
        if (object.contains(field) && text(object.value(field)) == value)
            return object;
    }
    return std::nullopt;
}

bool DemoShop::updateRow(const QString& tableName, const QString& field, const QJsonObject& row)
{
    if (ShopState::isIndexed(tableName, field)) {
        // The lookup key comes from the new row itself; the row found is replaced whole, not
        // merged.
        const auto record = findRecord(tableName, field, {text(row.value(field))});
        if (!record)
            return false;
        beginWrite();
        m_state.updateRecord(tableName, record->pos, row);
        endWrite();
        return true;
    }
    QJsonArray rows = table(tableName);
    const QString key = text(row.value(field));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject object = rows.at(i).toObject();
        if (object.contains(field) && text(object.value(field)) == key) {
            rows.replace(i, row);
            setTable(tableName, rows);
            return true;
        }
    }
    return false;
}

std::optional<QJsonObject> DemoShop::findUser(const QString& userNameOrPhone) const
{
    if (userNameOrPhone.isEmpty())
        return std::nullopt;
    // User name is tried before phone, so a user name equal to another user's phone finds the
    // first user.
    if (auto user = findRow(QStringLiteral("users"), QStringLiteral("user_name"), userNameOrPhone))
        return user;
    return findRow(QStringLiteral("users"), QStringLiteral("phone"), userNameOrPhone);
}

std::optional<QJsonObject> DemoShop::userById(const QString& userId) const
{
    if (userId.isEmpty())
        return std::nullopt;
    return findRow(QStringLiteral("users"), QStringLiteral("user_id"), userId);
}

bool DemoShop::updateUser(const QJsonObject& user)
{
    return updateRow(QStringLiteral("users"), QStringLiteral("user_id"), user);
}

void DemoShop::setClock(std::function<qint64()> msSinceEpoch)
{
    // Both clocks follow the one function; resetting the floor lets a test clock start lower than
    // any time returned before.
    m_clock = msSinceEpoch;
    m_steadyClock = std::move(msSinceEpoch);
    m_steadyFloor = std::numeric_limits<qint64>::min();
}

void DemoShop::setClock(std::function<qint64()> msSinceEpoch, std::function<qint64()> steadyMs)
{
    m_clock = std::move(msSinceEpoch);
    m_steadyClock = std::move(steadyMs);
    m_steadyFloor = std::numeric_limits<qint64>::min();
}

qint64 DemoShop::nowMs() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 DemoShop::steadyMs() const
{
    const qint64 now = m_steadyClock ? m_steadyClock() : m_steadyStart.elapsed();
    // Never back, whatever a clock given by hand does.
    m_steadyFloor = std::max(m_steadyFloor, now);
    return m_steadyFloor;
}

qint64 DemoShop::steadyFrom(qint64 wallMs) const
{
    // Example: wall now 10000, kept wall 4000, steady now 500 gives 500-6000 = -5500; a future
    // wall time of 12000 clamps the age to 0 and gives 500.
    return steadyMs() - std::max<qint64>(0, nowMs() - wallMs);
}

qint64 DemoShop::wallFrom(qint64 steady) const
{
    // Example: steady now 500 and a steady time of 200 give the wall now less 300; nothing is
    // clamped here.
    return nowMs() - (steadyMs() - steady);
}

qint64 DemoShop::msSince(const QString& event, qint64 wallMs) const
{
    auto it = m_events.find(event);
    // The first ask converts the wall time once and caches it; later asks measure on the steady
    // clock, so wall jumps leave them unchanged, and a different wallMs for the same event
    // replaces the entry.
    if (it == m_events.end() || it->wallMs != wallMs)
        it = m_events.insert(event, KeptTime{wallMs, steadyFrom(wallMs)});
    return steadyMs() - it->steadyMs;
}

QString DemoShop::imageUrl(const QString& fileName) const
{
    // No separator is added, so the base must end with one.
    return m_baseUrl + QStringLiteral("images/") + fileName;
}

QString DemoShop::storeUpload(const QString& stem, const QString& extension, const QByteArray& data,
                              const QByteArray& contentType)
{
    beginWrite();
    const QString name = m_state.addUpload(stem, extension, data, contentType);
    // If the enclosing transaction fails, finishChange() rereads m_uploads from the state,
    // dropping this entry.
    m_uploads.insert(name, contentType);
    endWrite();
    return uploadsAddress() + name;
}

void DemoShop::setConsole(std::function<void(const QString&)> console)
{
    m_console = std::move(console);
}

void DemoShop::say(const QString& line) const
{
    if (m_console) {
        m_console(line);
        return;
    }
    // Flushed so lines appear at once when stdout is a pipe.
    std::fprintf(stdout, "%s\n", consoleText(line).toLocal8Bit().constData());
    std::fflush(stdout);
}

void DemoShop::sayWhenKept(const QString& line)
{
    // Inside a request or upgrade the line waits in m_keptLines; otherwise it is printed at once.
    if (m_inRequest)
        m_keptLines << line;
    else
        say(line);
}

Reply DemoShop::ok(const QString& msg, const QJsonValue& data)
{
    QJsonObject reply{{"status", 1}, {"msg", msg}};
    // Only an Undefined value omits "data": ok(msg, QJsonValue()) still sends "data": null.
    if (!data.isUndefined())
        reply.insert("data", data);
    return Reply::json(reply);
}

Reply DemoShop::refuse(const QString& msg, int status)
{
    // The status defaults to 0, the failure flag opposite to ok()'s 1.
    return Reply::json(QJsonObject{{"status", status}, {"msg", msg}});
}

} // namespace shopserver
