/*
 * Bounds and retries network replies. limit attaches timers and size checks to a reply and records
 * in a shared Verdict why it aborted it. watch builds on limit: it turns the finished reply into
 * one AttemptResult, hands it over, and frees the reply. run repeats tryOnce through watch,
 * waiting out each back-off, until an answer counts as readable, the first try reached nobody, or
 * the waits run out. One Run, held through a shared pointer by every try's callbacks, carries the
 * try count and whether any earlier try may have reached the other side.
 */
#include "platform/Attempt.h"

#include "platform/Scheduler.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

bool AttemptResult::reachedNobody() const
{
    // An answer that came, or one given up at its deadline, says nothing certain about whether the
    // request reached a server.
    if (responded || timedOut)
        return false;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

namespace {

using Cancel = std::function<void()>;

// The Scheduler belongs to the UI thread; the pictures' replies live on one
// of their own and take a plain timer there.
Cancel startTimer(double seconds, QObject* context, std::function<void()> fn)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // On the UI thread the Scheduler runs the wait. Elsewhere a QTimer parented to the context is
    // used, so destroying the context deletes the timer too.
    if (app && QThread::currentThread() == app->thread()) {
        Scheduler* scheduler = &Scheduler::instance();
        const Scheduler::TimerId id = scheduler->after(seconds, context, std::move(fn));
        // A test may have put another clock in since.
        return [scheduler, id] {
            if (&Scheduler::instance() == scheduler)
                scheduler->cancel(id);
        };
    }
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    // Seconds are rounded to milliseconds, and negative waits become 0; for example, 0.0004 s
    // becomes 0 ms and 1.5 s becomes 1500 ms.
    timer->start(std::max(0, int(seconds * 1000.0 + 0.5)));
    // The guard makes cancelling a timer that has already fired and deleted itself do nothing.
    QPointer<QTimer> guard(timer);
    return [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
}

// Errors of an answer that came whole with a status Qt counts as an error.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Returns true for NoError and for the content and server errors Qt derives from the HTTP
    // status itself, so an answer with such a status can still count as responded; transport
    // errors give false.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// queued cancels the wait to go out, and deadline cancels the whole-answer wait once it has begun.
// started keeps begin from running more than once.
struct Bounds {
    Cancel queued;
    Cancel deadline;
    bool started = false;
};

} // namespace

std::shared_ptr<const Attempt::Verdict> Attempt::limit(QNetworkReply* reply, const Limits& limits)
{
    auto verdict = std::make_shared<Verdict>();
    auto bounds = std::make_shared<Bounds>();
    // giveUp does nothing once the reply has finished, so a timer that fires late cannot mark a
    // complete answer as timed out.
    auto giveUp = [reply, verdict] {
        if (reply->isFinished())
            return;
        verdict->timedOut = true;
        reply->abort();
    };
    // A queue wait of 0 or less falls back to the deadline: with a deadline of 30 and a queue of
    // 0, the request gets 30 s to go out and then 30 s more for its answer.
    const double queue = limits.queueSeconds > 0 ? limits.queueSeconds : limits.deadlineSeconds;
    bounds->queued = startTimer(queue, reply, giveUp);
    auto begin = [bounds, reply, giveUp, deadline = limits.deadlineSeconds] {
        if (bounds->started || reply->isFinished())
            return;
        bounds->started = true;
        // The queue timer is cancelled before the deadline starts, so only one of the two can
        // abort the reply.
        bounds->queued();
        bounds->deadline = startTimer(deadline, reply, giveUp);
    };
    // Any of these signals can be the first sign that the request has left. Whichever comes first
    // starts the deadline, and the later ones return at once.
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, begin);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, begin);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, begin);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, begin);

    // Qt keeps what arrives until the reply is read: past the cap it is
    // given up rather than held.
    auto checkSize = [reply, verdict, maxBytes = limits.maxBytes] {
        if (verdict->tooLarge || reply->isFinished())
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Both the buffered bytes and the announced Content-Length are checked, so an answer
        // announced at 10 MiB against an 8 MiB cap is aborted on metaDataChanged before its body
        // arrives.
        if (reply->bytesAvailable() > maxBytes || (announced.isValid() && announced.toLongLong() > maxBytes)) {
            verdict->tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [begin, checkSize] {
        begin();
        checkSize();
    });
    // queued is always set and is always cancelled, while deadline stays empty until begin has
    // run, hence the check.
    QObject::connect(reply, &QNetworkReply::finished, reply, [bounds] {
        bounds->queued();
        if (bounds->deadline)
            bounds->deadline();
    });
    return verdict;
}

void Attempt::watch(QNetworkReply* reply, const Limits& limits, QObject* context, Finished done)
{
    const std::shared_ptr<const Verdict> verdict = limit(reply, limits);
    auto reported = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, verdict, reported, hadContext = context != nullptr, context = QPointer<QObject>(context),
                      done = std::move(done)] {
        // reported keeps done to a single call even if finished is emitted again.
        if (*reported)
            return;
        *reported = true;
        AttemptResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.timedOut = verdict->timedOut;
        result.tooLarge = verdict->tooLarge;
        result.error = reply->error();
        result.errorString = reply->errorString();
        // A status line followed by a dropped connection is no answer.
        result.responded = status.isValid() && !result.timedOut && !result.tooLarge && isStatusError(result.error);
        if (result.responded) {
            // Status, body and type are read only for a whole answer; "Application/JSON;
            // charset=utf-8" becomes "application/json".
            result.status = status.toInt();
            result.body = reply->readAll();
            const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            result.mimeType = type.split(';').value(0).trimmed().toLower();
        }
        // The reply is freed even when done is skipped because its context is gone.
        reply->deleteLater();
        // hadContext tells a context that was never given, where done always runs, from one that
        // was given and has since been destroyed, where done is skipped.
        if (hadContext && !context)
            return;
        if (done)
            done(result);
    });
}

bool Attempt::isLostStatus(int status)
{
    return status == 409 || status == 502 || status == 503 || status == 504;
}

bool Attempt::isReadable(const AttemptResult& result)
{
    return result.responded && !isLostStatus(result.status);
}

bool Attempt::isJsonAnswer(const AttemptResult& result)
{
    if (!isReadable(result))
        return false;
    // A readable answer outside 2xx counts whatever its body holds; only a 2xx body must parse to
    // an object or an array.
    if (!result.isSuccessStatus())
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    return document.isObject() || document.isArray();
}

namespace {

struct Run {
    QPointer<QObject> context;
    Attempt::Policy policy;
    Attempt::Send send;
    Attempt::Done done;
    int tries = 0;
    bool mayHaveReached = false;
};

void tryOnce(const std::shared_ptr<Run>& run)
{
    // Once the context is destroyed, the run stops before sending another try, and done is not
    // called.
    if (!run->context)
        return;
    ++run->tries;
    QNetworkReply* reply = run->send ? run->send() : nullptr;
    // A missing send, or one that returns no reply, ends the run: NotSent if no earlier try may
    // have reached the other side, otherwise Unknown.
    if (!reply) {
        AttemptResult none;
        none.error = QNetworkReply::ProtocolUnknownError;
        if (run->done)
            run->done(run->mayHaveReached ? Attempt::Outcome::Unknown : Attempt::Outcome::NotSent, none);
        return;
    }
    Attempt::watch(reply, run->policy.limits, run->context, [run](const AttemptResult& result) {
        const bool readable = run->policy.readable ? run->policy.readable(result) : Attempt::isReadable(result);
        // The run stops on a readable answer, or on a try that reached nobody while no earlier try
        // may have reached the other side; the latter ends as NotSent.
        if (readable || (result.reachedNobody() && !run->mayHaveReached)) {
            if (run->done)
                run->done(readable ? Attempt::Outcome::Answered : Attempt::Outcome::NotSent, result);
            return;
        }
        // From here on, a later try that reaches nobody no longer counts as NotSent.
        run->mayHaveReached = true;
        // With backOff {1, 2}, the first and second lost tries wait 1 s and 2 s before asking
        // again, and the third lost try ends as Unknown.
        if (run->tries > int(run->policy.backOff.size())) {
            if (run->done)
                run->done(Attempt::Outcome::Unknown, result);
            return;
        }
        DTRACE(QStringLiteral("[Attempt] answer lost, asking again (%1)").arg(run->tries + 1));
        Scheduler::instance().after(run->policy.backOff[size_t(run->tries - 1)], run->context,
                                    [run] { tryOnce(run); });
    });
}

} // namespace

void Attempt::run(QObject* context, Policy policy, Send send, Done done)
{
    Q_ASSERT(context);
    auto run = std::make_shared<Run>();
    run->context = context;
    run->policy = std::move(policy);
    run->send = std::move(send);
    run->done = std::move(done);
    tryOnce(run);
}
