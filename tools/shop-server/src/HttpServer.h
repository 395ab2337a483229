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
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

private:
    friend class HttpConnection;
    void dispatch(Request request, Responder responder);

    QTcpServer* m_server;
    Handler m_handler;
};

} // namespace shopserver
