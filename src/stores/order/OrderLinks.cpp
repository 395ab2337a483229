#include "stores/order/OrderLinks.h"

#include "personal/dod/MyDODViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/ui/NavigationController.h"

namespace order {

void pushMyDOD(NavigationController* navigation)
{
    if (!navigation)
        return;
    navigation->pushViewController(new MyDODViewController, true);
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
