#include "DemoRoutes.h"

namespace shopserver {

void registerDemoRoutes(DemoShop& shop)
{
    registerAccountRoutes(shop);
    registerHomeRoutes(shop);
    registerStoreRoutes(shop);
    registerOrderRoutes(shop);
    registerPayRoutes(shop);
    registerMerchantRoutes(shop);
}

} // namespace shopserver
