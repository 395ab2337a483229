#include "platform/services/MessagingPayService.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"

#include <QUrlQuery>

namespace {
MessagingPayService* g_override = nullptr;
}

MessagingPayService& MessagingPayService::instance()
{
    if (g_override)
        return *g_override;
    static MessagingPayService service;
    return service;
}

void MessagingPayService::setInstance(MessagingPayService* service) { g_override = service; }

bool MessagingPayService::registerApp(const QString& appId, const QString& description)
{
    m_appId = appId;
    ServiceLog::record(QStringLiteral("messaging.registerApp %1 %2").arg(appId, description));
    DTRACE(QStringLiteral("messaging pay service registered"));
    return !appId.isEmpty();
}

bool MessagingPayService::handleOpenURL(const QUrl& url, MessagingPayDelegate* delegate)
{
    ServiceLog::record(QStringLiteral("messaging.handleOpenURL %1").arg(url.toString()));
    if (m_appId.isEmpty() || url.scheme() != m_appId.toLower() || url.host() != QLatin1String("pay"))
        return false;
    const QUrlQuery query(url);
    MessagingPayResponse response;
    response.errCode = query.queryItemValue(QStringLiteral("ret")).toInt();
    response.returnKey = query.queryItemValue(QStringLiteral("returnKey"));
    response.errStr = query.queryItemValue(QStringLiteral("errStr"), QUrl::FullyDecoded);
    if (delegate)
        delegate->onResp(response);
    return true;
}
