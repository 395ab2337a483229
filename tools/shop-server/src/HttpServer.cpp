#include "HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace shopserver {

// One client connection. Not a Q_OBJECT: it needs no signals of its own.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, HttpServer* server)
        : QObject(server), m_socket(socket), m_server(server)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            if (m_gone) {
                discard(); // a refused body still arriving, or bytes after the last answer
                return;
            }
            m_buffer += m_socket->readAll();
            if (!m_processing)
                process();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_gone = true;
            releaseBody();
            deleteLater();
        });
    }

    ~HttpConnection() override { releaseBody(); }

    void detach() { m_server = nullptr; } // the server goes first

    bool isPending(quint64 serial) const { return !m_gone && m_busy && serial == m_serial; }

    void answer(quint64 serial, const Reply& reply)
    {
        if (!isPending(serial))
            return;
        if (reply.closeConnection) {
            drop();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        bool hasType = false;
        for (const auto& [name, value] : reply.headers) {
            if (name.compare("content-length", Qt::CaseInsensitive) == 0
                || name.compare("connection", Qt::CaseInsensitive) == 0)
                continue;
            hasType = hasType || name.compare("content-type", Qt::CaseInsensitive) == 0;
            out += name + ": " + value + "\r\n";
        }
        if (!hasType && !reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        out += "\r\n";
        if (!m_headOnly)
            out += reply.body;
        m_socket->write(out);
        m_busy = false;
        if (!m_keepAlive) {
            m_gone = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (!m_processing)
            process();
    }

    // Answers already given still go out; the rest is dropped.
    void finish()
    {
        m_socket->flush();
        drop();
    }

    void drop()
    {
        m_gone = true;
        m_busy = false;
        releaseBody();
        m_socket->abort();
        deleteLater();
    }

private:
    // Takes complete requests off the buffer while none is waiting for its answer.
    void process()
    {
        m_processing = true;
        while (!m_gone && !m_busy) {
            Request request;
            const Step step = takeRequest(&request);
            if (step == Step::Incomplete)
                break;
            if (step == Step::Bad) {
                refuse("400 Bad Request");
                break;
            }
            if (step == Step::TooLarge) {
                refuse("413 Payload Too Large");
                break;
            }
            if (step == Step::Busy) {
                refuse("503 Service Unavailable\r\nRetry-After: 1");
                break;
            }
            request.peerAddress = m_socket->peerAddress().toString();
            m_busy = true;
            ++m_serial;
            m_server->dispatch(std::move(request), Responder(this, m_serial));
        }
        m_processing = false;
    }

    enum class Step { Done, Incomplete, Bad, TooLarge, Busy };

    // Answers a request that is not taken, then closes. The rest of its
    // declared body is read and dropped first, so that the client, still
    // sending, gets the answer rather than a reset.
    void refuse(const QByteArray& status)
    {
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_gone = true;
        m_buffer = QByteArray();
        releaseBody();
        m_discardLeft = std::min(m_bodyLeft, kMaxDiscardBytes);
        discard();
    }

    void discard()
    {
        while (m_socket->bytesAvailable() > 0) {
            const qint64 skipped = m_socket->skip(m_socket->bytesAvailable());
            if (skipped <= 0)
                break;
            m_discardLeft -= skipped;
        }
        if (m_discardLeft <= 0 && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    // A body over smallBodyBytes takes its size from the server's budget
    // while it arrives; false when that is spent.
    bool holdBody(qsizetype bytes)
    {
        if (bytes <= HttpServer::smallBodyBytes || bytes <= m_reserved)
            return true;
        if (!m_server || !m_server->reserveBody(bytes - m_reserved))
            return false;
        m_reserved = bytes;
        return true;
    }

    void releaseBody()
    {
        if (m_server && m_reserved > 0)
            m_server->releaseBody(m_reserved);
        m_reserved = 0;
    }

    Step takeRequest(Request* request)
    {
        // Tolerate stray blank lines between requests.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        m_bodyLeft = 0;
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_buffer.size() > HttpServer::maxHeaderBytes ? Step::TooLarge : Step::Incomplete;
        const QByteArray head = m_buffer.left(headEnd);
        const qsizetype lineEnd = head.indexOf("\r\n");
        const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
        const QList<QByteArray> words = requestLine.split(' ');
        if (words.size() != 3 || words[0].isEmpty() || words[1].isEmpty() || !words[2].startsWith("HTTP/"))
            return Step::Bad;

        request->method = words[0];
        request->target = words[1];
        request->httpVersion = words[2];
        if (lineEnd >= 0) {
            for (const QByteArray& line : head.mid(lineEnd + 2).split('\n')) {
                const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
                const int colon = l.indexOf(':');
                if (colon <= 0)
                    return Step::Bad;
                request->headers.append({l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed()});
            }
        }

        const qsizetype bodyStart = headEnd + 4;
        qsizetype consumed = 0;
        if (request->header("transfer-encoding").toLower().contains("chunked")) {
            if (!holdBody(m_buffer.size() - bodyStart))
                return Step::Busy;
            const Step step = takeChunked(bodyStart, &request->body, &consumed);
            if (step != Step::Done) {
                continueIfAsked(*request);
                return step;
            }
        } else {
            bool ok = true;
            const QByteArray lengthText = request->header("content-length");
            const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || length < 0)
                return Step::Bad;
            m_bodyLeft = bodyStart + length - m_buffer.size();
            if (length > HttpServer::maxBodyBytes)
                return Step::TooLarge;
            if (!holdBody(length))
                return Step::Busy;
            if (m_buffer.size() - bodyStart < length) {
                // Room for the whole body now, rather than a buffer that
                // doubles as it grows.
                if (m_buffer.capacity() < bodyStart + length)
                    m_buffer.reserve(bodyStart + length);
                continueIfAsked(*request);
                return Step::Incomplete;
            }
            m_bodyLeft = 0;
            if (m_buffer.size() == bodyStart + length) {
                // The buffer holds this request alone: it becomes the body
                // rather than being copied into it.
                request->body = std::exchange(m_buffer, QByteArray());
                request->body.remove(0, bodyStart);
            } else {
                request->body = m_buffer.mid(bodyStart, length);
                consumed = bodyStart + length;
            }
        }
        m_buffer.remove(0, consumed);
        m_continueSent = false;
        releaseBody();

        const QByteArray connection = request->header("connection").toLower();
        m_keepAlive = request->httpVersion == "HTTP/1.0" ? connection.contains("keep-alive")
                                                         : !connection.contains("close");
        m_headOnly = request->method == "HEAD";
        if (!decodeRequest(request))
            return Step::TooLarge;
        return Step::Done;
    }

    Step takeChunked(qsizetype from, QByteArray* body, qsizetype* consumed)
    {
        qsizetype pos = from;
        body->clear();
        while (true) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return Step::Incomplete;
            bool ok = false;
            const qsizetype size = m_buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return Step::Bad;
            if (body->size() + size > HttpServer::maxBodyBytes)
                return Step::TooLarge;
            pos = lineEnd + 2;
            if (size == 0) {
                // Trailers, up to an empty line.
                while (true) {
                    const qsizetype end = m_buffer.indexOf("\r\n", pos);
                    if (end < 0)
                        return Step::Incomplete;
                    const bool empty = end == pos;
                    pos = end + 2;
                    if (empty)
                        break;
                }
                *consumed = pos;
                return Step::Done;
            }
            if (m_buffer.size() < pos + size + 2)
                return Step::Incomplete;
            body->append(m_buffer.mid(pos, size));
            pos += size + 2;
        }
    }

    void continueIfAsked(const Request& request)
    {
        if (!m_continueSent && request.header("expect").toLower() == "100-continue") {
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_continueSent = true;
        }
    }

    // A refused client that keeps sending past this is cut off.
    static constexpr qsizetype kMaxDiscardBytes = 4 * HttpServer::maxBodyBytes;

    QTcpSocket* m_socket;
    HttpServer* m_server;
    QByteArray m_buffer;
    qsizetype m_reserved = 0;    // of the server's budget for bodies in flight
    qsizetype m_bodyLeft = 0;    // of the declared body, not yet received
    qsizetype m_discardLeft = 0; // still to drop after a refusal
    quint64 m_serial = 0;
    bool m_busy = false;
    bool m_gone = false;
    bool m_processing = false;
    bool m_keepAlive = true;
    bool m_headOnly = false;
    bool m_continueSent = false;
};

Responder::Responder(HttpConnection* connection, quint64 serial)
    : m_connection(connection), m_serial(serial)
{
}

void Responder::send(const Reply& reply) const
{
    if (auto* c = static_cast<HttpConnection*>(m_connection.data()))
        c->answer(m_serial, reply);
}

void Responder::closeConnection() const
{
    if (auto* c = static_cast<HttpConnection*>(m_connection.data()); c && c->isPending(m_serial))
        c->drop();
}

bool Responder::isPending() const
{
    const auto* c = static_cast<const HttpConnection*>(m_connection.data());
    return c && c->isPending(m_serial);
}

HttpServer::HttpServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            new HttpConnection(socket, this);
    });
}

HttpServer::~HttpServer()
{
    for (QObject* child : children()) {
        if (auto* c = dynamic_cast<HttpConnection*>(child))
            c->detach();
    }
}

bool HttpServer::reserveBody(qsizetype bytes)
{
    if (m_bodiesInFlight + bytes > maxBodiesInFlightBytes)
        return false;
    m_bodiesInFlight += bytes;
    return true;
}

void HttpServer::releaseBody(qsizetype bytes)
{
    m_bodiesInFlight -= bytes;
}

void HttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

void HttpServer::close()
{
    m_server->close();
    for (QObject* child : children()) {
        if (auto* c = dynamic_cast<HttpConnection*>(child))
            c->finish();
    }
}

bool HttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpServer::serverPort() const
{
    return m_server->serverPort();
}

QHostAddress HttpServer::serverAddress() const
{
    return m_server->serverAddress();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

void HttpServer::dispatch(Request request, Responder responder)
{
    if (m_handler)
        m_handler(std::move(request), responder);
    else
        responder.send(Reply::raw("", "text/plain", 404));
}

} // namespace shopserver
