/*
 * Shared HTTP plumbing: start() sends GET or POST on one never-destroyed client, send() hands the
 * reply to Attempt, which bounds it in time and size, and errorFor maps a failed result to a
 * NetError with a Chinese user-facing message. formEncode walks parameters through appendPairs,
 * which recurses into maps and lists and renders each leaf with variantText; escapeUrlText and
 * redactedForTrace prepare URL text.
 */
#include "core/network/HttpTransfer.h"


#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <cmath>

namespace net {

QNetworkAccessManager& networkManager()
{
    // Never destroyed: replies may still be finishing while the process exits.
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

QNetworkReply* start(const Transfer& transfer)
{
    // Any verb but exactly "POST" goes out as GET, and the body is then unused.
    if (transfer.verb == "POST")
        return networkManager().post(transfer.request, transfer.body);
    return networkManager().get(transfer.request);
}

void send(const Transfer& transfer, std::function<void(const HttpResult&)> done)
{
    // The client lives as long as the process: the answer always comes.
    Attempt::watch(start(transfer), transfer.limits(), &networkManager(), std::move(done));
}

NetError errorWithKind(NetError::Kind kind, const HttpResult& result)
{
    NetError error;
    error.kind = kind;
    error.httpStatus = result.status;
    // Each kind has a fixed message; only Transport looks at Qt's network error.
    switch (kind) {
    case NetError::Kind::TimedOut:
        error.localizedDescription = QStringLiteral("请求超时。");
        break;
    case NetError::Kind::HttpStatus:
        error.localizedDescription = QStringLiteral("请求失败：服务器返回状态码 %1。").arg(result.status);
        break;
    case NetError::Kind::UnacceptableContentType:
        error.localizedDescription = QStringLiteral("请求失败：不可接受的内容类型 %1。")
                                         .arg(QString::fromLatin1(result.mimeType.isEmpty() ? "(无)" : result.mimeType));
        break;
    case NetError::Kind::BadJson:
        error.localizedDescription = QStringLiteral("未能读取数据，因为它的格式不正确。");
        break;
    case NetError::Kind::TooLarge:
        error.localizedDescription = QStringLiteral("请求失败：服务器返回的数据过大。");
        break;
    case NetError::Kind::Transport:
        switch (result.error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::ProxyConnectionRefusedError:
            error.localizedDescription = QStringLiteral("未能连接到服务器。");
            break;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyNotFoundError:
            error.localizedDescription = QStringLiteral("未能找到使用指定主机名的服务器。");
            break;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
            error.localizedDescription = QStringLiteral("网络连接已中断。");
            break;
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::UnknownNetworkError:
            error.localizedDescription = QStringLiteral("似乎已断开与互联网的连接。");
            break;
        default:
            // Other Qt errors show Qt's own text, or a generic message when it is empty.
            error.localizedDescription = result.errorString.isEmpty()
                ? QStringLiteral("发生了未知错误。")
                : result.errorString;
        }
        break;
    }
    return error;
}

NetError errorFor(const HttpResult& result)
{
    // Cause wins over status: a timed-out or oversized result is reported as such, and only a
    // reply that arrived gets HttpStatus. errorFor never yields UnacceptableContentType or
    // BadJson; those come only through errorWithKind.
    if (result.timedOut)
        return errorWithKind(NetError::Kind::TimedOut, result);
    if (result.tooLarge)
        return errorWithKind(NetError::Kind::TooLarge, result);
    if (!result.responded)
        return errorWithKind(NetError::Kind::Transport, result);
    return errorWithKind(NetError::Kind::HttpStatus, result);
}

QString escapeUrlText(const QString& text)
{
    // "a b/ü" becomes "a%20b/%C3%BC": the listed characters stay, others are escaped as UTF-8
    // bytes.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!$&'()*+,/:;=?@#"));
}

namespace {

// Form values keep only letters, digits, "-._~", "/" and "?".
QByteArray formEscape(const QString& text)
{
    // Unlike escapeUrlText, "&" and "=" are escaped: "a&b=c" becomes "a%26b%3Dc".
    return text.toUtf8().toPercentEncoding("/?");
}

void appendPairs(QByteArrayList& pairs, const QString& key, const QVariant& value)
{
    // {"u": {"id": [1, 2]}} gives two pairs for key u[id][], with the brackets themselves escaped
    // as %5B and %5D; an empty map or list adds nothing.
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            appendPairs(pairs, key + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
        return;
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        for (const QVariant& item : value.toList())
            appendPairs(pairs, key + QStringLiteral("[]"), item);
        return;
    }
    if (!value.isValid() || value.isNull()) {
        pairs << formEscape(key);
        return;
    }
    pairs << formEscape(key) + '=' + formEscape(variantText(value));
}

} // namespace

QByteArray formEncode(const QVariantMap& parameters)
{
    QByteArrayList pairs;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        appendPairs(pairs, it.key(), it.value());
    // Keys come in QVariantMap's ascending order, so equal parameters give equal bytes.
    return pairs.join('&');
}

QString variantText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // 3.0 gives "3"; 2.5 and whole numbers past 2^53 take the shortest round-trip form, 1e20
        // as "1e+20".
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}

QString redactedForTrace(const QString& url)
{
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#]*"));
    QString text = url;
    // "/a?token=abc&x=1" becomes "/a?token=***&x=1"; the value ends at the next & or #.
    return text.replace(token, QStringLiteral("\\1***"));
}

} // namespace net
