#pragma once
#include <QString>
#include <QVariantMap>

class NavigationController;

// Where the ordering screens lead: screens of the personal centre that they
// open on their own navigation stack.
namespace order {

// The DOD screen, nothing set.
void pushMyDOD(NavigationController* navigation);

// Order payment for a submitted order: the store it was submitted for and
// the pending order (the reply's "data" with the confirmation's figures).
void pushPayment(NavigationController* navigation, const QString& storeId, const QVariantMap& pendingOrder);

} // namespace order
