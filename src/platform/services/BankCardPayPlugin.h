#pragma once
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/services/PaySheet.h"

// Stand-in for the bank-card payment plug-in.
class BankCardPayDelegate {
public:
    virtual ~BankCardPayDelegate() = default;
    // "1" paid, "2" cancelled by the user, "3" not known (the provider may
    // have taken the money but no try was answered); anything else failed.
    virtual void onPayResult(const QString& resultCode, const QString& message) = 0;
    // The user confirmed in the sheet: the provider is being asked, and the
    // result follows within the tries.
    virtual void onPayAsking() {}
};

// One payment as the plug-in was asked for it.
struct BankCardPayRequest {
    QString merchantId;
    QString userId;
    QString orderNo;
    QString merchantName;
    QString productName;
    QString orderAmount;
    QString orderDate;
    QString notifyUrl;
    QString signKey;
    QString reserved;
    QPointer<QWidget> presenter;
    BankCardPayDelegate* delegate = nullptr;
};

class BankCardPayPlugin {
public:
    virtual ~BankCardPayPlugin();
    static BankCardPayPlugin& instance();
    static void setInstance(BankCardPayPlugin* plugin); // nullptr restores the default

    // Starts a payment: a sheet over the presenter's window (the key window
    // without one) until the user decides. Replaces a payment still open.
    virtual void startPay(const QString& merchantId, const QString& userId, const QString& orderNo,
                          const QString& merchantName, const QString& productName, const QString& orderAmount,
                          const QString& orderDate, const QString& notifyUrl, const QString& signKey,
                          const QString& reserved, QWidget* presenter, BankCardPayDelegate* delegate);

    // The plug-in's gateway, the card provider: a confirmed payment is posted
    // to "<provider>pay", signed with the merchant's key (never sent). The
    // provider takes the money for the order, tells the merchant's server
    // that it is paid, and only then does the app hear "1". A provider that
    // refuses (the order paid, cancelled, unknown, another amount) answers
    // "10" with its reason; one that refuses the connection, or none set,
    // answers "10" "支付失败". A try whose answer is lost (not whole within
    // 15 seconds of going out, past Attempt::kMaxAnswerBytes, the
    // connection dropped or cut, a body that is not JSON, a 409 or any 5xx)
    // may have been taken: the same confirmation (same "req_no",
    // taken once) is asked again after 2 s, then 6 s, 3 tries in all, and
    // when none is answered the outcome is "3", not known.
    static inline const QString kOutcomeUnknown = QStringLiteral("3");
    void setProviderUrl(const QUrl& url) { m_provider = url; }
    QUrl providerUrl() const { return m_provider; }

    // Tests: with a hook, no sheet shows; the hook sees each request and the
    // test answers through choose() or respond().
    void setRequestHook(std::function<void(const BankCardPayRequest&)> hook) { m_hook = std::move(hook); }
    std::optional<BankCardPayRequest> pendingRequest() const { return m_pending; }

    // Answers the open payment as the sheet would (paying asks the provider
    // first); false when none is open.
    bool choose(PayChoice choice);
    // Forgets the open payment without an answer; its sheet goes.
    void abandon();
    // Answers the open payment with any code, telling nobody else.
    bool respond(const QString& resultCode, const QString& message);

private:
    void payAtProvider();
    void askProvider(const QString& requestNo, const QByteArray& form);
    QNetworkAccessManager* network();

    QUrl m_provider;
    QPointer<QNetworkAccessManager> m_network;
    std::optional<BankCardPayRequest> m_pending;
    QString m_pendingNo; // the confirmation the provider is asked about
    QPointer<PaySheet> m_sheet;
    std::function<void(const BankCardPayRequest&)> m_hook;
};
