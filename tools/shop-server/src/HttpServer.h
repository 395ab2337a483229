#pragma once
#include "HttpTypes.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>

class QTcpServer;

namespace shopserver {

class HttpConnection;

// Answers one request, now or later. Copies share the request; the first
// answer wins and later ones are ignored, as is any answer after the client
// went away.
class Responder {
public:
    Responder() = default;
    void send(const Reply& reply) const;
    void closeConnection() const; // drop the connection without an answer
    bool isPending() const;        // not yet answered and the client still there

private:
    friend class HttpConnection;
    Responder(HttpConnection* connection, quint64 serial);
    QPointer<QObject> m_connection;
    quint64 m_serial = 0;
};

// A small HTTP/1.1 server on QTcpServer: keep-alive, Content-Length and
// chunked bodies, one request at a time per connection (a held request
// holds back the next one on the same connection). Runs on the thread's
// event loop.
//
// What it holds is bounded: a head over maxHeaderBytes or a body over
// maxBodyBytes is answered 413, as is a body past the field and part limits
// of decodeRequest(). Bodies over smallBodyBytes share maxBodiesInFlightBytes
// while they arrive; one that does not fit is answered 503 with Retry-After
// and its bytes are read and dropped.
//
// Not Qt HttpServer: the 6.4 that Debian 12 ships hands on the next
// pipelined request while one is held, so answers leave out of order; has
// no body or header size limit; dispatches a chunk size of 2^63 as an empty
// body; answers nothing to a malformed request; ignores "Connection: close"
// and HTTP/1.0; sends a body after HEAD; keeps neither the raw target nor
// the method text; and crashes when a held request is answered after its
// client left.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Request request, Responder responder)>;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    void setHandler(Handler handler);
    bool listen(const QHostAddress& address, quint16 port);
    void close(); // stops listening and drops every connection, once the answers given are sent
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    QString errorString() const;

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    // The app's largest upload is a compressed photo of a few MB; decoding a
    // form body takes about three times its size for a moment.
    static constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;
    static constexpr qsizetype smallBodyBytes = 64 * 1024;
    static constexpr qsizetype maxBodiesInFlightBytes = 48 * 1024 * 1024;

private:
    friend class HttpConnection;
    void dispatch(Request request, Responder responder);
    bool reserveBody(qsizetype bytes);
    void releaseBody(qsizetype bytes);

    QTcpServer* m_server;
    Handler m_handler;
    qsizetype m_bodiesInFlight = 0; // reserved by large bodies still arriving
};

} // namespace shopserver
