#pragma once
#include <QJsonObject>
#include <QString>

namespace shopserver {

class DemoShop;

// The DOD of the demo users (data/demo-dod.json): "dod_balances" (user_id,
// dod: what the user held before the demo's orders), "dod_desc" (the
// explanation text), "personal_points" (user_id and the consumption summary).
//
// The balance is a ledger of its own, "dod_ledger" (a table kept on disk):
// entry_id, user_id, dod (signed, up to three decimals), order_id (the order
// that earned it), add_time. An order's DOD is credited once, when it is
// paid; only what spends DOD would debit it. Nothing an order goes through
// afterwards (its member deleting it from his list) takes it back.
namespace demodod {

// The balance: the seeded one plus the ledger's entries, as text with up
// to three decimals ("128.5").
QString balanceOf(const DemoShop& shop, const QString& userId);
// Credits the paid order's DOD to its member, once per order.
void creditOrder(DemoShop& shop, const QJsonObject& order);

} // namespace demodod
} // namespace shopserver
