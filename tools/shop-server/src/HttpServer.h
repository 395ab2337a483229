#pragma once
#include "HttpTypes.h"

#include <QHostAddress>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace shopserver {

namespace http {
struct Daemon;
struct Ticket;
} // namespace http

// Answers one request, now or later, on the server's thread. Copies share
// the request; the first answer wins and later ones are ignored, as is any
// answer after the connection went. When the last copy goes unanswered, the
// connection is closed.
class Responder {
public:
    Responder() = default;
    void send(const Reply& reply) const;
    void closeConnection() const; // drop the connection without an answer
    bool isPending() const;        // not yet answered, nor dropped

private:
    friend struct http::Daemon;
    explicit Responder(std::shared_ptr<http::Ticket> ticket);
    std::shared_ptr<http::Ticket> m_ticket;
};

// How fast a client must send a request, and how many connections the
// clients may hold at once; tests shorten these.
struct HttpPace {
    std::chrono::milliseconds head{10'000};
    std::chrono::milliseconds bodyGrace{10'000};
    qsizetype bodyBytesPerSecond = 16 * 1024;
    std::chrono::milliseconds crowdedGrace{1'000};
    int connections = 800; // fewer when the process may open fewer files
};

// An HTTP/1.1 server on GNU libmicrohttpd. The library reads and parses on
// a thread of its own: keep-alive, Content-Length and chunked bodies, one
// request at a time per connection (a held request holds back the next one
// on the same connection, so answers leave in order), "Connection: close"
// and HTTP/1.0, no body after HEAD. The handler runs on the thread that owns
// the server, with the raw target and the method as sent.
//
// What a client can hold is bounded:
// - at most Pace::connections at once (maxConnections unless set; fewer
//   when the process may open fewer files); more wait to be accepted;
// - a connection idle for idleTimeoutSecs is closed, except while its
//   request waits for the handler's answer;
// - however it trickles, a request keeps a pace (see Pace): its head ends
//   within Pace::head of the connection (a later head on a kept connection,
//   within idleTimeoutSecs of the previous answer), and its body, once
//   Pace::bodyGrace has passed since the head, has come at
//   Pace::bodyBytesPerSecond or more on average; a connection behind its
//   pace is shut. While connections run short (a sixteenth of the limit
//   left), both graces shrink to Pace::crowdedGrace, so that trickling
//   clients cannot keep others waiting to be accepted;
// - a connection holds connectionMemoryBytes for its head and buffers,
//   plus its body;
// - a head over maxHeaderBytes is answered 431, a body over maxBodyBytes
//   413, as is a body past the field and part limits of decodeRequest();
// - bodies over smallBodyBytes share maxBodiesInFlightBytes by the bytes
//   they have sent: one that does not fit is answered 503 with Retry-After;
// - an answer read from a file (Reply::file) holds a block of it while its
//   client reads, not the file.
// A request the library cannot frame without doubt (two lengths, a length
// and a chunked coding, a malformed header line), or with two Host lines or
// one that is not a host and port, is answered 400 and its connection
// closed. The library takes chunk lines ended by a bare LF, and shows the
// chunks' data only, not their lines.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Request request, Responder responder)>;
    using Pace = HttpPace;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    void setHandler(Handler handler);
    void setPace(const Pace& pace); // before listen()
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
    static constexpr int maxConnections = HttpPace().connections;
    static constexpr int idleTimeoutSecs = 20;
    // Room for a head of maxHeaderBytes and the records the library makes of it.
    static constexpr qsizetype connectionMemoryBytes = 128 * 1024;

private:
    friend struct http::Daemon;
    void dispatch(Request request, Responder responder);

    std::shared_ptr<http::Daemon> m_daemon;
    Handler m_handler;
    Pace m_pace;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace shopserver
