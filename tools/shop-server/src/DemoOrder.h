#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace shopserver {

class DemoShop;

// Orders of the demo shop and the terms they are made on, shared by the
// endpoints that submit, list and pay orders.
//
// Tables (data/demo-orders.json): "orders" (one row per order, see below),
// "store_terms" (store_id, brokerage_value, percentage, dod: a store's own
// terms over "order_terms", the object of defaults), "coupon_balances"
// (user_id, consume_coupon).
//
// An order row: order_id, order_sn, user_id, store_id, seller_id,
// seller_name, store_name, store_logo, mark_all, store_disvalue, address,
// goods_amount, norebate, discount, order_amount, dod, coupons, pay_amount,
// brokerage_value, order_from, subtime, add_time (seconds since 1970),
// status (11 awaiting payment, 20 paid, 0 cancelled), evaluation_status,
// payment_code, pay_time, member_deleted ("1" once the member deleted it from
// his list: the shop keeps the order, the member no longer sees it). Amounts
// are yuan texts with two decimals. Orders are a table kept on disk (see
// ShopState::isKeptOnDisk()), found by id, number, member and state.
namespace demoorders {

constexpr int kStatusCancelled = 0;
constexpr int kStatusAwaitingPayment = 11;
constexpr int kStatusPaid = 20;
// Seconds an order may wait for its payment.
constexpr int kPaymentWindow = 1800;
// Orders a member may have awaiting payment at once; past it a new order is
// refused with kTooManyUnpaid until one is paid, cancelled or runs out of time.
constexpr int kMaxUnpaidOrders = 20;
inline const char* const kTooManyUnpaid = "您有太多未支付的订单,请先支付或取消";
// The largest bill in cents: the app's amount field takes ten digits before
// the point.
constexpr qint64 kLargestBill = 999999999999;
// "order_from" of an order placed through the app's API.
inline const char* const kFromApp = "5";

struct Terms {
    QString brokerageValue;
    QString percentage; // the largest share of the amount to pay that coupons cover: "30%" (or "30")
    QString dod;        // money value of one DOD unit
};
Terms termsFor(const DemoShop& shop, const QString& storeId);

// The user's coupon balance, "0.00" when none.
QString couponBalance(const DemoShop& shop, const QString& userId);
void setCouponBalance(DemoShop& shop, const QString& userId, const QString& balance);

// Any order the shop keeps, the deleted ones too.
std::optional<QJsonObject> findOrder(const DemoShop& shop, const QString& orderSnOrId);
bool isDeleted(const QJsonObject& order); // from its member's list
// The member's own orders, newest first; none he deleted.
QJsonArray ordersOf(const DemoShop& shop, const QString& userId);
bool updateOrder(DemoShop& shop, const QJsonObject& order); // by "order_id"
// Dates the seeded orders (kept with their age, "age_seconds" and
// "paid_age_seconds") and closes the open orders whose time to pay is over,
// giving their coupons back. Reads only the orders that need it.
void settleOrders(DemoShop& shop);
// Seconds left to pay, 0 once the window is over or the order is not open.
// Decided by the order's own time on the shop's steady clock (see
// DemoShop::msSince()), whether or not anything listed the orders since.
int remainingTime(const DemoShop& shop, const QJsonObject& order);
// Status 20, "payment_code", "pay_time", and the order's DOD credited to
// its member (see demodod::creditOrder()). False when the order is unknown,
// not open, or its window is over. The coupons it spends left the balance
// when it was placed.
bool markPaid(DemoShop& shop, const QString& orderSnOrId, const QString& paymentCode);
// The coupons an order placed and never paid held go back to its user (a
// cancel or the end of the payment window).
void releaseCoupons(DemoShop& shop, const QJsonObject& order);

// Plain non-negative decimal text ("8.5", "100.", ".5"): units / 10^scale.
struct Decimal {
    qint64 units = 0;
    int scale = 0;
};
std::optional<Decimal> decimal(const QString& text, int maxScale);
// A share in percent, with or without its "%": "30%" and "30" are 30.
std::optional<Decimal> percent(const QString& text);
qint64 pow10(int n);

// "12.34" -> 1234; nullopt unless digits with at most two decimals.
std::optional<qint64> cents(const QString& text);
QString yuan(qint64 cents); // 1234 -> "12.34"

} // namespace demoorders
} // namespace shopserver
