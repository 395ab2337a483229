#include "platform/services/BankCardPayPlugin.h"

#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/services/PaymentNotices.h"
#include "platform/services/ServiceLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUrlQuery>

namespace {
BankCardPayPlugin* g_override = nullptr;
}

BankCardPayPlugin& BankCardPayPlugin::instance()
{
    if (g_override)
        return *g_override;
    static BankCardPayPlugin plugin;
    return plugin;
}

void BankCardPayPlugin::setInstance(BankCardPayPlugin* plugin) { g_override = plugin; }

BankCardPayPlugin::~BankCardPayPlugin() { delete m_notices.data(); }

PaymentNotices& BankCardPayPlugin::notices()
{
    // The home folder may change (tests, a new user environment).
    const QString file = Config::instance().dataPath() + QStringLiteral("/bankcard_notices.json");
    if (!m_notices || m_notices->file() != file) {
        delete m_notices.data();
        m_notices = new PaymentNotices(file, QCoreApplication::instance());
    }
    return *m_notices;
}

void BankCardPayPlugin::resumeNotices() { notices().resume(); }

void BankCardPayPlugin::startPay(const QString& merchantId, const QString& userId, const QString& orderNo,
                                 const QString& merchantName, const QString& productName,
                                 const QString& orderAmount, const QString& orderDate, const QString& notifyUrl,
                                 const QString& signKey, const QString& reserved, QWidget* presenter,
                                 BankCardPayDelegate* delegate)
{
    ServiceLog::record(QStringLiteral("bankcard.startPay %1 %2").arg(orderNo, orderAmount));
    if (m_sheet)
        m_sheet->dismiss();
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
        return respond(QStringLiteral("1"), QStringLiteral("支付成功"));
    case PayChoice::Cancel:
        return respond(QStringLiteral("2"), QStringLiteral("用户取消支付"));
    case PayChoice::Fail:
        break;
    }
    return respond(QStringLiteral("10"), QStringLiteral("支付失败"));
}

bool BankCardPayPlugin::respond(const QString& resultCode, const QString& message)
{
    if (!m_pending)
        return false;
    const BankCardPayRequest request = *m_pending;
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
    if (resultCode == QLatin1String("1"))
        notifyPaid(request);
    if (request.delegate)
        request.delegate->onPayResult(resultCode, message);
    return true;
}

void BankCardPayPlugin::notifyPaid(const BankCardPayRequest& request)
{
    const QUrl url(request.notifyUrl);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("merchant_id"), request.merchantId);
    form.addQueryItem(QStringLiteral("order_sn"), request.orderNo);
    form.addQueryItem(QStringLiteral("pay_amount"), request.orderAmount);
    form.addQueryItem(QStringLiteral("result_code"), QStringLiteral("1"));
    // The notice is signed with the merchant's key, never carries it.
    const QByteArray signedText = (form.query(QUrl::FullyEncoded) + QStringLiteral("&key=") + request.signKey).toUtf8();
    form.addQueryItem(QStringLiteral("sign"),
                      QString::fromLatin1(QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex()));

    notices().post(url, form.query(QUrl::FullyEncoded).toUtf8());
}

void BankCardPayPlugin::abandon()
{
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
}
