#pragma once
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/services/PaySheet.h"

// Stand-in for the wallet application's payment service.
class WalletPayService {
public:
    using ResultCallback = std::function<void(const QVariantMap& result)>;
    virtual ~WalletPayService() = default;
    static WalletPayService& instance();
    static void setInstance(WalletPayService* service);

    // Pays a signed order text: a sheet over the key window until the user
    // decides, then the callback gets {"resultStatus", "memo", "result"}
    // (9000 paid, 6001 cancelled, 4000 failed). Replaces a payment still open.
    virtual void payOrder(const QString& orderString, const QString& fromScheme, const ResultCallback& callback);

    struct PayRequest {
        QString orderString;
        QString fromScheme;
        ResultCallback callback;
    };
    // Tests: with a hook, no sheet shows; the hook sees each request and the
    // test answers through choose() or respond().
    void setRequestHook(std::function<void(const PayRequest&)> hook) { m_hook = std::move(hook); }
    std::optional<PayRequest> pendingRequest() const { return m_pending; }
    bool choose(PayChoice choice);
    // Forgets the open payment without an answer; its sheet goes.
    void abandon();
    bool respond(const QVariantMap& result);

    // The value of one field of an order text (key="value"&key="value"...).
    static QString orderField(const QString& orderString, const QString& key);

    // Hand-back URLs carry the result as query items
    // ("resultStatus", "memo", "result").
    virtual void processOrderWithPaymentResult(const QUrl& url, const ResultCallback& callback);
    virtual void processAuthResult(const QUrl& url, const ResultCallback& callback);

protected:
    static QVariantMap resultFromUrl(const QUrl& url);

private:
    std::optional<PayRequest> m_pending;
    QPointer<PaySheet> m_sheet;
    std::function<void(const PayRequest&)> m_hook;
};
