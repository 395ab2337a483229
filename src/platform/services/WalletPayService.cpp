#include "platform/services/WalletPayService.h"
#include "platform/services/ServiceLog.h"

#include <QUrlQuery>

namespace {
WalletPayService* g_override = nullptr;
}

WalletPayService& WalletPayService::instance()
{
    if (g_override)
        return *g_override;
    static WalletPayService service;
    return service;
}

void WalletPayService::setInstance(WalletPayService* service) { g_override = service; }

QVariantMap WalletPayService::resultFromUrl(const QUrl& url)
{
    QVariantMap result;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        result.insert(key, value);
    return result;
}

void WalletPayService::processOrderWithPaymentResult(const QUrl& url, const ResultCallback& callback)
{
    ServiceLog::record(QStringLiteral("wallet.processOrderWithPaymentResult %1").arg(url.toString()));
    if (callback)
        callback(resultFromUrl(url));
}

void WalletPayService::processAuthResult(const QUrl& url, const ResultCallback& callback)
{
    ServiceLog::record(QStringLiteral("wallet.processAuthResult %1").arg(url.toString()));
    if (callback)
        callback(resultFromUrl(url));
}
