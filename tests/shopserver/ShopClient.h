/*
 * Lets tests send HTTP requests to the shop and read the answers. Helpers build form bodies, MD5
 * password digests and signed card-payment fields. The start methods return the live reply, and
 * wait() blocks until the reply finishes and copies its status, error, body and headers into a
 * Fetched value. get() and post() run both steps in one call.
 */
#pragma once
// Talks to the shop server over real loopback HTTP for the tests.
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

// A password as the app sends it.
inline QString md5(const QString& text)
{
    // The digest is taken over the UTF-8 bytes, and toHex gives 32 lower-case hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

using Params = QList<QPair<QString, QString>>;

// Parameters as a form body: values of any length arrive whole.
inline QByteArray formBody(const Params& params)
{
    QUrlQuery q;
    for (const auto& [key, value] : params)
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return q.query(QUrl::FullyEncoded).toLatin1();
}

// A card payment as the bank-card plug-in asks its provider for it, signed
// with the plug-in's merchant key (the app's default).
inline Params cardPayment(const QString& orderSn, const QString& amount, const QString& requestNo = QStringLiteral("R1"),
                          const QString& key = QStringLiteral("Wq4NzrhEa7Jm"))
{
    // The signature covers the fields in this list order, e.g.
    // "amount=88.00&merchant_id=…&user_id=HR77&key=" followed by the key. The sign field is
    // appended afterwards, so it is not part of its own digest.
    Params fields{{"amount", amount},     {"merchant_id", "58271640920746"}, {"order_date", "20240105093000"},
                  {"order_sn", orderSn}, {"req_no", requestNo},             {"user_id", "HR77"}};
    QStringList pairs;
    for (const auto& [name, value] : fields)
        pairs << name + '=' + value;
    fields.append({"sign", md5(pairs.join('&') + "&key=" + key)});
    return fields;
}

struct Fetched {
    bool finished = false;
    int status = 0; // 0 when no HTTP answer came
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class ShopClient {
public:
    QNetworkReply* startGet(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        return m_nam.get(request);
    }

    QNetworkReply* startPost(const QString& url, const QByteArray& body,
                             const QByteArray& contentType = "application/x-www-form-urlencoded")
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        return m_nam.post(request, body);
    }

    QNetworkReply* startPost(const QString& url, QHttpMultiPart* multiPart)
    {
        QNetworkReply* reply = m_nam.post(QNetworkRequest{QUrl(url)}, multiPart);
        // The reply takes ownership of the multipart, which is freed together with the reply; the
        // caller must not delete it.
        multiPart->setParent(reply);
        return reply;
    }

    static Fetched wait(QNetworkReply* reply)
    {
        Fetched result;
        // If the reply is destroyed while waiting, the guard becomes null and the early return
        // leaves status 0 and an empty body.
        QPointer<QNetworkReply> guard(reply);
        result.finished = testsupport::waitUntil([&] { return !guard || guard->isFinished(); });
        if (!guard)
            return result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // Names are lowered so lookups ignore case; a repeated header keeps only the last value
        // inserted.
        for (const auto& [name, value] : reply->rawHeaderPairs())
            result.headers.insert(name.toLower(), value);
        // The reply is freed on a later event-loop pass, so callers must not use it after wait()
        // returns.
        reply->deleteLater();
        return result;
    }

    Fetched get(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return wait(startGet(url, headers));
    }

    Fetched post(const QString& url, const QByteArray& body,
                 const QByteArray& contentType = "application/x-www-form-urlencoded")
    {
        return wait(startPost(url, body, contentType));
    }

private:
    // This manager creates every reply from startGet and startPost, so the client must outlive
    // them.
    QNetworkAccessManager m_nam;
};
