#pragma once
#include <QString>

namespace shopserver {

class DemoShop;

// The DOD of the demo users (data/demo-dod.json): "dod_balances" (user_id,
// dod: what the user held before the demo's orders), "dod_desc" (the
// explanation text), "personal_points" (user_id and the consumption summary).
namespace demodod {

// The balance: the seeded one plus the DOD of every paid order, as text
// with up to three decimals ("128.5").
QString balanceOf(const DemoShop& shop, const QString& userId);

} // namespace demodod
} // namespace shopserver
