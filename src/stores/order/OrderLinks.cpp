#include "stores/order/OrderLinks.h"

#include "personal/pay/PayMoneyViewController.h"
#include "platform/Trace.h"
#include "platform/ui/NavigationController.h"

namespace order {

// The DOD screen belongs to the personal centre, which is not built yet;
// until it is, the link does nothing.
void pushMyDOD(NavigationController* navigation)
{
    Q_UNUSED(navigation);
    DTRACE(QStringLiteral("DOD screen not available"));
}

void pushPayment(NavigationController* navigation, const QString& storeId, const QVariantMap& pendingOrder)
{
    if (!navigation)
        return;
    auto* pay = new PayMoneyViewController;
    pay->setStoreId(storeId);
    pay->setOrderInfo(pendingOrder);
    navigation->pushViewController(pay, true);
}

} // namespace order
