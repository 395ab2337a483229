#pragma once
#include <QUrl>
#include <QVariantMap>
#include <functional>

// Stand-in for the wallet application's payment service.
class WalletPayService {
public:
    using ResultCallback = std::function<void(const QVariantMap& result)>;
    virtual ~WalletPayService() = default;
    static WalletPayService& instance();
    static void setInstance(WalletPayService* service);

    // Hand-back URLs carry the result as query items
    // ("resultStatus", "memo", "result").
    virtual void processOrderWithPaymentResult(const QUrl& url, const ResultCallback& callback);
    virtual void processAuthResult(const QUrl& url, const ResultCallback& callback);

protected:
    static QVariantMap resultFromUrl(const QUrl& url);
};
