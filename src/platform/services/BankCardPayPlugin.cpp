/*
 * Runs one bank-card payment at a time. startPay() stores the request and shows a PaySheet, or
 * calls the test hook instead; the sheet's choice comes back through choose(). Paying signs a form
 * and posts it through Attempt with retries, and m_pendingNo ties each answer to the confirmation
 * still awaited. Every ending goes through respond(), which clears the state, dismisses the sheet
 * and tells the delegate once; abandon() clears the state without telling the delegate.
 */
#include "platform/services/BankCardPayPlugin.h"

#include "platform/Attempt.h"
#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>
#include <iterator>

namespace {
// Not owned; instance() returns it instead of the static plug-in while it is set.
BankCardPayPlugin* g_override = nullptr;

constexpr double kProviderTimeoutSeconds = 15;
// The waits before the second and the third try of one confirmation.
constexpr double kRetryWaits[] = {2, 6};
const QString kFailed = QStringLiteral("支付失败");

}

BankCardPayPlugin& BankCardPayPlugin::instance()
{
    if (g_override)
        return *g_override;
    static BankCardPayPlugin plugin;
    return plugin;
}

void BankCardPayPlugin::setInstance(BankCardPayPlugin* plugin) { g_override = plugin; }

// The manager is a child of the application and may already be gone; the QPointer then reads null,
// and deleting null does nothing.
BankCardPayPlugin::~BankCardPayPlugin() { delete m_network.data(); }

QNetworkAccessManager* BankCardPayPlugin::network()
{
    // The application's child: a test's application may end before this plug-in.
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return m_network;
}

void BankCardPayPlugin::startPay(const QString& merchantId, const QString& userId, const QString& orderNo,
                                 const QString& merchantName, const QString& productName,
                                 const QString& orderAmount, const QString& orderDate, const QString& notifyUrl,
                                 const QString& signKey, const QString& reserved, QWidget* presenter,
                                 BankCardPayDelegate* delegate)
{
    ServiceLog::record(QStringLiteral("bankcard.startPay %1 %2").arg(orderNo, orderAmount));
    // A payment still open is overwritten below without any answer to its delegate.
    if (m_sheet)
        m_sheet->dismiss();
    // Clearing the number makes an answer still on its way for an older confirmation be ignored.
    m_pendingNo.clear();
    m_pending = BankCardPayRequest{merchantId, userId,    orderNo,  merchantName, productName, orderAmount,
                                   orderDate,  notifyUrl, signKey,  reserved,     presenter,   delegate};
    if (m_hook) {
        m_hook(*m_pending);
        return;
    }
    auto* sheet = new PaySheet(QStringLiteral("银行卡支付"), merchantName, orderAmount,
                               [this](PayChoice choice) { choose(choice); });
    if (presenter)
        sheet->setOwner(presenter);
    m_sheet = sheet;
    sheet->show(presenter ? presenter->window() : keyWindow());
}

bool BankCardPayPlugin::choose(PayChoice choice)
{
    switch (choice) {
    case PayChoice::Pay:
        // Refused while nothing is open, or while a confirmation is already out, so a second tap
        // posts nothing.
        if (!m_pending || !m_pendingNo.isEmpty())
            return false;
        if (m_sheet)
            m_sheet->dismiss();
        if (m_pending->delegate)
            m_pending->delegate->onPayAsking();
        // Checked again because the delegate's onPayAsking() may have answered or abandoned the
        // payment.
        if (m_pending)
            payAtProvider();
        return true;
    case PayChoice::Cancel:
        return respond(QStringLiteral("2"), QStringLiteral("用户取消支付"));
    case PayChoice::Fail:
        break;
    }
    // Fail, and any value not handled above, is answered as failed with code "10".
    return respond(QStringLiteral("10"), kFailed);
}

void BankCardPayPlugin::payAtProvider()
{
    // Without a usable provider URL, the payment fails at once and nothing is posted.
    if (!m_provider.isValid() || m_provider.scheme().isEmpty()) {
        DTRACE(QStringLiteral("bank-card pay: no provider"));
        respond(QStringLiteral("10"), kFailed);
        return;
    }
    const BankCardPayRequest& request = *m_pending;
    // A fresh number for each confirmation. The form is built once, so every retry carries the
    // same number.
    const QString requestNo = QUuid::createUuid().toString(QUuid::Id128);
    m_pendingNo = requestNo;
    // Signed as the gateway checks it: the fields by name, then the key.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("amount"), request.orderAmount},   {QStringLiteral("merchant_id"), request.merchantId},
        {QStringLiteral("order_date"), request.orderDate}, {QStringLiteral("order_sn"), request.orderNo},
        {QStringLiteral("req_no"), requestNo},             {QStringLiteral("user_id"), request.userId},
    };
    // The signature uses raw values and the form uses percent-encoded ones. With amount "10.00"
    // and merchant "m1", the text hashed is
    // "amount=10.00&merchant_id=m1&…&user_id=…&key=<signKey>", and its lowercase hex MD5 becomes
    // "sign".
    QStringList signedPairs;
    QUrlQuery form;
    for (const auto& [name, value] : fields) {
        signedPairs << name + QLatin1Char('=') + value;
        // Values are encoded before being added, so an "&" or "=" inside a value cannot split the
        // form.
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    const QByteArray signedText = (signedPairs.join(QLatin1Char('&')) + QStringLiteral("&key=") + request.signKey).toUtf8();
    form.addQueryItem(QStringLiteral("sign"),
                      QString::fromLatin1(QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex()));

    askProvider(requestNo, form.query(QUrl::FullyEncoded).toUtf8());
}

void BankCardPayPlugin::askProvider(const QString& requestNo, const QByteArray& form)
{
    Attempt::Policy policy;
    policy.limits = {kProviderTimeoutSeconds, Attempt::kMaxAnswerBytes};
    // Two waits mean three tries at most: the first at once, then after 2 s, then after a further
    // 6 s.
    policy.backOff.assign(std::begin(kRetryWaits), std::end(kRetryWaits));
    // Only the provider's readable word decides: a 4xx carrying its JSON is
    // its word; a 5xx is from something in between and may hide a payment.
    policy.readable = [](const AttemptResult& result) {
        // A 400 with a JSON object body is readable and decides the payment; a 503, or a 200 with
        // an HTML body, is not, and is tried again.
        return Attempt::isJsonAnswer(result) && result.status < 500
            && QJsonDocument::fromJson(result.body).isObject();
    };
    // Resolved as a relative reference: a base path ending in "/api/" gives "/api/pay", while one
    // ending in "/api" gives "/pay".
    const QUrl url = m_provider.resolved(QUrl(QStringLiteral("pay")));
    // The URL and the form bytes are captured by value, so each try posts identical bytes.
    auto send = [this, url, form] {
        QNetworkRequest pay(url);
        pay.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        return network()->post(pay, form);
    };
    // The plug-in's own client is the context: nothing runs once it is gone.
    Attempt::run(network(), std::move(policy), send,
                 [this, requestNo](Attempt::Outcome outcome, const AttemptResult& result) {
        // A payment started since has its own answer to wait for.
        if (m_pendingNo != requestNo)
            return;
        // Cleared before respond(), so a later choose(Pay) is not refused by a stale number.
        m_pendingNo.clear();
        if (outcome == Attempt::Outcome::NotSent) {
            DTRACE(QStringLiteral("bank-card pay: the provider was not reached: %1").arg(result.errorString));
            respond(QStringLiteral("10"), kFailed);
            return;
        }
        if (outcome == Attempt::Outcome::Unknown) {
            DTRACE(QStringLiteral("bank-card pay: no try was answered: %1").arg(result.errorString));
            respond(kOutcomeUnknown, QStringLiteral("支付结果未知"));
            return;
        }
        // A readable error status is only traced; its JSON is still read below.
        if (!result.isSuccessStatus())
            DTRACE(QStringLiteral("bank-card pay: the provider answered with an error: %1").arg(result.status));
        const QJsonObject answer = QJsonDocument::fromJson(result.body).object();
        // Only a respCode of "0000" is reported as paid ("1"); any other answer fails with the
        // provider's respMsg, or with kFailed when that is empty.
        if (answer.value(QStringLiteral("respCode")).toString() == QLatin1String("0000")) {
            respond(QStringLiteral("1"), QStringLiteral("支付成功"));
            return;
        }
        const QString reason = answer.value(QStringLiteral("respMsg")).toString();
        respond(QStringLiteral("10"), reason.isEmpty() ? kFailed : reason);
    });
}

bool BankCardPayPlugin::respond(const QString& resultCode, const QString& message)
{
    if (!m_pending)
        return false;
    // A copy is taken before reset, so the delegate may start a new payment from onPayResult()
    // without this call touching it.
    const BankCardPayRequest request = *m_pending;
    m_pending.reset();
    m_pendingNo.clear();
    if (m_sheet)
        m_sheet->dismiss();
    if (request.delegate)
        request.delegate->onPayResult(resultCode, message);
    return true;
}

void BankCardPayPlugin::abandon()
{
    m_pending.reset();
    m_pendingNo.clear();
    if (m_sheet)
        m_sheet->dismiss();
}
