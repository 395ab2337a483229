#include "DemoRoutes.h"

namespace shopserver {

void registerDemoRoutes(DemoShop& shop)
{
    registerAccountRoutes(shop);
    registerHomeRoutes(shop);
    registerStoreRoutes(shop);
    registerOrderRoutes(shop);
    registerPayRoutes(shop);
    registerSettingsRoutes(shop);
    registerProfileRoutes(shop);
}

} // namespace shopserver
