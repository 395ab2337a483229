#pragma once
#include "core/network/HttpTransfer.h"
#include "core/network/NetReply.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// A keyed write went unanswered after its last try, and one try may have
// reached the shop: whether it was done is not known yet.
using NetUnknown = std::function<void()>;

// The one gateway to the shop server. Every request carries the session
// token ("token", overridden by a caller's own "token"), goes to the API
// base URL + path, and hands the parsed reply to the caller before the
// shared reply check (requestErrorSolution) runs.
//
// Every call names its owner, held weakly: the screen (or other object)
// whose callbacks these are. When the owner is destroyed before the answer,
// no callback of the call runs and neither does the reply check; a transport
// failure still shows its tip. A null owner means the callbacks always run.
// The request itself is never cancelled. Call from the UI thread; callbacks,
// tips and alerts run there.
class NetRequest {
public:
    static NetRequest& getInstance();

    // GET API base + path (escaped, see net::escapeUrlText), the parameters
    // form-encoded into the query; header "Accept: application/json"; JSON
    // accepted as application/json, text/json, text/javascript or text/html
    // (a number past a double's range reads as a string, see Json::parse);
    // the whole answer within 30 s of going out and net::kMaxReplyBytes, or
    // it is given up (see Attempt). Failure: trace, tip with the error's
    // description, fail.
    void getJsonWithUrl(const QString& url, const QVariantMap& parameters, QObject* owner,
                        NetSuccess success, NetFailure fail = {});
    // The same GET without the failure tip: for what the app asks again on
    // its own while the shop is away, which the member did not ask for.
    void getJsonWithoutTip(const QString& url, const QVariantMap& parameters, QObject* owner,
                           NetSuccess success, NetFailure fail = {});

    // Form POST to the escaped path on the API base URL; the whole answer
    // within 45 s of going out and net::kMaxReplyBytes, or it is given up. Any
    // 2xx answer succeeds; a body that is not JSON reaches success as null.
    // Failure: trace, tip "网络不给力,请开启您的网络", fail.
    void postJsonWithUrl(const QString& url, const QVariantMap& parameters, QObject* owner,
                         NetSuccess success, NetFailure fail = {});

    // Writes the member may have to ask again (orders, payments, profile
    // changes...): as the calls above, with `key` (see WriteKey) sent as
    // "request_key". The shop answers a repeated key as it answered the
    // first time, without doing the write again; so when its readable word
    // does not come (a time-out, a connection dropped or cut mid-answer, an
    // answer past its cap, a 2xx body that is not JSON or is cut short, the
    // shop still busy with an earlier try, a 502, 503 or 504 from something
    // in between: see RepeatedWrite::isAnswered) the write is sent again
    // with the same key, as RepeatedWrite says, and only the shop's answer
    // is handled, as above. When no try was answered and one may have
    // reached the shop: trace, tip kUnknownOutcomeTip, unknown (fail when
    // no unknown is given); never the failure tip. A first try that never
    // reached the shop (refused) fails at once, as above.
    void getJsonWithUrl(const QString& url, const QVariantMap& parameters, const QString& key, QObject* owner,
                        NetSuccess success, NetFailure fail, NetUnknown unknown);
    void postJsonWithUrl(const QString& url, const QVariantMap& parameters, const QString& key, QObject* owner,
                         NetSuccess success, NetFailure fail, NetUnknown unknown);

    // 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes, up to
    // the first NUL.
    static QString MD5(const QString& text);

    // The shared reply check, run by the gateway after a success callback:
    // "code" 1 nothing; 100001 or 100002 an alert with "info" over the key
    // window; any other (0 and missing included) a tip with "info", which
    // shows nothing when "info" is missing or empty.
    void requestErrorSolution(const NetReply& reply);

    // Installs the program-wide reachability handler (replacing the one
    // before) and starts monitoring: callback gets "NO" when the network is
    // not reachable and "YES" otherwise (also while still unknown), once soon
    // after this call and again on every change. Dropped when the owner dies.
    void netReachabilityStatus(QObject* owner, std::function<void(const QString& status)> callback);

    // {"token": the session token, "" when logged out}.
    QVariantMap baseRequestParameters() const;

private:
    NetRequest() = default;
    QVariantMap parametersWith(const QVariantMap& parameters) const;
    // The requests as they go out; the gateway hands them on (once, or to
    // RepeatedWrite) and handles what comes back.
    net::Transfer getTransfer(const QString& url, const QVariantMap& parameters) const;
    net::Transfer postTransfer(const QString& url, const QVariantMap& parameters) const;
    void handleGet(const net::HttpResult& result, const net::Owner& owner, const NetSuccess& success,
                   const NetFailure& fail, bool tipOnFailure = true);
    void handlePost(const net::HttpResult& result, const net::Owner& owner, const NetSuccess& success,
                    const NetFailure& fail);
    void handleUnknown(const net::HttpResult& result, const net::Owner& owner, const NetFailure& fail,
                       const NetUnknown& unknown);
};
