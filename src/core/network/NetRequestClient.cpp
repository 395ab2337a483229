#include "core/network/NetRequestClient.h"

#include "platform/Config.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

NetRequestClient& NetRequestClient::getInstance()
{
    static NetRequestClient client;
    return client;
}

QUrl NetRequestClient::baseURL() const { return QUrl(Config::instance().apiBase()); }

void NetRequestClient::POST(const QString& path, const QByteArray& body,
                            std::function<void(const net::HttpResult&)> done)
{
    const QUrl url = baseURL().resolved(QUrl::fromEncoded(path.toLatin1()));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = net::networkManager().post(request, body);
    net::watch(reply, m_timeout, std::move(done));
}
