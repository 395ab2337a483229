#include "HttpDaemon.h"

#include <QHostAddress>
#include <microhttpd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shopserver::http {

namespace {

// Files the process keeps besides connections: its database, uploads being
// written, the library's own, the app's when the server runs in-process.
constexpr rlim_t kReservedFiles = 200;
// How long stop() lets answers already given go out.
constexpr std::chrono::seconds kStopGrace{2};
// A refused client that keeps sending past this is cut off.
constexpr qsizetype kMaxDiscardBytes = 4 * HttpServer::maxBodyBytes;
// What an answer read from a file holds while its client reads, or does not.
constexpr qsizetype kFileBlockBytes = 32 * 1024;
// The watcher looks at least this often, deadlines or not.
constexpr std::chrono::hours kLongestWatch{1};

using Clock = std::chrono::steady_clock;

struct Field {
    const char* name;
    size_t nameSize;
    const char* value;
    size_t valueSize;
};

MHD_Result collectField(void* cls, MHD_ValueKind, const char* name, size_t nameSize, const char* value,
                        size_t valueSize)
{
    static_cast<std::vector<Field>*>(cls)->push_back({name, nameSize, value ? value : "", value ? valueSize : 0});
    return MHD_YES;
}

bool isTokenChar(char c)
{
    static constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || specials.find(c) != std::string_view::npos;
}

// RFC 9110: a name is a token; a value holds no control character but HTAB.
bool isValidField(const Field& field)
{
    if (field.nameSize == 0)
        return false;
    for (size_t i = 0; i < field.nameSize; ++i) {
        if (!isTokenChar(field.name[i]))
            return false;
    }
    for (size_t i = 0; i < field.valueSize; ++i) {
        const auto c = static_cast<unsigned char>(field.value[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    }
    return true;
}

// The library parses the head in place, writing NULs over each line's CR
// and LF, and measures a value up to its first NUL; 0.9.75 does not refuse
// a NUL itself. So between one value's end and the next name there is only
// the line's end: anything else was hidden behind a NUL. (An obsolete
// folded line shows the same way, and is refused as RFC 9112 allows.)
bool hidesBytes(const std::vector<Field>& fields)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* end = fields[i].value + fields[i].valueSize;
        if (i + 1 < fields.size()) {
            const char* next = fields[i + 1].name;
            if (next <= end || next - end > 64)
                return true;
            int nuls = 0;
            for (const char* p = end; p < next; ++p) {
                if (*p == '\0')
                    ++nuls;
                else if (!isBlank(*p))
                    return true;
            }
            if (nuls > 2)
                return true;
            continue;
        }
        // The last line: its end, then the empty line's.
        int nuls = 0;
        for (const char* p = end; nuls < 2; ++p) {
            if (*p == '\0')
                ++nuls;
            else if (!isBlank(*p))
                return true;
        }
    }
    return false;
}

// RFC 3986's host and port, or nothing: "127.0.0.1:8080", "[::1]", "shop.example".
bool isValidHost(const QByteArray& value)
{
    static constexpr std::string_view nameChars = "-._~%!$&'()*+,;=";
    qsizetype i = 0;
    if (value.startsWith('[')) {
        i = value.indexOf(']');
        if (i < 0)
            return false;
        for (qsizetype j = 1; j < i; ++j) {
            const char c = value[j];
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        }
        ++i;
    } else {
        while (i < value.size() && value[i] != ':') {
            const char c = value[i];
            if (!std::isalnum(static_cast<unsigned char>(c)) && nameChars.find(c) == std::string_view::npos)
                return false;
            ++i;
        }
    }
    if (i == value.size())
        return true;
    if (value[i] != ':')
        return false;
    for (++i; i < value.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(value[i])))
            return false;
    }
    return true;
}

struct HeadCheck {
    int status = 0;              // non-zero: refuse with it
    qsizetype contentLength = 0; // -1 when chunked
    bool expectsContinue = false;
};

// What the library takes but RFC 9112 says to refuse, because a server in
// front could frame the request otherwise and hide a second one in it.
HeadCheck checkHead(MHD_Connection* connection, const char* method, const char* version, HeaderList* headers)
{
    std::vector<Field> fields;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, collectField, &fields);
    HeadCheck check;
    QByteArray length;
    int lengths = 0;
    int codings = 0;
    QByteArray coding;
    int hosts = 0;
    for (const Field& field : fields) {
        if (!isValidField(field)) {
            check.status = 400;
            return check;
        }
        const QByteArray name = QByteArray(field.name, qsizetype(field.nameSize)).toLower();
        const QByteArray value = QByteArray(field.value, qsizetype(field.valueSize)).trimmed();
        if (name == "content-length") {
            if (lengths++ > 0 && value != length) {
                check.status = 400;
                return check;
            }
            length = value;
        } else if (name == "transfer-encoding") {
            ++codings;
            coding = value.toLower();
        } else if (name == "host") {
            // One Host, and a valid one (RFC 9112): a server in front may
            // have routed the request by another.
            if (hosts++ > 0 || !isValidHost(value)) {
                check.status = 400;
                return check;
            }
        } else if (name == "expect") {
            check.expectsContinue = value.toLower() == "100-continue";
        }
        headers->append({name, value});
    }
    const bool tokenMethod = *method != '\0' && std::all_of(method, method + std::strlen(method), isTokenChar);
    if (!tokenMethod || hidesBytes(fields)) {
        check.status = 400;
    } else if (const MHD_ConnectionInfo* head
               = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
               head && head->header_size > size_t(HttpServer::maxHeaderBytes)) {
        check.status = 431;
    } else if (codings > 0) {
        // Chunked alone, on HTTP/1.1, and not beside a length.
        if (codings > 1 || coding != "chunked" || lengths > 0 || std::strcmp(version, MHD_HTTP_VERSION_1_1) != 0)
            check.status = 400;
        check.contentLength = -1;
    } else if (lengths > 0) {
        const bool digits = !length.isEmpty() && length.size() <= 18
                            && std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            check.status = 400;
        else
            check.contentLength = length.toLongLong();
    }
    return check;
}

void freeBody(void* cls)
{
    delete static_cast<QByteArray*>(cls);
}

using FileHolder = std::shared_ptr<const ReplyFile>;

ssize_t readFileBlock(void* cls, uint64_t offset, char* data, size_t max)
{
    const ReplyFile& file = **static_cast<FileHolder*>(cls);
    const qint64 n = file.read(qint64(offset), data, qint64(max));
    // A file cut short since it was opened ends the answer, and the connection.
    return n > 0 ? ssize_t(n) : MHD_CONTENT_READER_END_WITH_ERROR;
}

void freeFile(void* cls)
{
    delete static_cast<FileHolder*>(cls);
}

MHD_Response* responseFor(const Reply& reply)
{
    if (reply.file) {
        auto* file = new FileHolder(reply.file);
        MHD_Response* response = MHD_create_response_from_callback(uint64_t(reply.file->size()),
                                                                    size_t(kFileBlockBytes), readFileBlock, file,
                                                                    freeFile);
        if (!response)
            delete file;
        return response;
    }
    auto* body = new QByteArray(reply.body);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(body->size()), const_cast<char*>(body->constData()), freeBody, body);
    if (!response)
        delete body;
    return response;
}

MHD_Result queueReply(MHD_Connection* connection, const Reply& reply)
{
    MHD_Response* response = responseFor(reply);
    if (!response)
        return MHD_NO;
    bool hasType = false;
    for (const auto& [name, value] : reply.headers) {
        const QByteArray lower = name.toLower();
        // The library frames the body; it closes on "Connection: close".
        if (lower == "content-length" || lower == "transfer-encoding"
            || (lower == "connection" && !value.toLower().contains("close")))
            continue;
        hasType = hasType || lower == "content-type";
        MHD_add_response_header(response, name.constData(), value.constData());
    }
    if (!hasType && !reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    const MHD_Result result = MHD_queue_response(connection, unsigned(reply.status), response);
    MHD_destroy_response(response);
    return result;
}

// Answers a request that is not taken, then closes.
MHD_Result refuse(MHD_Connection* connection, int status)
{
    Reply reply = Reply::raw({}, {}, status);
    reply.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    if (status == 503)
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
    return queueReply(connection, reply);
}

void trimHeap()
{
#if defined(__GLIBC__)
    // Bodies are freed in many sizes on two threads; give their pages back
    // once none is held, rather than keep the peak.
    malloc_trim(0);
#endif
}

QString peerOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info && info->client_addr ? QHostAddress(info->client_addr).toString() : QString();
}

using Holder = std::shared_ptr<Exchange>;

Peer* paceOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Peer*>(info->socket_context) : nullptr;
}

void onConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
{
    auto* daemon = static_cast<Daemon*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info)
            return;
        auto* peer = new Peer;
        peer->socket = info->connect_fd;
        *context = peer;
        daemon->track(peer);
    } else if (auto* peer = static_cast<Peer*>(*context)) {
        // Before the library closes the socket: the watcher never shuts a
        // number that another connection may have been given since.
        daemon->untrack(peer);
        delete peer;
        *context = nullptr;
    }
}

void* onUri(void* cls, const char* uri, MHD_Connection* connection)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->daemon = static_cast<Daemon*>(cls)->shared_from_this();
    exchange->connection = connection;
    exchange->target = uri;
    return new Holder(std::move(exchange));
}

void onCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode)
{
    auto* daemon = static_cast<Daemon*>(cls);
    if (Peer* peer = paceOf(connection))
        daemon->setPhase(peer, Peer::Phase::Head, true);
    auto* holder = static_cast<Holder*>(*context);
    if (!holder)
        return;
    Exchange& exchange = **holder;
    const bool held = exchange.reserved > 0;
    bool trim = false;
    {
        std::lock_guard lock(daemon->mutex);
        if (exchange.state == Exchange::State::Answered || exchange.state == Exchange::State::Dropped) {
            --daemon->unsettled;
            daemon->settled.notify_all();
        }
        daemon->waiting.remove(&exchange);
        exchange.state = Exchange::State::Closed;
        exchange.reply = Reply();
        trim = held && (daemon->release(exchange), daemon->bodiesInFlight == 0);
    }
    exchange.body = QByteArray();
    delete holder;
    *context = nullptr;
    if (trim)
        trimHeap();
}

// Takes the body as it arrives: a refused one is read and dropped, so that
// the client, still sending, gets the answer rather than a reset.
bool takeBody(Daemon& daemon, Exchange& exchange, const char* data, size_t size)
{
    if (Peer* peer = paceOf(exchange.connection))
        daemon.took(peer, qsizetype(size));
    if (exchange.refusal == 0) {
        const qsizetype total = exchange.body.size() + qsizetype(size);
        if (total > HttpServer::maxBodyBytes)
            exchange.refusal = 413;
        else if ((exchange.declared > HttpServer::smallBodyBytes || total > HttpServer::smallBodyBytes)
                 && !daemon.reserve(exchange, total))
            exchange.refusal = 503;
        if (exchange.refusal == 0) {
            // Room for the whole body at once: a body grown piece by piece
            // leaves the heap full of the pieces it outgrew.
            if (exchange.body.isEmpty() && exchange.declared > 0)
                exchange.body.reserve(exchange.declared);
            exchange.body.append(data, qsizetype(size));
            return true;
        }
        std::lock_guard lock(daemon.mutex);
        daemon.release(exchange);
        exchange.body = QByteArray();
    }
    exchange.dropped += qsizetype(size);
    return exchange.dropped <= kMaxDiscardBytes;
}

MHD_Result onAccess(void* cls, MHD_Connection* connection, const char*, const char* method, const char* version,
                    const char* data, size_t* size, void** context)
{
    auto* daemon = static_cast<Daemon*>(cls);
    auto* holder = static_cast<Holder*>(*context);
    if (!holder)
        return MHD_NO;
    Exchange& exchange = **holder;
    if (!exchange.headChecked) {
        exchange.headChecked = true;
        const HeadCheck check = checkHead(connection, method, version, &exchange.headers);
        if (check.status != 0)
            return refuse(connection, check.status);
        exchange.declared = check.contentLength;
        if (Peer* peer = paceOf(connection))
            daemon->setPhase(peer, exchange.declared != 0 ? Peer::Phase::Body : Peer::Phase::Quiet);
        if (exchange.declared > HttpServer::maxBodyBytes)
            exchange.refusal = 413;
        else if (exchange.declared > HttpServer::smallBodyBytes && !daemon->fits(exchange.declared))
            exchange.refusal = 503;
        // Answered now, the client still sending would see a reset rather
        // than the answer; so a body that can be read and dropped is,
        // unless the client waits for a go-ahead.
        if (exchange.refusal != 0 && (check.expectsContinue || exchange.declared > kMaxDiscardBytes))
            return refuse(connection, exchange.refusal);
        return MHD_YES;
    }
    if (*size > 0) {
        const bool keep = takeBody(*daemon, exchange, data, *size);
        *size = 0;
        return keep ? MHD_YES : MHD_NO;
    }

    // The body is whole: from here the request waits on the server.
    if (Peer* peer = paceOf(connection))
        daemon->setPhase(peer, Peer::Phase::Quiet);
    std::unique_lock lock(daemon->mutex);
    switch (exchange.state) {
    case Exchange::State::Reading: {
        if (daemon->stopping)
            return MHD_NO;
        if (exchange.refusal != 0) {
            lock.unlock();
            return refuse(connection, exchange.refusal);
        }
        Request request;
        request.method = method;
        request.target = exchange.target;
        request.httpVersion = version;
        request.headers = std::move(exchange.headers);
        request.body = std::move(exchange.body);
        request.peerAddress = peerOf(connection);
        daemon->release(exchange);
        exchange.state = Exchange::State::Waiting;
        daemon->waiting.insert(&exchange);
        // Suspended under the lock, so that stop() never resumes it first.
        MHD_suspend_connection(connection);
        lock.unlock();
        daemon->post(std::move(request), std::make_shared<Ticket>(*holder));
        return MHD_YES;
    }
    case Exchange::State::Answered: {
        const Reply reply = std::exchange(exchange.reply, Reply());
        lock.unlock();
        return queueReply(connection, reply);
    }
    case Exchange::State::Waiting:
        return MHD_YES;
    case Exchange::State::Dropped:
    case Exchange::State::Closed:
        break;
    }
    return MHD_NO;
}

void onLog(void* cls, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto* daemon = static_cast<Daemon*>(cls);
    std::lock_guard lock(daemon->logMutex);
    daemon->lastLog = QString::fromLocal8Bit(text).trimmed();
}

unsigned connectionLimitFor(int wanted)
{
    rlimit files = {};
    rlim_t limit = rlim_t(std::max(wanted, 1));
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        limit = std::min(limit, files.rlim_cur > kReservedFiles + 16 ? files.rlim_cur - kReservedFiles : 16);
    return unsigned(limit);
}

} // namespace

Ticket::~Ticket()
{
    exchange->daemon->settle(*exchange, nullptr);
}

std::shared_ptr<Daemon> Daemon::start(int listenSocket, bool ipv6, const HttpPace& pace, HttpServer* server,
                                      QString* error)
{
    auto daemon = std::make_shared<Daemon>();
    daemon->server = server;
    daemon->listenSocket = listenSocket;
    daemon->pace = pace;
    daemon->pace.bodyBytesPerSecond = std::max<qsizetype>(pace.bodyBytesPerSecond, 1);
    daemon->connectionLimit = connectionLimitFor(pace.connections);
    daemon->watching = true;
    daemon->wakeAt = Clock::now() + kLongestWatch;
    daemon->watcher = std::thread([raw = daemon.get()] { raw->watch(); });
    // poll(), not epoll: with 0.9.75's edge-triggered epoll, a connection
    // whose client sent more than one read takes and then left is not read
    // again until its time-out, and holds its memory meanwhile.
    const unsigned flags = MHD_USE_POLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG
                           | (ipv6 ? MHD_USE_IPv6 : 0);
    daemon->mhd = MHD_start_daemon(
        flags, 0, nullptr, nullptr, onAccess, daemon.get(),
        MHD_OPTION_LISTEN_SOCKET, listenSocket,
        MHD_OPTION_EXTERNAL_LOGGER, onLog, daemon.get(),
        MHD_OPTION_CONNECTION_LIMIT, daemon->connectionLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(HttpServer::idleTimeoutSecs),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(HttpServer::connectionMemoryBytes),
        MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_URI_LOG_CALLBACK, onUri, daemon.get(),
        MHD_OPTION_NOTIFY_COMPLETED, onCompleted, daemon.get(),
        MHD_OPTION_NOTIFY_CONNECTION, onConnection, daemon.get(),
        MHD_OPTION_END);
    if (!daemon->mhd) {
        std::lock_guard lock(daemon->logMutex);
        *error = daemon->lastLog.isEmpty() ? QStringLiteral("the HTTP library did not start") : daemon->lastLog;
        ::close(listenSocket);
        daemon->listenSocket = -1;
        daemon->stopWatching();
        return nullptr;
    }
    return daemon;
}

Daemon::~Daemon()
{
    if (mhd)
        stop();
    stopWatching();
}

void Daemon::stop()
{
    if (!mhd)
        return;
    // A suspended connection would outlive the library's stop: drop each.
    std::vector<MHD_Connection*> dropped;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        for (Exchange* exchange : std::as_const(waiting)) {
            exchange->state = Exchange::State::Dropped;
            ++unsettled;
            dropped.push_back(exchange->connection);
        }
        waiting.clear();
    }
    for (MHD_Connection* connection : dropped)
        MHD_resume_connection(connection);
    {
        std::unique_lock lock(mutex);
        settled.wait_for(lock, kStopGrace, [this] { return unsettled <= 0; });
    }
    MHD_stop_daemon(mhd); // closes the listening socket too
    mhd = nullptr;
    listenSocket = -1;
    stopWatching();
}

void Daemon::stopWatching()
{
    {
        std::lock_guard lock(peersMutex);
        watching = false;
    }
    peersChanged.notify_all();
    if (watcher.joinable())
        watcher.join();
}

void Daemon::track(Peer* peer)
{
    std::lock_guard lock(peersMutex);
    peer->since = Clock::now();
    peers.insert(peer);
    // A newcomer is due after those before it, unless it crowds them.
    if (dueOf(*peer, false) < wakeAt || isCrowded())
        peersChanged.notify_one();
}

void Daemon::untrack(Peer* peer)
{
    std::lock_guard lock(peersMutex);
    peers.erase(peer);
}

void Daemon::setPhase(Peer* peer, Peer::Phase phase, bool kept)
{
    std::lock_guard lock(peersMutex);
    peer->phase = phase;
    peer->kept = kept;
    peer->since = Clock::now();
    peer->received = 0;
    const auto due = dueOf(*peer, isCrowded());
    if (due && *due < wakeAt)
        peersChanged.notify_one();
}

void Daemon::took(Peer* peer, qsizetype bytes)
{
    // Only moves its deadline later: the watcher need not look again now.
    std::lock_guard lock(peersMutex);
    peer->received += bytes;
}

bool Daemon::isCrowded() const
{
    const auto limit = qsizetype(connectionLimit);
    return limit - qsizetype(peers.size()) <= limit / 16;
}

std::optional<Clock::time_point> Daemon::dueOf(const Peer& peer, bool crowded) const
{
    switch (peer.phase) {
    case Peer::Phase::Head: {
        const auto allowed = crowded ? pace.crowdedGrace
                             : peer.kept ? std::chrono::milliseconds(std::chrono::seconds(HttpServer::idleTimeoutSecs))
                                         : pace.head;
        return peer.since + allowed;
    }
    case Peer::Phase::Body: {
        const auto grace = crowded ? pace.crowdedGrace : pace.bodyGrace;
        return peer.since + grace + std::chrono::microseconds(peer.received * 1'000'000 / pace.bodyBytesPerSecond);
    }
    case Peer::Phase::Quiet:
        break;
    }
    return std::nullopt;
}

void Daemon::watch()
{
    std::unique_lock lock(peersMutex);
    while (watching) {
        const auto now = Clock::now();
        const bool crowded = isCrowded();
        auto next = now + kLongestWatch;
        for (Peer* peer : peers) {
            if (peer->shut)
                continue;
            const auto due = dueOf(*peer, crowded);
            if (!due)
                continue;
            if (*due <= now) {
                // The library reads the end and closes the connection; it
                // closes the socket only after untrack(), under this lock.
                ::shutdown(peer->socket, SHUT_RDWR);
                peer->shut = true;
            } else {
                next = std::min(next, *due);
            }
        }
        wakeAt = next;
        peersChanged.wait_until(lock, next);
    }
}

void Daemon::settle(Exchange& exchange, const Reply* reply)
{
    {
        std::lock_guard lock(mutex);
        if (exchange.state != Exchange::State::Waiting)
            return;
        waiting.remove(&exchange);
        ++unsettled;
        if (reply && !reply->closeConnection) {
            exchange.reply = *reply;
            exchange.state = Exchange::State::Answered;
        } else {
            exchange.state = Exchange::State::Dropped;
        }
    }
    // Outside the lock: the library's thread takes it inside its own. Only
    // this thread resumes or stops, so the connection is still suspended.
    MHD_resume_connection(exchange.connection);
}

bool Daemon::isPending(const Exchange& exchange)
{
    std::lock_guard lock(mutex);
    return exchange.state == Exchange::State::Waiting;
}

bool Daemon::fits(qsizetype bytes)
{
    std::lock_guard lock(mutex);
    return bodiesInFlight + bytes <= HttpServer::maxBodiesInFlightBytes;
}

bool Daemon::reserve(Exchange& exchange, qsizetype total)
{
    std::lock_guard lock(mutex);
    if (bodiesInFlight + total - exchange.reserved > HttpServer::maxBodiesInFlightBytes)
        return false;
    bodiesInFlight += total - exchange.reserved;
    exchange.reserved = total;
    return true;
}

void Daemon::release(Exchange& exchange)
{
    bodiesInFlight -= exchange.reserved;
    exchange.reserved = 0;
}

} // namespace shopserver::http
