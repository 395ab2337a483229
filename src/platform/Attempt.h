#pragma once
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// What came back for one try of a request.
struct AttemptResult {
    // A whole HTTP answer arrived (any status). An answer cut on the way
    // (the connection closed mid-body), given up at its deadline or past
    // its cap is none: its status line alone says nothing of the rest.
    bool responded = false;
    int status = 0;
    QByteArray body;
    QByteArray mimeType;     // lower case, without parameters; empty when absent
    bool timedOut = false;
    bool tooLarge = false;   // given up once the answer passed its size cap
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;

    bool isSuccessStatus() const { return responded && status >= 200 && status <= 299; }
    // The request reached nobody (refused, no such host): nothing it asked
    // for can have been done. The one list of such errors in the app.
    bool reachedNobody() const;
};

// The one way the app waits for an answer and asks again: HTTP clients of
// the platform and the app's gateway all send through it.
//
// - A try's deadline is for the whole answer, however its bytes trickle in,
//   and runs from when the request goes out (its connection starts or its
//   first bytes are sent), so that one queued behind others of its host
//   does not go with them; a request that waits to go out for longer than
//   its queue wait is given up too.
// - An answer announced or grown past its byte cap is given up at once
//   rather than held.
// - Deadlines and back-offs run on the Scheduler's clock (tests move it),
//   except for replies of another thread, which use a timer of their own.
// - Every try names a context object: once it is destroyed, no callback,
//   no further try and no back-off of it runs.
class Attempt {
public:
    // The most an answer may hold: far above any page of the shop's or any
    // provider's answer, far below what one that never ends would cost.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;

    struct Limits {
        double deadlineSeconds = 30;
        qint64 maxBytes = kMaxAnswerBytes;
        // The longest a request may wait to go out; <= 0: its deadline.
        double queueSeconds = 0;
    };

    // What became of a reply given up by limit(); read once it is finished.
    struct Verdict {
        bool timedOut = false;
        bool tooLarge = false;
    };

    // Bounds the reply by the limits: aborts it when they are passed. The
    // reply stays the caller's.
    static std::shared_ptr<const Verdict> limit(QNetworkReply* reply, const Limits& limits);

    // Takes the reply over: bounds it, then calls done exactly once with
    // what came back (unless the context, when given, is gone) and frees it.
    using Finished = std::function<void(const AttemptResult& result)>;
    static void watch(QNetworkReply* reply, const Limits& limits, QObject* context, Finished done);

    // How a request asked up to tries times ended.
    enum class Outcome {
        Answered, // the other side's readable word came (whatever it said)
        NotSent,  // the first try reached nobody: nothing was done
        Unknown,  // no readable word, and a try may have reached it
    };
    using Send = std::function<QNetworkReply*()>;
    using Readable = std::function<bool(const AttemptResult& result)>;
    using Done = std::function<void(Outcome outcome, const AttemptResult& last)>;

    struct Policy {
        Limits limits;
        // The waits before the second, third... try; none: one try.
        std::vector<double> backOff;
        // Whether a whole answer is the other side's word; isReadable()
        // when not given.
        Readable readable;
    };

    // Sends by `send` (which makes one try's reply) until a readable answer
    // comes, or the first try reached nobody, or the tries run out; then
    // done. A try that reached nobody after one that was lost is lost too:
    // the other side may be starting again. `context` must not be null.
    static void run(QObject* context, Policy policy, Send send, Done done);

    // A whole answer that is not a lost one: see isLostStatus().
    static bool isReadable(const AttemptResult& result);
    // A readable answer whose body, for 200-299, is a JSON object or array.
    // A status line and then a closed connection reads as an empty 200:
    // only its body tells it from an answer.
    static bool isJsonAnswer(const AttemptResult& result);
    // Statuses that are not the other side's word on the request: 409 (still
    // busy with an earlier try of it), 502, 503 and 504 (something in
    // between could not get its answer).
    static bool isLostStatus(int status);
};
