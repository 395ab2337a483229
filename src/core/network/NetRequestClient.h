#pragma once
#include "core/network/HttpTransfer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

// The POST session: form POSTs resolved against the API base URL, replies
// taken raw (any content type; 200-299 counts as answered) for the gateway
// to parse. Plain HTTP, no certificate pinning.
class NetRequestClient {
public:
    static NetRequestClient& getInstance();

    // The configured API base URL, read for every request.
    QUrl baseURL() const;

    // Applies to the POSTs started after it.
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }
    double timeoutInterval() const { return m_timeout; }

    // A form POST of `body` to `path` (already escaped) resolved against
    // the base URL, within the time-out set now.
    net::Transfer transfer(const QString& path, const QByteArray& body) const;

    // Sends that POST once; done gets the raw result on the UI thread.
    void POST(const QString& path, const QByteArray& body, std::function<void(const net::HttpResult&)> done);

private:
    NetRequestClient() = default;
    double m_timeout = 60;
};
