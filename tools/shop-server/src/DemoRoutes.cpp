#include "DemoRoutes.h"

namespace shopserver {

void registerDemoRoutes(DemoShop& shop)
{
    registerAccountRoutes(shop);
    registerHomeRoutes(shop);
    registerRegionRoutes(shop);
    registerScanRoutes(shop);
    registerStoreRoutes(shop);
    registerOrderRoutes(shop);
    registerPayRoutes(shop);
    registerCardProviderRoutes(shop);
    registerAppraiseRoutes(shop);
    registerCollectRoutes(shop);
    registerDodRoutes(shop);
    registerSignUpRoutes(shop);
    registerMemberRoutes(shop);
    registerMemberOrderRoutes(shop);
    registerMerchantRoutes(shop);
    registerPageRoutes(shop);
    registerHelpRoutes(shop);
    registerSettingsRoutes(shop);
    registerProfileRoutes(shop);
}

} // namespace shopserver
