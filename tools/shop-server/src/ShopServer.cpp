/*
 * Answers each request the HTTP server hands over. onRequest first records it in a log trimmed by
 * count and by estimated bytes, then tries a one-shot scripted reply, a standing one, a file under
 * the images folder, the demo shop (only when the fallback is on), and finally a 404. Replies
 * marked to hold, and demo answers counted in m_demoHolds, are parked in m_held with their
 * responder until release() sends them through answer(). Image replies are read from the file as
 * they are sent, and carry an ETag and Last-Modified so that a repeated GET can get a 304.
 */
#include "ShopServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace shopserver {

namespace {

// Pictures may be kept this long without asking again.
const int kImageMaxAgeSecs = 3600;

// The suffix is compared in lower case: "a.PNG" gives "image/png", and an unknown or missing
// suffix gives application/octet-stream.
QByteArray imageContentType(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"gif")
        return "image/gif";
    if (suffix == u"webp")
        return "image/webp";
    if (suffix == u"svg")
        return "image/svg+xml";
    if (suffix == u"bmp")
        return "image/bmp";
    if (suffix == u"ico")
        return "image/x-icon";
    return "application/octet-stream";
}

// What each kept text, header or field costs beside its characters: its
// allocation and its place in a list or map.
const qsizetype kEntryBytes = 64;

// A QString costs two bytes per character plus the entry cost: "ab" counts 64 + 4 = 68.
qsizetype textBytes(const QString& text)
{
    return kEntryBytes + text.size() * qsizetype(sizeof(QChar));
}

qsizetype textBytes(const QByteArray& text)
{
    return kEntryBytes + text.size();
}

// Both key and value are counted: {a: "1"} gives (64 + 2) + (64 + 2) = 132.
qsizetype paramsBytes(const Params& params)
{
    qsizetype bytes = 0;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bytes += textBytes(it.key()) + textBytes(it.value());
    return bytes;
}

qsizetype headersBytes(const HeaderList& headers)
{
    qsizetype bytes = 0;
    for (const auto& [name, value] : headers)
        bytes += textBytes(name) + textBytes(value);
    return bytes;
}

// What a logged request holds of its body: the raw body, the form, the parts
// with their headers.
qsizetype bodyBytes(const Request& request)
{
    qsizetype bytes = request.body.size() + paramsBytes(request.form);
    for (const Part& part : request.parts)
        bytes += qsizetype(sizeof(Part)) + textBytes(part.name) + textBytes(part.fileName)
                 + textBytes(part.contentType) + headersBytes(part.headers) + textBytes(part.data);
    return bytes;
}

// What it holds besides, bounded by the size of a request's head.
qsizetype headBytes(const Request& request)
{
    // sizeof(Request) stands for the struct itself; each text field adds its own allocation cost
    // on top.
    return qsizetype(sizeof(Request)) + textBytes(request.method) + textBytes(request.target)
           + textBytes(request.httpVersion) + textBytes(request.path) + textBytes(request.rawQuery)
           + paramsBytes(request.query) + headersBytes(request.headers) + textBytes(request.routeKey)
           + textBytes(request.peerAddress);
}

// Afterwards bodyBytes() of the request is 0, since body, form and parts are all empty; its head
// stays, so requestsFor() and lastRequest() still find it.
void dropBody(Request& request)
{
    request.body = QByteArray();
    request.form.clear();
    request.parts.clear();
}

Reply notFound(const QString& what)
{
    return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("not found: %1").arg(what)}}, 404);
}

} // namespace

// Starts on the bundled folder, so pictures are served without a call to setImagesFolder().
ShopServer::ShopServer(QObject* parent)
    : QObject(parent), m_imagesFolder(bundledImagesFolder())
{
    // The lambda moves the responder into onRequest, which may keep it in m_held to answer later.
    m_http.setHandler([this](Request request, Responder responder) {
        onRequest(std::move(request), std::move(responder));
    });
}

ShopServer::~ShopServer()
{
    stop();
}

bool ShopServer::start(quint16 port, const QHostAddress& address)
{
    // A second start while listening keeps the current address and port, whatever is asked.
    if (m_http.isListening())
        return true;
    if (!m_http.listen(address, port))
        return false;
    // Only after listen() is the port known when 0 was asked, so the demo shop gets its base URL
    // here.
    m_demo.setBaseUrl(baseUrl());
    return true;
}

void ShopServer::stop()
{
    // Held responders are dropped before closing, so requests still held are never answered.
    m_held.clear();
    m_demoHolds.clear();
    m_http.close();
}

bool ShopServer::isListening() const
{
    return m_http.isListening();
}

quint16 ShopServer::port() const
{
    return m_http.serverPort();
}

QString ShopServer::baseUrl() const
{
    if (!m_http.isListening())
        return {};
    const QHostAddress address = m_http.serverAddress();
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("http://%1:%2/").arg(host).arg(m_http.serverPort());
}

QString ShopServer::url(const QString& relative) const
{
    return baseUrl() + relative;
}

QString ShopServer::errorString() const
{
    return m_http.errorString();
}

void ShopServer::script(const QString& key, const Reply& reply)
{
    m_standing.insert(key, reply);
}

void ShopServer::scriptOnce(const QString& key, const Reply& reply)
{
    // Queued in call order and taken from the front, so two calls answer the next two requests of
    // the key in that order.
    m_once[key].append(reply);
}

void ShopServer::clearScript(const QString& key)
{
    m_standing.remove(key);
    m_once.remove(key);
}

void ShopServer::clearScripts()
{
    m_standing.clear();
    m_once.clear();
}

int ShopServer::heldCount(const QString& key) const
{
    if (key.isEmpty())
        return int(m_held.size());
    return int(std::count_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.key == key; }));
}

bool ShopServer::release(const QString& key)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        // An empty key takes the oldest held request of any key. The entry is copied first because
        // the other overload removes it, and passing its own key makes that overload find this
        // same entry.
        if (key.isEmpty() || m_held[i].key == key) {
            const Held held = m_held[i];
            return release(held.key, held.reply);
        }
    }
    return false;
}

bool ShopServer::release(const QString& key, const Reply& reply)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (!key.isEmpty() && m_held[i].key != key)
            continue;
        // Removed before it is answered; the copy has hold cleared so the reply goes out as given.
        const Held held = m_held.takeAt(i);
        Reply answer = reply;
        answer.hold = false;
        this->answer(held.method, held.key, held.responder, answer);
        return true;
    }
    return false;
}

void ShopServer::holdDemoAnswers(const QString& key, int count)
{
    // A count of zero or less removes the entry, cancelling the holds still pending for the key.
    if (count > 0)
        m_demoHolds.insert(key, count);
    else
        m_demoHolds.remove(key);
}

int ShopServer::releaseAll()
{
    int count = 0;
    // Each call releases the oldest held request with its own reply, until none are left.
    while (release())
        ++count;
    return count;
}

bool ShopServer::setDemoFallback(bool on)
{
    m_demoFallback = on;
    // Data is loaded only when turning on with nothing loaded; turning off keeps what is loaded.
    // The result is the load's result.
    if (on && !m_demo.isLoaded())
        return m_demo.load(DemoShop::bundledDataFile());
    return true;
}

void ShopServer::setImagesFolder(const QString& folder)
{
    m_imagesFolder = folder;
}

QString ShopServer::bundledImagesFolder()
{
    return QFileInfo(DemoShop::bundledDataFile()).absolutePath() + QStringLiteral("/images");
}

QList<Request> ShopServer::requestsFor(const QString& key) const
{
    QList<Request> found;
    for (const Request& r : m_log) {
        if (r.routeKey == key)
            found.append(r);
    }
    return found;
}

int ShopServer::requestCount(const QString& key) const
{
    if (key.isEmpty())
        return int(m_log.size());
    // Counts only what the log still keeps, so it can be less than the number of requests
    // received.
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const Request& r) { return r.routeKey == key; }));
}

Request ShopServer::lastRequest(const QString& key) const
{
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it) {
        if (key.isEmpty() || it->routeKey == key)
            return *it;
    }
    return {};
}

void ShopServer::clearRequests()
{
    m_log.clear();
    // m_received is not reset, so Request::index keeps counting across clears.
    m_logBodyBytes = 0;
    m_logHeadBytes = 0;
}

void ShopServer::record(const Request& request)
{
    m_log.append(request);
    m_logBodyBytes += bodyBytes(request);
    m_logHeadBytes += headBytes(request);
    auto dropOldest = [this] {
        m_logBodyBytes -= bodyBytes(m_log.first());
        m_logHeadBytes -= headBytes(m_log.first());
        m_log.removeFirst();
    };
    // First the count limit: a 1001st request drops the oldest.
    while (m_log.size() > kLogLimit)
        dropOldest();
    // Bodies first, oldest first; the newest goes too when it alone is over.
    for (qsizetype i = 0; m_logBodyBytes + m_logHeadBytes > kLogBodyBytes && i < m_log.size(); ++i) {
        m_logBodyBytes -= bodyBytes(m_log.at(i));
        dropBody(m_log[i]);
        m_logBodyBytes += bodyBytes(m_log.at(i));
    }
    // Then whole requests, when their heads alone are over; the newest stays.
    while (m_logBodyBytes + m_logHeadBytes > kLogBodyBytes && m_log.size() > 1)
        dropOldest();
}

void ShopServer::setConsole(std::function<void(const QString&)> console)
{
    m_console = std::move(console);
}

void ShopServer::onRequest(Request request, Responder responder)
{
    // Assigned before record(), so indexes keep counting past requests the log has dropped.
    request.index = m_received++;
    // Recorded before a reply is chosen, so held requests and 404s are in the log too.
    record(request);
    emit requestReceived(request);

    const QString& key = request.routeKey;
    std::optional<Reply> reply;
    // One-shot replies win over standing ones; an emptied queue is erased so that the hash holds
    // no empty lists.
    if (auto it = m_once.find(key); it != m_once.end() && !it->isEmpty()) {
        reply = it->takeFirst();
        if (it->isEmpty())
            m_once.erase(it);
    } else if (auto standing = m_standing.constFind(key); standing != m_standing.constEnd()) {
        reply = *standing;
    }
    // Only the responder is kept: the request is not answered until release().
    if (reply && reply->hold) {
        m_held.append({key, request.method, responder, *reply});
        if (m_console)
            m_console(QStringLiteral("%1 %2 held").arg(QString::fromLatin1(request.method), key));
        return;
    }
    // Images are tried only when no script matched, so a script for "/images/a.png" wins over the
    // file.
    if (!reply)
        reply = imageReply(request);
    if (!reply && m_demoFallback) {
        // The filter runs before a demo hold, so a held demo answer goes out filtered.
        reply = m_demo.handle(request);
        if (reply && m_demoFilter)
            m_demoFilter(request, *reply);
        // The demo shop has already carried out the request; only its answer waits. With a count
        // of 2, the first request leaves 1 and the second erases the entry.
        if (auto it = m_demoHolds.find(key); reply && it != m_demoHolds.end()) {
            if (--*it <= 0)
                m_demoHolds.erase(it);
            m_held.append({key, request.method, responder, *reply});
            if (m_console)
                m_console(QStringLiteral("%1 %2 done, answer held").arg(QString::fromLatin1(request.method), key));
            return;
        }
    }
    // Also reached when the demo shop returns no reply.
    if (!reply)
        reply = notFound(key);
    answer(request.method, key, responder, *reply);
}

void ShopServer::answer(const QByteArray& method, const QString& key, const Responder& responder, const Reply& reply)
{
    if (m_console) {
        // A dropped connection is logged as "closed", as it has no status.
        const QString outcome = reply.closeConnection ? QStringLiteral("closed") : QString::number(reply.status);
        m_console(QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(method), key, outcome));
    }
    responder.send(reply);
}

std::optional<Reply> ShopServer::imageReply(const Request& request) const
{
    static const QString prefix = QStringLiteral("/images/");
    // Returning nullopt lets other paths, or any path when no folder is set, go on to the demo
    // shop or the 404.
    if (!request.path.startsWith(prefix) || m_imagesFolder.isEmpty())
        return std::nullopt;
    // Other methods get 405 rather than falling through.
    if (request.method != "GET" && request.method != "HEAD")
        return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("method not allowed")}}, 405);
    const QString root = QDir::cleanPath(QFileInfo(m_imagesFolder).absoluteFilePath());
    // cleanPath folds "..": "/images/../x" resolves outside root and fails the prefix check below;
    // "/images/" resolves to root itself, which also fails it.
    const QString file = QDir::cleanPath(root + u'/' + request.path.mid(prefix.size()));
    // Stay inside the images folder whatever the path says.
    if (!file.startsWith(root + u'/') || !QFileInfo(file).isFile())
        return notFound(request.path);
    std::optional<Reply> picture = Reply::fromFile(file, imageContentType(file));
    if (!picture)
        return notFound(request.path);
    // Validators and a lifetime, so that clients keep pictures and ask again
    // only when they may have changed. Hashed in blocks: the file is never
    // held whole, here or while it is sent.
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The whole file is hashed on every request, read through the device in blocks.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return notFound(request.path);
    const QByteArray etag = '"' + hash.result().toHex() + '"';
    // The C locale keeps day and month names in English, as HTTP dates need, whatever the system's
    // locale.
    const QByteArray lastModified = QLocale::c()
                                        .toString(QFileInfo(file).lastModified().toUTC(),
                                                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                        .toLatin1();
    const HeaderList validators = {{"ETag", etag},
                                   {"Last-Modified", lastModified},
                                   {"Cache-Control", "max-age=" + QByteArray::number(kImageMaxAgeSecs)},
                                   {"X-Content-Type-Options", "nosniff"}};
    const QByteArray ifNoneMatch = request.header("if-none-match");
    // Compared as exact text with our Last-Modified, not parsed as a date: any other date, earlier
    // or later, counts as changed.
    bool unchanged = request.header("if-modified-since").trimmed() == lastModified;
    // A present If-None-Match overrides If-Modified-Since; any listed tag equal to the ETag, or
    // "*", means unchanged.
    if (!ifNoneMatch.isEmpty()) {
        unchanged = false;
        for (const QByteArray& tag : ifNoneMatch.split(','))
            unchanged = unchanged || tag.trimmed() == etag || tag.trimmed() == "*";
    }
    // The 304 has an empty body but keeps the content type, and gets the same validators as a full
    // reply.
    Reply reply = unchanged ? Reply::raw(QByteArray(), imageContentType(file), 304) : *picture;
    reply.headers += validators;
    return reply;
}

} // namespace shopserver
