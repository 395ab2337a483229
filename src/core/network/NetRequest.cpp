/*
 * Turns each API call into a net::Transfer and hands it either to net::send for a single try or to
 * RepeatedWrite for keyed writes, then routes the result back through one handler per verb.
 * getTransfer and postTransfer both merge the session token through parametersWith before
 * form-encoding. handleGet and handlePost choose between failure and success and check the weakly
 * held owner before any callback. They run requestErrorSolution only after a success callback has
 * run. Keyed calls add "request_key" before the transfer is built, so every try carries it, and an
 * Unknown outcome goes to handleUnknown instead of the usual handler.
 */
#include "core/network/NetRequest.h"

#include "common/Helper.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/network/NetRequestClient.h"
#include "core/network/RepeatedWrite.h"
#include "platform/Config.h"
#include "platform/Reachability.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>
#include <optional>

namespace {

// Seconds. The GET time-out is stored on the transfer itself. The POST one is set on the shared
// NetRequestClient just before each POST transfer is built.
constexpr double kGetTimeout = 30;
constexpr double kPostTimeout = 45;

// Compares result.mimeType byte for byte against these four types only.
bool isAcceptedJsonType(const QByteArray& mimeType)
{
    static const QSet<QByteArray> types = {"application/json", "text/json", "text/javascript", "text/html"};
    return types.contains(mimeType);
}

// The body of an accepted GET answer; false when it is not JSON.
bool parseGetBody(const QByteArray& body, NetReply* reply)
{
    // An empty body or a single space counts as an accepted empty answer: the reply becomes null
    // and success still runs with it.
    if (body.isEmpty() || body == " ") {
        *reply = QJsonValue(QJsonValue::Null);
        return true;
    }
    QJsonParseError error{};
    const QJsonDocument document = Json::parse(body, &error);
    // Any parse error rejects the whole body, and handleGet turns that into a BadJson failure.
    if (error.error != QJsonParseError::NoError)
        return false;
    *reply = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return true;
}

// A POST body as JSON, or null when it is not JSON.
NetReply parsePostBody(const QByteArray& body)
{
    // Unlike parseGetBody this has no failure path: an empty or unparsable POST body becomes null,
    // and success receives that null.
    QJsonParseError error{};
    const QJsonDocument document = Json::parse(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Null);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

// A function-local static, created on first use and shared by every caller for the life of the
// process.
NetRequest& NetRequest::getInstance()
{
    static NetRequest gateway;
    return gateway;
}

QVariantMap NetRequest::baseRequestParameters() const
{
    return QVariantMap{{QStringLiteral("token"), UserEntityPart::getInstance().getUserIdentity()}};
}

QVariantMap NetRequest::parametersWith(const QVariantMap& parameters) const
{
    // Starts from the base map and inserts the caller's entries over it, so a caller's own "token"
    // wins. For example, {token: s} merged with {token: t, id: 3} gives {token: t, id: 3}.
    QVariantMap all = baseRequestParameters();
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

net::Transfer NetRequest::getTransfer(const QString& url, const QVariantMap& parameters) const
{
    const QVariantMap all = parametersWith(parameters);
    // Only the escaped address without the parameters is traced, and it is redacted first.
    QString address = net::escapeUrlText(Config::instance().apiBase() + url);
    DTRACE(net::redactedForTrace(address));

    // Appended with '&' when the path already has a query, so "index.php?act=x" becomes
    // "index.php?act=x&token=…". Otherwise '?' is used, and an empty encoding leaves the address
    // unchanged.
    const QByteArray query = net::formEncode(all);
    if (!query.isEmpty())
        address += (QUrl::fromEncoded(address.toLatin1()).hasQuery() ? QLatin1Char('&') : QLatin1Char('?'))
            + QString::fromLatin1(query);

    net::Transfer get;
    get.request = QNetworkRequest(QUrl::fromEncoded(address.toLatin1()));
    get.request.setRawHeader("Accept", "application/json");
    // Read afresh for every GET. The header is sent only when a non-empty value is stored under
    // that key.
    const QString authToken = UserDefaults::standard().stringForKey(QStringLiteral("x-auth-token"));
    if (!authToken.isEmpty())
        get.request.setRawHeader("x-auth-token", authToken.toUtf8());
    get.timeoutSeconds = kGetTimeout;
    return get;
}

void NetRequest::handleGet(const net::HttpResult& result, const net::Owner& owner, const NetSuccess& success,
                           const NetFailure& fail, bool tipOnFailure)
{
    NetReply parsed;
    std::optional<NetError> error;
    // The checks run in order and the first hit wins: status, then content type, then JSON. A 2xx
    // answer with neither a content type nor a body skips the type check, and parseGetBody turns
    // it into null.
    if (!result.isSuccessStatus())
        error = net::errorFor(result);
    else if (!isAcceptedJsonType(result.mimeType) && !(result.mimeType.isEmpty() && result.body.isEmpty()))
        error = net::errorWithKind(NetError::Kind::UnacceptableContentType, result);
    else if (!parseGetBody(result.body, &parsed))
        error = net::errorWithKind(NetError::Kind::BadJson, result);

    if (error) {
        DTRACE(QStringLiteral("[Get Error]: %1").arg(error->localizedDescription));
        // The tip shows even when the owner is gone; only the fail callback depends on the owner.
        if (tipOnFailure)
            Helper::showTip(error->localizedDescription);
        if (fail && !owner.isGone())
            fail(*error);
        return;
    }
    // Without a success callback, or with a destroyed owner, the reply check is skipped as well.
    if (!success || owner.isGone())
        return;
    success(parsed);
    // Runs after success so the caller sees the reply first. The check then alerts or tips based
    // on "code" and "info".
    requestErrorSolution(parsed);
}

void NetRequest::getJsonWithUrl(const QString& url, const QVariantMap& parameters, QObject* owner,
                                NetSuccess success, NetFailure fail)
{
    // The owner is held as a net::Owner, which the handlers test with isGone(). The callbacks are
    // moved into the completion so they live until the answer arrives.
    net::send(getTransfer(url, parameters),
              [this, owner = net::Owner(owner), success = std::move(success),
               fail = std::move(fail)](const net::HttpResult& result) { handleGet(result, owner, success, fail); });
}

void NetRequest::getJsonWithoutTip(const QString& url, const QVariantMap& parameters, QObject* owner,
                                   NetSuccess success, NetFailure fail)
{
    // Identical to getJsonWithUrl except tipOnFailure is false; the trace and fail still happen.
    net::send(getTransfer(url, parameters),
              [this, owner = net::Owner(owner), success = std::move(success), fail = std::move(fail)](
                  const net::HttpResult& result) { handleGet(result, owner, success, fail, false); });
}

net::Transfer NetRequest::postTransfer(const QString& url, const QVariantMap& parameters) const
{
    NetRequestClient& client = NetRequestClient::getInstance();
    // The time-out lives on the shared client and applies to every transfer it builds afterwards.
    // Setting it here means each POST transfer is built with 45 s, whatever value was there
    // before.
    client.setTimeoutInterval(kPostTimeout);
    // The client resolves the escaped path against the base URL; the body is the form encoding of
    // the merged parameters.
    return client.transfer(net::escapeUrlText(url), net::formEncode(parametersWith(parameters)));
}

void NetRequest::handlePost(const net::HttpResult& result, const net::Owner& owner, const NetSuccess& success,
                            const NetFailure& fail)
{
    // Every non-2xx result ends here with the fixed network tip, not the error's own description.
    if (!result.isSuccessStatus()) {
        const NetError error = net::errorFor(result);
        DTRACE(QStringLiteral("[Post Error]: %1").arg(error.localizedDescription));
        Helper::showTip(QStringLiteral("网络不给力,请开启您的网络"));
        if (fail && !owner.isGone())
            fail(error);
        return;
    }
    if (!success || owner.isGone())
        return;
    // Parsed only after the owner and callback checks. A body that is not JSON reaches success as
    // null instead of failing.
    const NetReply parsed = parsePostBody(result.body);
    success(parsed);
    requestErrorSolution(parsed);
}

void NetRequest::postJsonWithUrl(const QString& url, const QVariantMap& parameters, QObject* owner,
                                 NetSuccess success, NetFailure fail)
{
    net::send(postTransfer(url, parameters),
              [this, owner = net::Owner(owner), success = std::move(success),
               fail = std::move(fail)](const net::HttpResult& result) { handlePost(result, owner, success, fail); });
}

void NetRequest::handleUnknown(const net::HttpResult& result, const net::Owner& owner, const NetFailure& fail,
                               const NetUnknown& unknown)
{
    // The trace and tip happen even when the owner is gone. unknown takes precedence over fail,
    // which gets the error derived from the last try's result.
    DTRACE(QStringLiteral("[Write Unknown]: %1").arg(net::errorFor(result).localizedDescription));
    Helper::showTip(QString::fromUtf8(kUnknownOutcomeTip));
    if (owner.isGone())
        return;
    if (unknown)
        unknown();
    else if (fail)
        fail(net::errorFor(result));
}

void NetRequest::getJsonWithUrl(const QString& url, const QVariantMap& parameters, const QString& key,
                                QObject* owner, NetSuccess success, NetFailure fail, NetUnknown unknown)
{
    // Every try the same, the session's token included, as the first.
    QVariantMap keyed = parametersWith(parameters);
    // Inserted after the merge, so it overrides any "request_key" the caller passed. The transfer
    // is built once and RepeatedWrite resends that same transfer, so every try carries the same
    // key.
    keyed.insert(QStringLiteral("request_key"), key);
    net::RepeatedWrite::start(
        getTransfer(url, keyed),
        [this, owner = net::Owner(owner), success = std::move(success), fail = std::move(fail),
         unknown = std::move(unknown)](net::RepeatedWrite::Outcome outcome, const net::HttpResult& result) {
            // Unknown means no try got a readable answer. Every other outcome is handled as an
            // ordinary GET of the last result.
            if (outcome == net::RepeatedWrite::Outcome::Unknown)
                handleUnknown(result, owner, fail, unknown);
            else
                handleGet(result, owner, success, fail);
        });
}

void NetRequest::postJsonWithUrl(const QString& url, const QVariantMap& parameters, const QString& key,
                                 QObject* owner, NetSuccess success, NetFailure fail, NetUnknown unknown)
{
    // Every try the same, the session's token included, as the first.
    QVariantMap keyed = parametersWith(parameters);
    // Keyed the same way as the GET. postTransfer sets the 45 s time-out once, and it then holds
    // for every try of this transfer.
    keyed.insert(QStringLiteral("request_key"), key);
    net::RepeatedWrite::start(
        postTransfer(url, keyed),
        [this, owner = net::Owner(owner), success = std::move(success), fail = std::move(fail),
         unknown = std::move(unknown)](net::RepeatedWrite::Outcome outcome, const net::HttpResult& result) {
            // Same split as the keyed GET: only Unknown bypasses the normal POST handling.
            if (outcome == net::RepeatedWrite::Outcome::Unknown)
                handleUnknown(result, owner, fail, unknown);
            else
                handlePost(result, owner, success, fail);
        });
}

QString NetRequest::MD5(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Bytes from the first NUL on are dropped before hashing, so "ab\0cd" hashes the same as "ab".
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // The 16-byte digest becomes 32 hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

void NetRequest::requestErrorSolution(const NetReply& reply)
{
    const qint64 code = Json::integer(Json::at(reply, "code"));
    // Only exactly 1 is silent; every other value goes on to show "info".
    if (code == 1)
        return;
    const QString info = Json::text(Json::at(reply, "info"));
    // These two codes get a modal alert instead of a transient tip.
    if (code == 100001 || code == 100002) {
        // Its confirm button only closes it.
        auto* alert = new CustomSimpleAlertView(info);
        alert->show();
        // An alert that show() did not attach to a superview is deleted later rather than left
        // behind.
        if (!alert->superview())
            alert->deleteLater();
        return;
    }
    Helper::showTip(info);
}

void NetRequest::netReachabilityStatus(QObject* owner, std::function<void(const QString& status)> callback)
{
    // Without a callback nothing is installed and monitoring is not started.
    if (!callback) {
        DTRACE(QStringLiteral("reachability: no callback given"));
        return;
    }
    Reachability& monitor = Reachability::sharedManager();
    // The shared monitor keeps a single handler, so this replaces the previous caller's and only
    // the latest owner hears changes.
    monitor.setReachabilityStatusChangeBlock(
        [owner = net::Owner(owner), callback = std::move(callback)](Reachability::Status status) {
            if (owner.isGone())
                return;
            // Every status other than NotReachable, including unknown, reports "YES".
            callback(status == Reachability::Status::NotReachable ? QStringLiteral("NO") : QStringLiteral("YES"));
        });
    monitor.startMonitoring();
}
