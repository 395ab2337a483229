#pragma once
#include "core/network/NetReply.h"

#include <QByteArray>
#include <QNetworkReply>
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

// What came back for one request.
struct HttpResult {
    bool responded = false;  // an HTTP answer arrived (any status)
    int status = 0;
    QByteArray body;
    QByteArray mimeType;     // lower case, without parameters; empty when absent
    bool timedOut = false;
    bool tooLarge = false;   // given up once the answer passed its size cap
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;

    bool isSuccessStatus() const { return responded && status >= 200 && status <= 299; }
};

// The most an API answer may hold: far above any page of ours, far below
// what a reply that never ends would cost before its deadline.
inline constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

// Takes the reply over: aborts it when it is not finished within the
// time-out, counted from now whatever arrives meanwhile (a timer on the
// Scheduler, so tests move it with their clock), or once its announced
// length or what has arrived passes maxBytes; then calls done exactly once
// on the UI thread and frees the reply.
void watch(QNetworkReply* reply, double timeoutSeconds, std::function<void(const HttpResult&)> done,
           qint64 maxBytes = kMaxReplyBytes);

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
