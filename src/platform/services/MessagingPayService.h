#pragma once
#include <QString>
#include <QUrl>

// Stand-in for the messaging application's payment service.
struct MessagingPayResponse {
    int errCode = 0; // 0 success, -1 error, -2 cancelled, -3 sent failed, -4 auth denied, -5 unsupported
    QString errStr;
    QString returnKey;
};

class MessagingPayDelegate {
public:
    virtual ~MessagingPayDelegate() = default;
    virtual void onResp(const MessagingPayResponse& response) = 0;
};

class MessagingPayService {
public:
    virtual ~MessagingPayService() = default;
    static MessagingPayService& instance();
    static void setInstance(MessagingPayService* service); // nullptr restores the default

    virtual bool registerApp(const QString& appId, const QString& description);
    // Our own hand-back URLs look like "<appId>://pay/?returnKey=K&ret=N";
    // anything else is not ours and answers false.
    virtual bool handleOpenURL(const QUrl& url, MessagingPayDelegate* delegate);

    QString registeredAppId() const { return m_appId; }

protected:
    QString m_appId;
};
