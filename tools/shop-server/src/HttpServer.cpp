/*
 * Binds and listens on a socket itself, then hands it to http::Daemon, which runs the library.
 * Each request the daemon completes comes back through post() as a queued call onto the server's
 * thread, where dispatch() decodes it and passes it to the handler. Responder is a thin handle
 * over a shared Ticket: every answer or drop it makes goes to Daemon::settle() on the exchange's
 * own daemon. setPace() must come before listen(), which hands the pace to the daemon as it
 * starts; close() stops the daemon before letting it go.
 */
#include "HttpServer.h"

#include "HttpDaemon.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace shopserver {

namespace {

// The socket address of `address`:`port`; false for an address of neither family.
bool socketAddress(const QHostAddress& address, quint16 port, sockaddr_storage* storage, socklen_t* size)
{
    *storage = {};
    // AnyIPv4 is caught by value so that it becomes INADDR_ANY; any other IPv4 address comes from
    // toIPv4Address() in host order, so htonl() puts it back in network order.
    if (address == QHostAddress::AnyIPv4 || address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address == QHostAddress::AnyIPv4 ? INADDR_ANY : address.toIPv4Address());
        *size = sizeof(sockaddr_in);
        return true;
    }
    // Any lands here, on an IPv6 socket, and listen() clears IPV6_V6ONLY for exactly that address
    // so that the one socket also takes IPv4 clients.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv6
        || address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        // A scope that is not a number, such as an interface name, gives 0 from toUInt().
        in6->sin6_scope_id = address.scopeId().toUInt();
        *size = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Must run right after the failing call, because it reads errno, which any later call may
// overwrite.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

Responder::Responder(std::shared_ptr<http::Ticket> ticket)
    : m_ticket(std::move(ticket))
{
}

void Responder::send(const Reply& reply) const
{
    // A default-constructed Responder has no ticket, so send() and closeConnection() do nothing
    // and isPending() is false.
    if (m_ticket)
        m_ticket->exchange->daemon->settle(*m_ticket->exchange, &reply);
}

void Responder::closeConnection() const
{
    if (m_ticket)
        m_ticket->exchange->daemon->settle(*m_ticket->exchange, nullptr);
}

bool Responder::isPending() const
{
    return m_ticket && m_ticket->exchange->daemon->isPending(*m_ticket->exchange);
}

void http::Daemon::post(Request request, std::shared_ptr<Ticket> ticket)
{
    // Runs on the library's thread. The lambda is queued to the thread that owns `server`, and the
    // ticket travels inside the Responder it carries. If that call is discarded without running,
    // the ticket's last copy goes with it and the connection is dropped.
    HttpServer* target = server;
    QMetaObject::invokeMethod(
        target,
        [target, request = std::move(request), responder = Responder(std::move(ticket))]() mutable {
            target->dispatch(std::move(request), std::move(responder));
        },
        Qt::QueuedConnection);
}

HttpServer::HttpServer(QObject* parent)
    : QObject(parent)
{
}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void HttpServer::setPace(const Pace& pace)
{
    m_pace = pace;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    if (m_daemon) {
        m_error = QStringLiteral("already listening");
        return false;
    }
    sockaddr_storage storage;
    socklen_t size = 0;
    if (!socketAddress(address, port, &storage, &size)) {
        m_error = QStringLiteral("not an IP address: %1").arg(address.toString());
        return false;
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = systemError("socket");
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (storage.ss_family == AF_INET6) {
        // 0 only for Any, which makes a dual-stack socket; AnyIPv6 and every specific IPv6 address
        // accept IPv6 clients only.
        const int v6only = address == QHostAddress::Any ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0) {
        m_error = systemError("bind");
        ::close(fd);
        return false;
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        m_error = systemError("listen");
        ::close(fd);
        return false;
    }
    // Read back after bind() so that for port 0, where the kernel picks a free port, serverPort()
    // reports the real one.
    sockaddr_storage bound;
    socklen_t boundSize = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    // From here the daemon owns fd, so fd is not closed on failure; start() has written m_error in
    // that case.
    m_daemon = http::Daemon::start(fd, storage.ss_family == AF_INET6, m_pace, this, &m_error);
    if (!m_daemon)
        return false;
    m_address = address;
    m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                                         : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    m_error.clear();
    return true;
}

void HttpServer::close()
{
    if (!m_daemon)
        return;
    // stop() comes first so that answers already given can still go out. The daemon may outlive
    // this reset, since each Exchange holds it through its shared pointer.
    m_daemon->stop();
    m_daemon.reset();
    m_address.clear();
    m_port = 0;
}

bool HttpServer::isListening() const
{
    return m_daemon != nullptr;
}

quint16 HttpServer::serverPort() const
{
    return m_port;
}

QHostAddress HttpServer::serverAddress() const
{
    return m_address;
}

QString HttpServer::errorString() const
{
    return m_error;
}

void HttpServer::dispatch(Request request, Responder responder)
{
    // Dropped while it waited here: the server closed.
    if (!responder.isPending())
        return;
    // decodeRequest() is false only when a form or multipart body passes its field or part limits;
    // that request is refused whole with 413 and Connection: close.
    if (!decodeRequest(&request)) {
        Reply refused = Reply::raw({}, {}, 413);
        refused.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
        responder.send(refused);
        return;
    }
    // Without a handler, every request gets an empty 404.
    if (m_handler)
        m_handler(std::move(request), responder);
    else
        responder.send(Reply::raw("", "text/plain", 404));
}

} // namespace shopserver
