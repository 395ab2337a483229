#pragma once
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"

// The route of a payment. Any other value makes the dispatcher do nothing.
enum PayType {
    PayTypeBankCard = 1,
    PayTypeWallet = 2,
    PayTypeMessaging = 3,
};

// The order to pay, keyed by text. Bank card: "store_name", "order_sn",
// "pay_amount", "userId", "date" and "controller" (the presenting screen,
// a QObject*). Wallet and messaging: "orderId", "price", "name", "des", sent
// as the signing request's parameters.
using PayOrderParameter = QVariantMap;

// Route 1's code when no try was answered: the outcome is not known.
inline constexpr int kPayOutcomeUnknown = 3;
// Route 3's code for the same.
inline constexpr int kMessagingPayOutcomeUnknown = MessagingPayService::kOutcomeUnknown;

// What became of a payment, whatever its route. Unknown: the money may have
// been taken; only the shop's order tells.
enum class PayOutcome { Paid, Refused, Cancelled, Unknown };

// A route's result code.
using PayResultBlock = std::function<void(int code)>;

// The application's one payment dispatcher: runs a route, tips the outcome
// and calls the callback that the route's result code selects.
//
//   route         success  cancel  fail
//   1 bank card   1        2       any other (3: not known, see below)
//   2 wallet      9000     6001    any other
//   3 messaging   0        -2      any other
//
// Routes 1 and 3 keep the result step of their latest payment until its
// answer comes; the step runs once, so a repeated or late answer runs
// nothing and shows no tip. Routes 2 and 3 ask the shop for one signed or
// prepared order at a time: a payment started while one is being asked
// for does nothing. A payment no try of which was answered (either route)
// fails with its route's unknown code (see outcomeOf) and the tip
// kUnknownOutcomeTip, not a failure: only the shop's order tells whether it
// was paid.
class PayHelper : public MessagingPayDelegate, public BankCardPayDelegate {
public:
    static PayHelper& getInstance();

    // `asking` runs when the member has confirmed in the route's sheet and
    // its provider is being asked: a payment is under way until one of the
    // three callbacks runs.
    void invokeToPayWithOrderDic(const PayOrderParameter& orderDic, int payType, PayResultBlock success,
                                 PayResultBlock fail, PayResultBlock cancel, std::function<void()> asking = {});

    // The outcome a route's result code stands for.
    static PayOutcome outcomeOf(int payType, int code);

    // Route 1.
    void hRPayWithOrderParameter(const PayOrderParameter& orderParameter, PayResultBlock responseBlock);
    // Route 2: the shop server signs the order, the wallet pays it.
    // `paid` runs instead when the shop says the order is paid already.
    void getAliPaySignWithOrderParameter(const PayOrderParameter& orderParameter,
                                         std::function<void(const QString& signedOrder)> completion,
                                         std::function<void()> paid = {});
    void aliPayWithSign(const QString& sign, PayResultBlock responseBlock);
    // Route 3: the shop server prepares the pay request, the messaging
    // application pays it.
    void getWeixinPaySignWithOrderParameter(const PayOrderParameter& orderParameter,
                                            std::function<void(const QJsonObject& signDic)> completion,
                                            std::function<void()> paid = {});
    void weixinPayWithSignDic(const QJsonObject& signDic, PayResultBlock responseBlock);

    // The services' answers.
    void onResp(const MessagingPayResponse& response) override;
    void onPayResult(const QString& resultCode, const QString& message) override;
    void onPayAsking() override;
    // The wallet's result dictionary, handled for one payment's step.
    static void handleWalletResult(const QVariantMap& result, const PayResultBlock& step);

    // The signed order text as the server escapes it, made plain again:
    // "&quot;" first, then "&amp;".
    static QString unescapedOrderText(const QString& text);

    // The order is paid (by any route): a messaging sheet still open goes
    // without an answer, and a preparation of it started before and answered
    // later shows none.
    void orderPaid(const QString& orderSn);

    PayResultBlock aliPayRequestBlock() const { return m_aliPayRequestBlock; }
    void setAliPayRequestBlock(PayResultBlock block) { m_aliPayRequestBlock = std::move(block); }
    PayResultBlock wxPayRequestBlock() const { return m_wxPayRequestBlock; }
    void setWxPayRequestBlock(PayResultBlock block) { m_wxPayRequestBlock = std::move(block); }
    PayResultBlock hrPayRequestBlock() const { return m_hrPayRequestBlock; }
    void setHrPayRequestBlock(PayResultBlock block) { m_hrPayRequestBlock = std::move(block); }

private:
    PayHelper() = default;
    // Puts the navigation bars back to white with the brand tint before a
    // result reaches its caller.
    static void restoreNavigationBarLook();
    // False while the shop is already preparing an order.
    bool beginPreparing();

    PayResultBlock m_aliPayRequestBlock;
    PayResultBlock m_wxPayRequestBlock;
    PayResultBlock m_hrPayRequestBlock;
    bool m_preparing = false;
    std::function<void()> m_asking; // of the payment in hand
    QSet<QString> m_paidOrders;
};
