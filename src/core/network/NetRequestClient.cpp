/*
 * Builds form-POST transfers against the configured API base URL, using the time-out currently
 * stored on the shared client. It can also send one such transfer once through net::send.
 */
#include "core/network/NetRequestClient.h"

#include "platform/Config.h"

#include <QNetworkRequest>

NetRequestClient& NetRequestClient::getInstance()
{
    static NetRequestClient client;
    return client;
}

QUrl NetRequestClient::baseURL() const { return QUrl(Config::instance().apiBase()); }

net::Transfer NetRequestClient::transfer(const QString& path, const QByteArray& body) const
{
    net::Transfer post;
    post.request = QNetworkRequest(baseURL().resolved(QUrl::fromEncoded(path.toLatin1())));
    post.request.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/x-www-form-urlencoded"));
    post.verb = "POST";
    post.body = body;
    // Copied when the transfer is built, so a later setTimeoutInterval does not affect transfers
    // already made.
    post.timeoutSeconds = m_timeout;
    return post;
}

void NetRequestClient::POST(const QString& path, const QByteArray& body,
                            std::function<void(const net::HttpResult&)> done)
{
    net::send(transfer(path, body), std::move(done));
}
