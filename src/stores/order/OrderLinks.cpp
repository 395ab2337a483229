#include "stores/order/OrderLinks.h"

#include "platform/Trace.h"
#include "platform/ui/NavigationController.h"

namespace order {

// TODO: push a new MyDODViewController once the DOD screen is in.
void pushMyDOD(NavigationController* navigation)
{
    Q_UNUSED(navigation);
    DTRACE(QStringLiteral("DOD screen not available"));
}

// TODO: push a new PayMoneyViewController with setStoreId(storeId) and
// setOrderInfo(pendingOrder), animated, once order payment is in.
void pushPayment(NavigationController* navigation, const QString& storeId, const QVariantMap& pendingOrder)
{
    Q_UNUSED(navigation);
    Q_UNUSED(storeId);
    Q_UNUSED(pendingOrder);
    DTRACE(QStringLiteral("order payment not available"));
}

} // namespace order
