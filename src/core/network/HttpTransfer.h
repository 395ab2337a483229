#pragma once
#include "core/network/NetReply.h"
#include "platform/Attempt.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;

// Plumbing shared by the request gateway, the POST session and the uploads.
namespace net {

// The process-wide HTTP client, living on the UI thread.
QNetworkAccessManager& networkManager();

// What came back for one request: see AttemptResult. An answer cut on the
// way, given up at its deadline or past its cap is no answer.
using HttpResult = AttemptResult;

// The most an API answer may hold: far above any page of ours, far below
// what a reply that never ends would cost before its deadline.
inline constexpr qint64 kMaxReplyBytes = Attempt::kMaxAnswerBytes;

// One request as it goes out, the same for every try of it.
struct Transfer {
    QNetworkRequest request;
    QByteArray verb = "GET"; // "GET" or "POST"
    QByteArray body;         // POST only
    double timeoutSeconds = 30;
    qint64 maxBytes = kMaxReplyBytes;

    Attempt::Limits limits() const { return {timeoutSeconds, maxBytes}; }
};

// Sends one try of the transfer on the process-wide client: its reply, not
// yet bounded (Attempt bounds it).
QNetworkReply* start(const Transfer& transfer);

// Sends the transfer once: the whole answer within its time-out, counted
// from when the request goes out whatever arrives meanwhile (on the
// Scheduler's clock, so tests move it), and within its size cap, or it is
// given up; then done exactly once on the UI thread.
void send(const Transfer& transfer, std::function<void(const HttpResult&)> done);

// The error a failed result stands for, with its user-facing description.
NetError errorFor(const HttpResult& result);
NetError errorWithKind(NetError::Kind kind, const HttpResult& result);

// Percent-escapes text for use as a URL: spaces, non-ASCII text, "%" and
// the other characters that may not stand in a URL become %XX of their UTF-8
// bytes; letters, digits, "-._~" and the reserved "!$&'()*+,/:;=?@#" stay.
QString escapeUrlText(const QString& text);

// Form encoding of parameters, keys in ascending order: "a=1&b=x%20y".
// Nested maps give "key[sub]=v", lists "key[]=v", a null value the bare key.
QByteArray formEncode(const QVariantMap& parameters);

// A parameter value as text: booleans "1"/"0", whole doubles without a
// fraction, everything else as QVariant renders it.
QString variantText(const QVariant& value);

// The URL text with the values of "token" parameters masked, for the trace.
QString redactedForTrace(const QString& url);

// The caller that owns a request, held weakly. With no owner (null) the
// callbacks always run; with one, they run only while it is alive.
class Owner {
public:
    explicit Owner(QObject* owner) : m_owner(owner), m_had(owner != nullptr) {}
    bool isGone() const { return m_had && !m_owner; }

private:
    QPointer<QObject> m_owner;
    bool m_had;
};

} // namespace net
