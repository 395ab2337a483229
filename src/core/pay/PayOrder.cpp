/*
 * Builds the text of a wallet order from its fields as key="value" pairs in a fixed order,
 * skipping fields never set and appending the extra pairs last.
 */
#include "core/pay/PayOrder.h"

#include "core/AppSettings.h"
#include "platform/Config.h"

namespace {
const QString kNotifyPath = QStringLiteral("plugins/appapi/pay_alipay/notify_url.php");
const QString kWalletHost = QStringLiteral("m.wallet.example");

// Example: pair("total_fee", "0.01") gives total_fee="0.01". The value is inserted as it is, with
// no escaping.
QString pair(const QString& key, const QString& value)
{
    return key + QStringLiteral("=\"") + value + QLatin1Char('"');
}
} // namespace

PayOrder::PayOrder()
    : m_partner(AppSettings::value(AppSettings::WalletPartnerId))
    , m_seller(AppSettings::value(AppSettings::WalletSellerAccount))
    , m_notifyURL(Config::instance().apiBase() + kNotifyPath)
    , m_service(QStringLiteral("mobile.securitypay.pay"))
    , m_paymentType(QStringLiteral("1"))
    , m_inputCharset(QStringLiteral("utf-8"))
    , m_itBPay(QStringLiteral("30m"))
    , m_showUrl(kWalletHost)
{
}

QString PayOrder::description() const
{
    const QPair<const char*, const QString*> fields[] = {
        {"partner", &m_partner},
        {"seller_id", &m_seller},
        {"out_trade_no", &m_tradeNO},
        {"subject", &m_productName},
        {"body", &m_productDescription},
        {"total_fee", &m_amount},
        {"notify_url", &m_notifyURL},
        {"service", &m_service},
        {"payment_type", &m_paymentType},
        {"_input_charset", &m_inputCharset},
        {"it_b_pay", &m_itBPay},
        {"show_url", &m_showUrl},
        {"sign_date", &m_rsaDate},
        {"app_id", &m_appID},
    };
    QString text;
    for (const auto& [key, value] : fields) {
        // Null means never set; a set empty text still gives key="".
        if (value->isNull())
            continue;
        // The separator is chosen by field identity, not by position, so with the partner unset
        // the first pair written still starts with "&".
        if (value != &m_partner)
            text += QLatin1Char('&');
        text += pair(QLatin1String(key), *value);
    }
    // Extra pairs follow even when no fixed field was set, each with its own leading "&".
    for (const auto& [key, value] : m_extraParams)
        text += QLatin1Char('&') + pair(key, value);
    return text;
}
