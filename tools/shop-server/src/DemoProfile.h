#pragma once
#include "HttpTypes.h"

#include <QString>

namespace shopserver {

class DemoShop;

// Binding a telephone or an e-mail address to an account ("send_verify"
// with "type" "3", then "bind_mobile_email").
namespace demoprofile {

// What the codes for binding are issued for (see DemoShop::issueCode).
inline const QString kBindingPurpose = QStringLiteral("type-3");

// Why no binding code may go to the request's "user_name" for the user of
// its "token"; empty when it may.
QString bindingRefusal(const DemoShop& shop, const Request& request);

} // namespace demoprofile
} // namespace shopserver
