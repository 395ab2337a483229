#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/services/PaySheet.h"

class PaymentNotices;

// Stand-in for the bank-card payment plug-in.
class BankCardPayDelegate {
public:
    virtual ~BankCardPayDelegate() = default;
    // "1" paid, "2" cancelled by the user; anything else failed.
    virtual void onPayResult(const QString& resultCode, const QString& message) = 0;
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

    // Tests: with a hook, no sheet shows; the hook sees each request and the
    // test answers through choose() or respond().
    void setRequestHook(std::function<void(const BankCardPayRequest&)> hook) { m_hook = std::move(hook); }
    std::optional<BankCardPayRequest> pendingRequest() const { return m_pending; }

    // Answers the open payment as the sheet would; false when none is open.
    bool choose(PayChoice choice);
    // Forgets the open payment without an answer; its sheet goes.
    void abandon();
    // Answers the open payment with any code. A "1" first tells the notify
    // address that the order is paid, as the plug-in's provider does: until
    // that server takes the notice, again and again, across restarts.
    bool respond(const QString& resultCode, const QString& message);

    // Sends the paid notices that an earlier run left untaken (at launch).
    void resumeNotices();
    // The paid notices of <home>/data not yet taken.
    PaymentNotices& notices();

private:
    void notifyPaid(const BankCardPayRequest& request);

    QPointer<PaymentNotices> m_notices; // the application's child: gone with it

    std::optional<BankCardPayRequest> m_pending;
    QPointer<PaySheet> m_sheet;
    std::function<void(const BankCardPayRequest&)> m_hook;
};
