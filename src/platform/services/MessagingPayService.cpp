#include "platform/services/MessagingPayService.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"
#include "platform/KeyWindow.h"
#include "platform/services/ApplicationURL.h"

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

bool MessagingPayService::sendReq(const MessagingPayRequest& request)
{
    ServiceLog::record(QStringLiteral("messaging.sendReq %1").arg(request.prepayId));
    if (m_appId.isEmpty() || !isInstalled())
        return false;
    if (m_sheet)
        m_sheet->dismiss();
    m_pending = request;
    if (m_hook) {
        m_hook(request);
        return true;
    }
    // The request names the merchant and the prepared order; the amount
    // lives with the order at the merchant's server.
    auto* sheet = new PaySheet(QStringLiteral("微信支付"), request.partnerId, QString(),
                               [this](PayChoice choice) { choose(choice); });
    m_sheet = sheet;
    sheet->show(keyWindow());
    return true;
}

bool MessagingPayService::choose(PayChoice choice)
{
    switch (choice) {
    case PayChoice::Pay:
        return respond(0);
    case PayChoice::Cancel:
        return respond(-2);
    case PayChoice::Fail:
        break;
    }
    return respond(-1);
}

QUrl MessagingPayService::responseUrl(int errCode) const
{
    QUrl url;
    url.setScheme(m_appId.toLower());
    url.setHost(QStringLiteral("pay"));
    url.setPath(QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("returnKey"), QString());
    query.addQueryItem(QStringLiteral("ret"), QString::number(errCode));
    url.setQuery(query);
    return url;
}

bool MessagingPayService::respond(int errCode)
{
    if (!m_pending)
        return false;
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
    ApplicationURL::open(responseUrl(errCode));
    return true;
}

void MessagingPayService::abandon()
{
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
}
