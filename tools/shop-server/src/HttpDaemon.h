#pragma once
// The server's side of libmicrohttpd: its callbacks, which run on the
// library's thread, and what they share with the server's thread.
#include "HttpServer.h"

#include <QSet>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

struct MHD_Daemon;
struct MHD_Connection;

namespace shopserver::http {

struct Daemon;

// One request, from its head to its completion by the library.
struct Exchange {
    enum class State {
        Reading,  // head and body arriving (library's thread only)
        Waiting,  // handed to the server, the connection suspended
        Answered, // reply set and the connection resumed to send it
        Dropped,  // to be closed without an answer
        Closed,   // completed or closed by the library
    };

    std::shared_ptr<Daemon> daemon;
    MHD_Connection* connection = nullptr;
    QByteArray target;        // as received
    HeaderList headers;       // names in lower case
    QByteArray body;
    qsizetype declared = -1;  // Content-Length; -1 when chunked or not yet read
    qsizetype reserved = 0;   // of the bodies' budget
    qsizetype dropped = 0;    // of a refused body, read and dropped
    int refusal = 0;          // status for a body refused while it arrived
    bool headChecked = false;
    State state = State::Reading; // past Reading, under the daemon's mutex
    Reply reply;
};

// What a Responder holds; the last copy gone unanswered drops the connection.
struct Ticket {
    explicit Ticket(std::shared_ptr<Exchange> e) : exchange(std::move(e)) {}
    ~Ticket();
    std::shared_ptr<Exchange> exchange;
};

// A connection as its pace sees it: what it is sending and since when.
struct Peer {
    enum class Phase {
        Head,  // a request's head, due by since + the head's time
        Body,  // its body, due at the minimum rate from since + the grace
        Quiet, // waiting for its answer, or being answered: no deadline
    };
    int socket = -1;
    Phase phase = Phase::Head;
    std::chrono::steady_clock::time_point since;
    bool kept = false;      // Head: a later request on a kept connection
    qsizetype received = 0; // Body: bytes so far
    bool shut = false;
};

struct Daemon : std::enable_shared_from_this<Daemon> {
    // Serves on `listenSocket` (bound and listening; owned from then on),
    // posting complete requests to `server`. Null when the library refuses.
    static std::shared_ptr<Daemon> start(int listenSocket, bool ipv6, const HttpPace& pace, HttpServer* server,
                                         QString* error);
    ~Daemon();

    // On the server's thread.
    void stop(); // answers already given go out first, for a short while
    void settle(Exchange& exchange, const Reply* reply); // null: drop
    bool isPending(const Exchange& exchange);

    // On the library's thread: hands a complete request to the server's.
    void post(Request request, std::shared_ptr<Ticket> ticket);

    // Bodies over smallBodyBytes share a budget by the bytes they hold.
    bool fits(qsizetype bytes);
    bool reserve(Exchange& exchange, qsizetype total);
    void release(Exchange& exchange);

    std::mutex mutex;
    std::condition_variable settled;
    MHD_Daemon* mhd = nullptr;
    int listenSocket = -1;
    HttpServer* server = nullptr; // posted to; stop() runs before it goes
    QSet<Exchange*> waiting;      // suspended until the server answers
    int unsettled = 0;            // answered or dropped, not yet completed
    qsizetype bodiesInFlight = 0;
    bool stopping = false;
    std::mutex logMutex;          // the library may complain under `mutex`
    QString lastLog;              // its last complaint

    // On the library's thread: a connection's pace as its request goes.
    void track(Peer* peer);
    void untrack(Peer* peer);
    void setPhase(Peer* peer, Peer::Phase phase, bool kept = false);
    void took(Peer* peer, qsizetype bytes);

    // The watcher's thread shuts the socket of a connection behind its pace;
    // the library then closes it as a client that went away.
    void watch();
    void stopWatching();
    bool isCrowded() const;
    std::optional<std::chrono::steady_clock::time_point> dueOf(const Peer& peer, bool crowded) const;

    HttpPace pace;
    unsigned connectionLimit = 0;
    std::mutex peersMutex;
    std::condition_variable peersChanged;
    std::unordered_set<Peer*> peers;
    std::chrono::steady_clock::time_point wakeAt; // the watcher's next look
    bool watching = false;
    std::thread watcher;
};

} // namespace shopserver::http
