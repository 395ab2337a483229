#include "platform/services/MessagingPayService.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"
#include "platform/KeyWindow.h"
#include "platform/Scheduler.h"
#include "platform/services/ApplicationURL.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <memory>

namespace {
MessagingPayService* g_override = nullptr;
// Paying at the provider: the time-out of a try, the tries, and the wait
// before the next (times the tries so far).
constexpr double kProviderTimeoutSeconds = 15;
constexpr int kProviderTries = 3;
constexpr double kProviderBackOffSeconds = 2;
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
    QNetworkRequest ask(url);
    ask.setTransferTimeout(15000);
    QNetworkReply* reply = network()->get(ask);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, prepayId] {
        reply->deleteLater();
        if (!m_pending || m_pending->prepayId != prepayId)
            return;
        const QJsonObject info = QJsonDocument::fromJson(reply->readAll()).object();
        const QString payee = info.value(QStringLiteral("merchant_name")).toString();
        if (m_sheet)
            m_sheet->dismiss();
        // Paid meanwhile, by this request or another route: nothing to ask.
        if (reply->error() == QNetworkReply::NoError && info.value(QStringLiteral("paid")).toBool()) {
            DTRACE(QStringLiteral("messaging pay: the order is paid already"));
            respond(0);
            return;
        }
        if (reply->error() != QNetworkReply::NoError || payee.isEmpty()) {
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

QNetworkAccessManager* MessagingPayService::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager;
    return m_network;
}

void MessagingPayService::payAtProvider(const QString& prepayId, int attempt, bool mayBeTaken)
{
    // The provider takes the money and notifies the merchant's server; only
    // then does the app hear of success. Paying a prepared order twice takes
    // the money once, so an answer lost on the way is asked for again.
    QNetworkRequest pay(m_provider.resolved(QUrl(QStringLiteral("pay"))));
    pay.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QUrlQuery form{{QStringLiteral("prepayid"), prepayId}};
    QNetworkReply* reply = network()->post(pay, form.query(QUrl::FullyEncoded).toUtf8());
    auto timedOut = std::make_shared<bool>(false);
    Scheduler::instance().after(kProviderTimeoutSeconds, reply, [reply, timedOut] {
        if (reply->isFinished())
            return;
        *timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, prepayId, attempt, timedOut, mayBeTaken] {
        reply->deleteLater();
        if (!m_pending || m_pending->prepayId != prepayId)
            return;
        const bool answered = !*timedOut && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        QJsonParseError parseError;
        const QJsonDocument document =
            QJsonDocument::fromJson(answered ? reply->readAll() : QByteArray(), &parseError);
        // Only the provider's readable word decides; a cut or unreadable answer is a lost one.
        // A 4xx carrying the provider's JSON is its word; a 5xx is from something in between.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool readable = answered && status < 500 && parseError.error == QJsonParseError::NoError
            && document.isObject();
        const QNetworkReply::NetworkError error = reply->error();
        const bool reachedNobody = !*timedOut
            && (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError);
        const bool taken = mayBeTaken || (!readable && !reachedNobody);
        if (!readable && attempt + 1 < kProviderTries) {
            DTRACE(QStringLiteral("messaging pay: no answer from the provider, asking again"));
            Scheduler::instance().after(kProviderBackOffSeconds * (attempt + 1), nullptr,
                                        [this, prepayId, attempt, taken] {
                                            if (m_pending && m_pending->prepayId == prepayId)
                                                payAtProvider(prepayId, attempt + 1, taken);
                                        });
            return;
        }
        if (!readable) {
            respond(taken ? kOutcomeUnknown : -1);
            return;
        }
        const bool paid = document.object().value(QStringLiteral("result_code")).toString() == QLatin1String("SUCCESS");
        if (!paid)
            DTRACE(QStringLiteral("messaging pay: the provider refused the payment"));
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
