#include "platform/services/MessagingPayService.h"
#include "platform/Attempt.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"
#include "platform/KeyWindow.h"
#include "platform/services/ApplicationURL.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <iterator>

namespace {
MessagingPayService* g_override = nullptr;
// Asking the provider: the whole answer of a try within its time-out from
// going out; a payment's answer lost on the way is asked again after these
// waits.
constexpr double kProviderTimeoutSeconds = 15;
constexpr double kProviderBackOffSeconds[] = {2, 6};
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
    if (!m_provider.isValid()) {
        showSheet(request.partnerId, QString());
        return true;
    }
    lookUp(request.prepayId);
    return true;
}

void MessagingPayService::lookUp(const QString& prepayId)
{
    // The request names only the prepared order; the provider knows the
    // merchant and the amount.
    QUrl url = m_provider.resolved(QUrl(QStringLiteral("prepay")));
    url.setQuery(QUrlQuery{{QStringLiteral("prepayid"), prepayId}});
    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    // The service's own client is the context: nothing runs once it is gone.
    Attempt::watch(reply, {kProviderTimeoutSeconds, Attempt::kMaxAnswerBytes}, network(),
                   [this, prepayId](const AttemptResult& result) {
        if (!m_pending || m_pending->prepayId != prepayId)
            return;
        const bool ok = result.isSuccessStatus();
        const QJsonObject info = ok ? QJsonDocument::fromJson(result.body).object() : QJsonObject();
        const QString payee = info.value(QStringLiteral("merchant_name")).toString();
        if (m_sheet)
            m_sheet->dismiss();
        // Paid meanwhile, by this request or another route: nothing to ask.
        if (info.value(QStringLiteral("paid")).toBool()) {
            DTRACE(QStringLiteral("messaging pay: the order is paid already"));
            respond(0);
            return;
        }
        if (payee.isEmpty()) {
            // Nothing to confirm without the amount: the sheet asks again on a tap.
            DTRACE(QStringLiteral("messaging pay: the provider does not know the order"));
            showSheet(m_pending->partnerId, QString());
            if (m_sheet)
                m_sheet->setRetry([this, prepayId] { lookUp(prepayId); });
            return;
        }
        showSheet(payee, info.value(QStringLiteral("total_fee")).toString());
    });
}

void MessagingPayService::showSheet(const QString& payee, const QString& amount)
{
    auto* sheet = new PaySheet(QStringLiteral("微信支付"), payee, amount, [this](PayChoice choice) { choose(choice); });
    m_sheet = sheet;
    sheet->show(keyWindow());
}

MessagingPayService::~MessagingPayService() { delete m_network.data(); }

QNetworkAccessManager* MessagingPayService::network()
{
    // The application's child: a test's application may end before this service.
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return m_network;
}

void MessagingPayService::payAtProvider(const QString& prepayId)
{
    // The provider takes the money and notifies the merchant's server; only
    // then does the app hear of success. Paying a prepared order twice takes
    // the money once, so an answer lost on the way is asked for again.
    Attempt::Policy policy;
    policy.limits = {kProviderTimeoutSeconds, Attempt::kMaxAnswerBytes};
    policy.backOff.assign(std::begin(kProviderBackOffSeconds), std::end(kProviderBackOffSeconds));
    // Only the provider's readable word decides: a 4xx carrying its JSON is
    // its word; a 5xx is from something in between and may hide a payment.
    policy.readable = [](const AttemptResult& result) {
        return Attempt::isJsonAnswer(result) && result.status < 500
            && QJsonDocument::fromJson(result.body).isObject();
    };
    const QUrl url = m_provider.resolved(QUrl(QStringLiteral("pay")));
    const QByteArray form = QUrlQuery{{QStringLiteral("prepayid"), prepayId}}.query(QUrl::FullyEncoded).toUtf8();
    auto send = [this, url, form] {
        QNetworkRequest pay(url);
        pay.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        return network()->post(pay, form);
    };
    Attempt::run(network(), std::move(policy), send,
                 [this, prepayId](Attempt::Outcome outcome, const AttemptResult& result) {
        if (!m_pending || m_pending->prepayId != prepayId)
            return;
        if (outcome == Attempt::Outcome::Unknown) {
            DTRACE(QStringLiteral("messaging pay: no try was answered"));
            respond(kOutcomeUnknown);
            return;
        }
        const QJsonObject answer = outcome == Attempt::Outcome::Answered
            ? QJsonDocument::fromJson(result.body).object()
            : QJsonObject();
        const bool paid = answer.value(QStringLiteral("result_code")).toString() == QLatin1String("SUCCESS");
        if (!paid)
            DTRACE(QStringLiteral("messaging pay: the provider refused the payment or did not answer"));
        respond(paid ? 0 : -1);
    });
}

bool MessagingPayService::choose(PayChoice choice)
{
    switch (choice) {
    case PayChoice::Pay:
        if (m_pending && m_provider.isValid()) {
            if (m_sheet)
                m_sheet->dismiss();
            if (m_asking)
                m_asking();
            if (m_pending)
                payAtProvider(m_pending->prepayId);
            return true;
        }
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
