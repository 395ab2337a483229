#pragma once
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/services/PaySheet.h"

// Stand-in for the messaging application's payment service.
struct MessagingPayResponse {
    // 0 success, -1 error, -2 cancelled, -3 sent failed, -4 auth denied,
    // -5 unsupported; ours: kOutcomeUnknown.
    int errCode = 0;
    QString errStr;
    QString returnKey;
};

// A pay request as the shop server prepared it.
struct MessagingPayRequest {
    QString partnerId;
    QString prepayId;
    QString package;
    QString nonceStr;
    quint32 timeStamp = 0;
    QString sign;
};

class MessagingPayDelegate {
public:
    virtual ~MessagingPayDelegate() = default;
    virtual void onResp(const MessagingPayResponse& response) = 0;
};

class MessagingPayService {
public:
    // The provider's tries went unanswered (or their answers were cut or
    // unreadable) after one may have reached it: the money may have been
    // taken. Only the merchant's server can tell.
    static constexpr int kOutcomeUnknown = -6;

    virtual ~MessagingPayService();
    static MessagingPayService& instance();
    static void setInstance(MessagingPayService* service); // nullptr restores the default

    virtual bool registerApp(const QString& appId, const QString& description);
    // Our own hand-back URLs look like "<appId>://pay/?returnKey=K&ret=N";
    // anything else is not ours and answers false.
    virtual bool handleOpenURL(const QUrl& url, MessagingPayDelegate* delegate);

    // Whether the messaging application is on this device (it is, unless a
    // test says otherwise) and can pay.
    virtual bool isInstalled() const { return m_installed; }
    virtual bool isPaySupported() const { return m_installed; }
    void setInstalled(bool installed) { m_installed = installed; }

    // Hands a pay request to the messaging application: a sheet over the key
    // window until the user decides. The answer comes back the way the real
    // application sends it, by opening this application's hand-back URL.
    // false when the service is not registered or not installed.
    virtual bool sendReq(const MessagingPayRequest& request);

    // Tests: with a hook, no sheet shows; the hook sees each request and the
    // test answers through choose() or respond().
    void setRequestHook(std::function<void(const MessagingPayRequest&)> hook) { m_hook = std::move(hook); }
    std::optional<MessagingPayRequest> pendingRequest() const { return m_pending; }
    // Pay 0, cancel -2, fail -1.
    bool choose(PayChoice choice);
    // Forgets the open payment without an answer; its sheet goes.
    void abandon();
    // Opens the hand-back URL with the error code; false when nothing is open.
    bool respond(int errCode);
    // The hand-back URL carrying a pay response.
    QUrl responseUrl(int errCode) const;

    QString registeredAppId() const { return m_appId; }

    // The payment provider that holds the prepared orders: it tells the sheet
    // whom and how much the user pays, and on payment tells the merchant's
    // server (not this app) that the order is paid. Without one the sheet
    // shows the partner id and paying only answers the app. A provider that
    // does not answer leaves a sheet without an amount, whose retry asks it
    // again in place of the pay button. Every answer of the provider is
    // bounded as Attempt says: whole within 15 s of going out and within
    // Attempt::kMaxAnswerBytes. A payment whose answer is lost (a time-out,
    // the connection dropped or cut, a body that is not JSON, a 409 or any
    // 5xx) is asked again after 2 s, then 6 s; one that reached nobody is
    // not, and when no try is answered the outcome is kOutcomeUnknown.
    void setProviderUrl(const QUrl& url) { m_provider = url; }
    // Runs when the user confirms in the sheet and the provider is asked.
    void setAskingObserver(std::function<void()> observer) { m_asking = std::move(observer); }
    QUrl providerUrl() const { return m_provider; }

protected:
    QString m_appId;

private:
    void lookUp(const QString& prepayId);
    void showSheet(const QString& payee, const QString& amount);
    void payAtProvider(const QString& prepayId);
    QNetworkAccessManager* network();

    bool m_installed = true;
    QUrl m_provider;
    QPointer<QNetworkAccessManager> m_network;
    std::optional<MessagingPayRequest> m_pending;
    QPointer<PaySheet> m_sheet;
    std::function<void(const MessagingPayRequest&)> m_hook;
    std::function<void()> m_asking;
};
