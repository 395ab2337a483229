/*
 * Simulates a wallet's payment flow. payOrder() stores the request and either shows a PaySheet
 * over the key window or passes the request to a test hook. The user's choice or a test's
 * respond() then turns it into a result map for the stored callback, and at most one payment is
 * open at a time. Hand-back URLs are turned into the same kind of map from their query items. A
 * service set through setInstance() replaces the built-in one until it is cleared with a null
 * pointer.
 */
#include "platform/services/WalletPayService.h"
#include "platform/services/ServiceLog.h"
#include "platform/KeyWindow.h"

#include <QUrlQuery>

namespace {
WalletPayService* g_override = nullptr;
}

WalletPayService& WalletPayService::instance()
{
    // The pointer is not owned here, and it must outlive its use as the instance.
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
    // Values are fully percent-decoded. When a key repeats, the last value wins.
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

QString WalletPayService::orderField(const QString& orderString, const QString& key)
{
    for (const QString& pair : orderString.split(QLatin1Char('&'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // Only the first pair whose key matches exactly is used. Pairs with no '=' or with an
        // empty key are skipped.
        if (eq <= 0 || pair.left(eq) != key)
            continue;
        QString value = pair.mid(eq + 1);
        // Surrounding quotes are removed, so subject="Book" gives Book. A value that is a lone
        // quote mark is kept as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

void WalletPayService::payOrder(const QString& orderString, const QString& fromScheme, const ResultCallback& callback)
{
    // The log holds only the order number, not the whole signed order text.
    ServiceLog::record(QStringLiteral("wallet.payOrder %1").arg(orderField(orderString, QStringLiteral("out_trade_no"))));
    if (m_sheet)
        m_sheet->dismiss();
    // Any earlier request is replaced without being answered, and its sheet has already been told
    // to go.
    m_pending = PayRequest{orderString, fromScheme, callback};
    if (m_hook) {
        m_hook(*m_pending);
        return;
    }
    QString payee = orderField(orderString, QStringLiteral("subject"));
    // With no subject, the seller id is shown as the payee.
    if (payee.isEmpty())
        payee = orderField(orderString, QStringLiteral("seller_id"));
    auto* sheet = new PaySheet(QStringLiteral("支付宝"), payee, orderField(orderString, QStringLiteral("total_fee")),
                               [this](PayChoice choice) { choose(choice); });
    m_sheet = sheet;
    sheet->show(keyWindow());
}

bool WalletPayService::choose(PayChoice choice)
{
    // The default result is the failure result (4000), which Fail keeps; Pay and Cancel override
    // it. The codes are those documented in the header.
    QString status = QStringLiteral("4000");
    QString memo = QStringLiteral("订单支付失败");
    if (choice == PayChoice::Pay) {
        status = QStringLiteral("9000");
        memo.clear();
    } else if (choice == PayChoice::Cancel) {
        status = QStringLiteral("6001");
        memo = QStringLiteral("用户中途取消");
    }
    QVariantMap result{{QStringLiteral("resultStatus"), status}, {QStringLiteral("memo"), memo}};
    // The order text is returned only for a successful payment.
    result.insert(QStringLiteral("result"), choice == PayChoice::Pay && m_pending ? m_pending->orderString : QString());
    return respond(result);
}

bool WalletPayService::respond(const QVariantMap& result)
{
    if (!m_pending)
        return false;
    // The callback is taken and the request cleared before the callback runs. A callback that
    // starts a new payment therefore keeps its new request.
    const ResultCallback callback = m_pending->callback;
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
    if (callback)
        callback(result);
    return true;
}

void WalletPayService::abandon()
{
    m_pending.reset();
    if (m_sheet)
        m_sheet->dismiss();
}
