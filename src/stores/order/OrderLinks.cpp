/*
 * Pushes personal-centre screens onto a given navigation stack, animated. A null controller, or a
 * null screen from Screens, pushes nothing.
 */
#include "stores/order/OrderLinks.h"

#include "core/shell/Screens.h"
#include "platform/ui/NavigationController.h"

namespace order {

void pushMyDOD(NavigationController* navigation)
{
    if (!navigation)
        return;
    if (ViewController* dod = Screens::myDOD())
        navigation->pushViewController(dod, true);
}

void pushPayment(NavigationController* navigation, const QString& storeId, const QVariantMap& pendingOrder)
{
    if (!navigation)
        return;
    if (ViewController* pay = Screens::payment(storeId, pendingOrder))
        navigation->pushViewController(pay, true);
}

} // namespace order
