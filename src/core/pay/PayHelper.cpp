/*
 * Runs one of three payment routes and turns each route's answer into one of three callbacks. For
 * the wallet and messaging routes it first asks the shop server for a signed or prepared order; a
 * shared flag blocks a second request until that one is answered, and a set of paid orders stops a
 * late answer from opening a payment sheet. Bank-card and messaging answers arrive later through
 * the delegate methods, which run and clear the step kept in a member. Every step restores the
 * navigation bars' look before it runs a caller's callback.
 */
#include "core/pay/PayHelper.h"

#include "common/Helper.h"
#include "core/AppSettings.h"
#include "core/shell/Brand.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "platform/Config.h"
#include "platform/Trace.h"
#include "platform/services/WalletPayService.h"
#include "platform/ui/NavigationController.h"

#include <QJsonDocument>
#include <utility>
#include <QWidget>

namespace {

// The step a route ends in: the bars' look back, then the callback the code
// selects.
PayResultBlock resultStep(int successCode, int cancelCode, PayResultBlock success, PayResultBlock fail,
                          PayResultBlock cancel, void (*restore)())
{
    // Example for the wallet step (9000, 6001): code 6001 selects cancel, 4000 selects fail. The
    // bars are restored even when the selected callback is empty.
    return [=](int code) {
        restore();
        const PayResultBlock& callback = code == successCode ? success : code == cancelCode ? cancel : fail;
        if (callback)
            callback(code);
    };
}

// Only the four listed wallet codes have a tip; any other code, 9000 included, gives an empty
// text.
QString walletTip(int code)
{
    switch (code) {
    case 8000:
        return QStringLiteral("正在处理中");
    case 4000:
        return QStringLiteral("订单支付失败");
    case 6001:
        return QStringLiteral("您取消了支付订单");
    case 6002:
        return QStringLiteral("网络连接出错");
    default:
        return QString();
    }
}

// Tips for the messaging route's codes 0 to -5; any other code gives an empty text.
QString messagingTip(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("支付成功");
    case -1:
        return QStringLiteral("微信支付错误");
    case -2:
        return QStringLiteral("您取消了微信支付");
    case -3:
        return QStringLiteral("微信支付发送失败");
    case -4:
        return QStringLiteral("微信支付授权失败");
    case -5:
        return QStringLiteral("微信支付不支持");
    default:
        return QString();
    }
}

const QString kNoPayRequest = QStringLiteral("获取支付信息失败,请稍后再试");

// A reply counts as accepted only when its "status" reads as the integer 1; a missing or
// non-numeric status is a refusal.
bool isSuccess(const QJsonValue& reply) { return Json::integer(Json::at(reply, "status")) == 1; }

// The order was paid meanwhile (by another route, or by a try whose answer
// was lost): that is what a payment would have come to.
bool isPaidAlready(const QJsonValue& reply) { return Json::text(Json::at(reply, "msg")) == QStringLiteral("订单已支付"); }

} // namespace

// A function-local static: built on the first call and shared by every route and delegate callback
// after that.
PayHelper& PayHelper::getInstance()
{
    static PayHelper helper;
    return helper;
}

void PayHelper::restoreNavigationBarLook()
{
    // Edits the shared appearance object, so it affects every bar styled from it afterwards, not
    // just the payment screens.
    NavigationBar::Appearance& look = NavigationBar::appearance();
    look.barTintColor = QColor(255, 255, 255);
    look.tintColor = Brand::color();
    look.titleTextColor = Qt::black;
}

PayOutcome PayHelper::outcomeOf(int payType, int code)
{
    struct Codes {
        int paid;
        int cancelled;
        int unknown;
    };
    // The wallet's 8000 is "正在处理中": not refused, not yet paid.
    const Codes codes = payType == PayTypeBankCard ? Codes{1, 2, kPayOutcomeUnknown}
                        : payType == PayTypeWallet ? Codes{9000, 6001, 8000}
                                                   : Codes{0, -2, kMessagingPayOutcomeUnknown};
    if (code == codes.paid)
        return PayOutcome::Paid;
    if (code == codes.cancelled)
        return PayOutcome::Cancelled;
    return code == codes.unknown ? PayOutcome::Unknown : PayOutcome::Refused;
}

void PayHelper::invokeToPayWithOrderDic(const PayOrderParameter& orderDic, int payType, PayResultBlock success,
                                        PayResultBlock fail, PayResultBlock cancel, std::function<void()> asking)
{
    // The previous payment's `asking` is replaced, even when payType matches no route.
    m_asking = std::move(asking);
    // Registered again on every payment so the messaging service reports confirmation to this
    // dispatcher.
    MessagingPayService::instance().setAskingObserver([this] { onPayAsking(); });
    if (payType == PayTypeMessaging) {
        PayResultBlock step = resultStep(0, -2, success, fail, cancel, &PayHelper::restoreNavigationBarLook);
        // When the shop says the order is paid already, the step runs with the success code 0, so
        // the caller hears success without a sheet being opened.
        getWeixinPaySignWithOrderParameter(
            orderDic, [this, step](const QJsonObject& signDic) { weixinPayWithSignDic(signDic, step); },
            [step] { step(0); });
    } else if (payType == PayTypeWallet) {
        PayResultBlock step = resultStep(9000, 6001, success, fail, cancel, &PayHelper::restoreNavigationBarLook);
        getAliPaySignWithOrderParameter(
            orderDic, [this, step](const QString& signedOrder) { aliPayWithSign(signedOrder, step); },
            [step] { step(9000); });
    } else if (payType == PayTypeBankCard) {
        // The bank-card route asks the shop for nothing first, so the preparing flag and the paid
        // set play no part here.
        hRPayWithOrderParameter(orderDic,
                                resultStep(1, 2, success, fail, cancel, &PayHelper::restoreNavigationBarLook));
    }
}

// Route 1 ------------------------------------------------------------------

void PayHelper::hRPayWithOrderParameter(const PayOrderParameter& orderParameter, PayResultBlock responseBlock)
{
    // Replaces any step still waiting, so an earlier bank-card payment's answer would run this
    // newer step.
    m_hrPayRequestBlock = std::move(responseBlock);
    // The "controller" entry must hold a QWidget; any other object or a missing entry leaves the
    // presenter null.
    auto* presenter = qobject_cast<QWidget*>(orderParameter.value(QStringLiteral("controller")).value<QObject*>());
    BankCardPayPlugin::instance().startPay(
        AppSettings::value(AppSettings::BankCardMerchantId),
        orderParameter.value(QStringLiteral("userId")).toString(),
        orderParameter.value(QStringLiteral("order_sn")).toString(),
        AppSettings::value(AppSettings::BankCardMerchantName),
        orderParameter.value(QStringLiteral("store_name")).toString(),
        orderParameter.value(QStringLiteral("pay_amount")).toString(),
        orderParameter.value(QStringLiteral("date")).toString(),
        Config::instance().apiBase() + QStringLiteral("plugins/appapi/pay_huarong/notify_url.php"),
        AppSettings::value(AppSettings::BankCardSigningKey), QStringLiteral("&environmentId=2"), presenter, this);
}

void PayHelper::onPayAsking()
{
    if (m_asking)
        m_asking();
}

void PayHelper::onPayResult(const QString& resultCode, const QString& message)
{
    // A step answers one payment: a repeated or late answer finds none.
    const PayResultBlock step = std::exchange(m_hrPayRequestBlock, PayResultBlock());
    // Also reached when no bank-card payment was started since the last answer.
    if (!step) {
        DTRACE(QStringLiteral("bank-card answer with no payment waiting"));
        return;
    }
    // No answer after every try: the money may have been taken, so the
    // member is not told that it failed.
    Helper::showTip(resultCode == BankCardPayPlugin::kOutcomeUnknown ? QString::fromUtf8(kUnknownOutcomeTip) : message);
    // The code text is read as an integer; a non-numeric text gives 0, which is neither 1 nor 2
    // and so selects fail.
    step(resultCode.toInt());
}

// Route 2 ------------------------------------------------------------------

QString PayHelper::unescapedOrderText(const QString& text)
{
    // Example: "&amp;quot;" has no "&quot;" at first, so only the second pass applies and it ends
    // as "&quot;", not as a quote.
    QString plain = text;
    plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return plain;
}

void PayHelper::getAliPaySignWithOrderParameter(const PayOrderParameter& orderParameter,
                                                std::function<void(const QString& signedOrder)> completion,
                                                std::function<void()> paid)
{
    if (!beginPreparing())
        return;
    // Asked to pay it now: a payment of it ended before counts no more.
    m_paidOrders.remove(orderParameter.value(QStringLiteral("orderId")).toString());
    // A fresh key per tap. Every outcome, whether answered, failed or unknown, clears the
    // preparing flag, so the next tap can prepare again.
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=order&act=pay"), orderParameter, WriteKey::make(), nullptr,
        [this, completion, paid, orderParameter](const NetReply& reply) {
            m_preparing = false;
            // A refused reply always shows the server's message; `paid` runs only for the
            // already-paid message.
            if (!isSuccess(reply)) {
                Helper::showTip(Json::text(Json::at(reply, "msg")));
                if (isPaidAlready(reply) && paid)
                    paid();
                return;
            }
            // orderPaid ran for this order while it was being prepared, so no wallet sheet is
            // opened and no callback runs.
            if (m_paidOrders.contains(orderParameter.value(QStringLiteral("orderId")).toString())) {
                DTRACE(QStringLiteral("payment: the order was paid meanwhile"));
                return;
            }
            if (completion)
                completion(unescapedOrderText(Json::text(Json::at(reply, "data"))));
        },
        [this](const NetError&) { m_preparing = false; }, [this] { m_preparing = false; });
}

void PayHelper::orderPaid(const QString& orderSn)
{
    // An empty number records nothing and leaves any open messaging sheet as it is.
    if (orderSn.isEmpty())
        return;
    m_paidOrders.insert(orderSn);
    // A messaging sheet is still waiting: its step is dropped without running, so onResp later
    // finds none and shows nothing.
    if (m_wxPayRequestBlock) {
        m_wxPayRequestBlock = nullptr;
        MessagingPayService::instance().abandon();
        restoreNavigationBarLook();
    }
}

bool PayHelper::beginPreparing()
{
    // A second tap while the shop prepares the order asks nothing more.
    if (m_preparing) {
        DTRACE(QStringLiteral("payment: an order is being prepared already"));
        return false;
    }
    m_preparing = true;
    return true;
}

void PayHelper::aliPayWithSign(const QString& sign, PayResultBlock responseBlock)
{
    // The step moves into the wallet's callback; nothing is kept in a member for this route.
    WalletPayService::instance().payOrder(sign, AppSettings::value(AppSettings::WalletReturnScheme),
                                          [step = std::move(responseBlock)](const QVariantMap& result) {
                                              handleWalletResult(result, step);
                                          });
}

void PayHelper::handleWalletResult(const QVariantMap& result, const PayResultBlock& step)
{
    // Traces the whole result as compact JSON before any key is read.
    DTRACE(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)));
    static const QString kStatus = QStringLiteral("ResultStatus");
    for (auto it = result.cbegin(); it != result.cend(); ++it) {
        const QString& key = it.key();
        // The modern form: the code is read from the value, the step runs with it, and then the
        // tip is shown.
        if (key == QLatin1String("resultStatus") || key == kStatus) {
            const int code = it.value().toInt();
            if (step)
                step(code);
            Helper::showTip(walletTip(code));
        } else if (key.contains(kStatus)) {
            // An older form carries the whole answer in the key:
            // "ResultStatus={9000};memo={...};result={...}".
            QString piece = key.mid(key.indexOf(kStatus) + kStatus.size());
            // A second "ResultStatus" in the key ends the piece there, so only the first status is
            // searched.
            const int second = piece.indexOf(kStatus);
            if (second >= 0)
                piece = piece.left(second);
            const int resultAt = piece.indexOf(QLatin1String("result"));
            if (resultAt >= 0)
                piece = piece.left(resultAt);
            QString tip;
            if (piece.contains(QLatin1String("9000"))) {
                tip = QStringLiteral("支付成功");
                if (step)
                    step(9000);
            }
            // Each later code found in the piece replaces the tip, so with two matches the one
            // later in this list wins.
            for (int code : {8000, 4000, 6001, 6002}) {
                if (piece.contains(QString::number(code)))
                    tip = walletTip(code);
            }
            Helper::showTip(tip);
        }
    }
}

// Route 3 ------------------------------------------------------------------

void PayHelper::getWeixinPaySignWithOrderParameter(const PayOrderParameter& orderParameter,
                                                   std::function<void(const QJsonObject& signDic)> completion,
                                                   std::function<void()> paid)
{
    // Shares the preparing flag with the wallet route, so a wallet order being prepared also
    // blocks this route.
    if (!beginPreparing())
        return;
    // Removes the order from the paid set, the same as the wallet route.
    m_paidOrders.remove(orderParameter.value(QStringLiteral("orderId")).toString());
    // A prepared request asks for no money by itself: a new key per tap, the
    // same for the tries of one.
    NetRequest::getInstance().postJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=wxpay"), orderParameter, WriteKey::make(), nullptr,
        [this, completion, paid, orderParameter](const NetReply& reply) {
            m_preparing = false;
            if (!isSuccess(reply)) {
                Helper::showTip(Json::text(Json::at(reply, "msg")));
                if (isPaidAlready(reply) && paid)
                    paid();
                return;
            }
            // Checked before the paid set, so a reply without an object shows its tip even for an
            // order paid meanwhile.
            if (!Json::at(reply, "data").isObject()) {
                // Nothing to hand to the messaging application.
                Helper::showTip(kNoPayRequest);
                return;
            }
            // Paid by another route while this was prepared: nothing to ask.
            if (m_paidOrders.contains(orderParameter.value(QStringLiteral("orderId")).toString())) {
                DTRACE(QStringLiteral("payment: the order was paid meanwhile"));
                return;
            }
            const QJsonObject data = Json::object(Json::at(reply, "data"));
            // Traces the "package1" field of the prepared order before the completion receives it.
            DTRACE(Json::text(data.value(QStringLiteral("package1"))));
            if (completion)
                completion(data);
        },
        [this](const NetError&) { m_preparing = false; }, [this] { m_preparing = false; });
}

void PayHelper::weixinPayWithSignDic(const QJsonObject& signDic, PayResultBlock responseBlock)
{
    // Kept until onResp or orderPaid takes it; a newer messaging payment replaces it.
    m_wxPayRequestBlock = std::move(responseBlock);
    MessagingPayRequest request;
    request.partnerId = Json::text(signDic.value(QStringLiteral("partnerid")));
    request.prepayId = Json::text(signDic.value(QStringLiteral("prepayid")));
    request.package = Json::text(signDic.value(QStringLiteral("package1")));
    request.nonceStr = Json::text(signDic.value(QStringLiteral("noncestr")));
    // The timestamp is read as an integer and cut to 32 bits unsigned.
    request.timeStamp = quint32(Json::integer(signDic.value(QStringLiteral("timestamp"))));
    request.sign = Json::text(signDic.value(QStringLiteral("sign")));
    // Only a trace follows when the request is not sent; nothing else happens here.
    if (!MessagingPayService::instance().sendReq(request))
        DTRACE(QStringLiteral("messaging pay request not sent"));
}

void PayHelper::onResp(const MessagingPayResponse& response)
{
    // A step answers one payment: a repeated hand-back URL finds none.
    const PayResultBlock step = std::exchange(m_wxPayRequestBlock, PayResultBlock());
    // Also reached after orderPaid has dropped the step of an order paid by another route.
    if (!step) {
        DTRACE(QStringLiteral("messaging answer with no payment waiting"));
        return;
    }
    // The step, with its bar restore and the caller's callback, runs before the tip is shown.
    step(response.errCode);
    Helper::showTip(response.errCode == kMessagingPayOutcomeUnknown ? QString::fromUtf8(kUnknownOutcomeTip)
                                                                    : messagingTip(response.errCode));
}
