/*
 * Uploads one file as a hand-built multipart POST, either to the member portrait endpoint or to
 * the comment image endpoint. It is sent once through net::send or, when a key is given, through
 * RepeatedWrite with that key in the URL. Both paths end in handle(), which checks the owner first
 * and fails when nothing answered or the body is blank. Otherwise it passes the parsed JSON, or
 * null when the body does not parse, to succeed. No tip is shown and no reply check runs here.
 */
#include "core/network/UploadHelper.h"

#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/network/RepeatedWrite.h"
#include "platform/Config.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace {

// Seconds for the whole upload, the same for each keyed try because every try resends one
// transfer.
constexpr double kUploadTimeout = 60;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

} // namespace

QByteArray UploadHelper::multipartBody(const QString& name, const QString& filename, const QString& mimeType,
                                       const QByteArray& data, const QVariantMap& textFields)
{
    QByteArray body;
    // The boundary is the fixed text YY, matching the Content-Type header set in uploadOf. Each
    // part opens with "--YY" and the body closes with "--YY--".
    body += "--YY" + kCrLf;
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" + filename.toUtf8()
        + "\"" + kCrLf;
    body += "Content-Type: " + mimeType.toUtf8() + kCrLf;
    body += kCrLf;
    body += data;
    body += kCrLf;
    // After the file part comes one text part per map entry, in the map's key order.
    for (auto it = textFields.begin(); it != textFields.end(); ++it) {
        body += "--YY" + kCrLf;
        body += "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"" + kCrLf;
        body += kCrLf;
        // Each value is converted with net::variantText and sent as UTF-8.
        body += net::variantText(it.value()).toUtf8();
        body += kCrLf;
    }
    body += "--YY--" + kCrLf;
    return body;
}

namespace {

QString portraitUrl()
{
    // The session token rides in the query string, separate from any multipart text fields.
    return QStringLiteral("%1%2&token=%3")
        .arg(Config::instance().apiBase(), QStringLiteral("plugins/appapi/index.php?app=member&act=portrait"),
             UserEntityPart::getInstance().getUserIdentity());
}

QString commentImageUrl(const QVariantMap& parmas)
{
    // token, is_file and store_id all come from the caller's map here, not from the session.
    return QStringLiteral("%1%2&token=%3&is_file=%4&store_id=%5")
        .arg(Config::instance().apiBase(),
             QStringLiteral("plugins/appapi/index.php?app=member&act=add_comment_image"),
             net::variantText(parmas.value(QStringLiteral("token"))),
             net::variantText(parmas.value(QStringLiteral("is_file"))),
             net::variantText(parmas.value(QStringLiteral("store_id"))));
}

QString withKey(const QString& url, const QString& key)
{
    // The key is percent-encoded and appended with '&', after the query both URL builders already
    // produce.
    return url + QStringLiteral("&request_key=") + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

net::Transfer uploadOf(const QString& url, const QByteArray& body)
{
    net::Transfer upload;
    upload.request = QNetworkRequest(QUrl(url));
    // Content-Length comes from the body built up front, which holds the whole upload in memory.
    upload.request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
    upload.request.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("multipart/form-data; boundary=YY"));
    upload.verb = "POST";
    upload.body = body;
    upload.timeoutSeconds = kUploadTimeout;
    return upload;
}

void handle(const net::HttpResult& result, const net::Owner& owner, const NetSuccess& succeed,
            const NetFailure& fail)
{
    // A destroyed owner silences both callbacks before anything else is looked at.
    if (owner.isGone())
        return;
    // Only a missing HTTP answer fails here. Any status that did answer, non-2xx included, goes on
    // to the body checks.
    if (!result.responded) {
        if (fail)
            fail(net::errorFor(result));
        return;
    }
    // An answer with nothing in it says nothing of the file: not stored.
    if (result.body.trimmed().isEmpty()) {
        if (fail)
            fail(net::errorWithKind(NetError::Kind::BadJson, result));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = Json::parse(result.body, &error);
    // Starts as null, so a body that does not parse still reaches succeed as null rather than
    // fail.
    NetReply reply(QJsonValue::Null);
    if (error.error == QJsonParseError::NoError)
        reply = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    if (succeed)
        succeed(reply);
}

void sendKeyed(const QString& url, const QByteArray& body, QObject* owner, NetSuccess succeed, NetFailure fail,
               NetUnknown unknown)
{
    net::RepeatedWrite::start(
        uploadOf(url, body),
        [owner = net::Owner(owner), succeed = std::move(succeed), fail = std::move(fail),
         unknown = std::move(unknown)](net::RepeatedWrite::Outcome outcome, const net::HttpResult& result) {
            // Any outcome but Unknown is handled exactly as a single upload's result would be.
            if (outcome != net::RepeatedWrite::Outcome::Unknown) {
                handle(result, owner, succeed, fail);
                return;
            }
            if (owner.isGone())
                return;
            // For Unknown, unknown is preferred, and fail runs only when no unknown was given.
            if (unknown)
                unknown();
            else if (fail)
                fail(net::errorFor(result));
        });
}

} // namespace

void UploadHelper::upload(const QString& name, const QString& filename, const QString& mimeType,
                          const QByteArray& data, const QVariantMap& parmas, QObject* owner, NetSuccess succeed,
                          NetFailure fail)
{
    // The caller's map goes into the body as text fields, while the URL carries the session token.
    send(portraitUrl(), multipartBody(name, filename, mimeType, data, parmas), owner, std::move(succeed),
         std::move(fail));
}

void UploadHelper::uploadMulti(const QString& name, const QString& filename, const QString& mimeType,
                               const QByteArray& data, const QVariantMap& parmas, QObject* owner,
                               NetSuccess succeed, NetFailure fail)
{
    // Here the caller's map only feeds the URL query, and the body holds the file part alone.
    send(commentImageUrl(parmas), multipartBody(name, filename, mimeType, data, {}), owner, std::move(succeed),
         std::move(fail));
}

void UploadHelper::upload(const QString& name, const QString& filename, const QString& mimeType,
                          const QByteArray& data, const QVariantMap& parmas, const QString& key, QObject* owner,
                          NetSuccess succeed, NetFailure fail, NetUnknown unknown)
{
    // The same request as the unkeyed upload with request_key added to the URL, so every try
    // shares that key.
    sendKeyed(withKey(portraitUrl(), key), multipartBody(name, filename, mimeType, data, parmas), owner,
              std::move(succeed), std::move(fail), std::move(unknown));
}

void UploadHelper::uploadMulti(const QString& name, const QString& filename, const QString& mimeType,
                               const QByteArray& data, const QVariantMap& parmas, const QString& key,
                               QObject* owner, NetSuccess succeed, NetFailure fail, NetUnknown unknown)
{
    sendKeyed(withKey(commentImageUrl(parmas), key), multipartBody(name, filename, mimeType, data, {}), owner,
              std::move(succeed), std::move(fail), std::move(unknown));
}

void UploadHelper::send(const QString& url, const QByteArray& body, QObject* owner, NetSuccess succeed,
                        NetFailure fail)
{
    // A single try with no resend. The owner is held weakly, as in the keyed path.
    net::send(uploadOf(url, body),
              [owner = net::Owner(owner), succeed = std::move(succeed), fail = std::move(fail)](
                 const net::HttpResult& result) { handle(result, owner, succeed, fail); });
}
