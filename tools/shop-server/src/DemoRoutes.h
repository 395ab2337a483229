/*
 * Declarations of the route registration functions: each adds its group's routes to the shop, and
 * registerDemoRoutes() calls the groups in turn, marking the write routes after the last.
 */
#pragma once

namespace shopserver {

// A forward declaration is enough, as every function takes the shop only by reference.
class DemoShop;

// Every group of demo endpoints; registerDemoRoutes() calls them all.
void registerDemoRoutes(DemoShop& shop);
void registerAccountRoutes(DemoShop& shop);
void registerHomeRoutes(DemoShop& shop);
void registerRegionRoutes(DemoShop& shop);
void registerScanRoutes(DemoShop& shop);
void registerStoreRoutes(DemoShop& shop);
void registerOrderRoutes(DemoShop& shop);
void registerPayRoutes(DemoShop& shop);
void registerCardProviderRoutes(DemoShop& shop);
void registerAppraiseRoutes(DemoShop& shop);
void registerCollectRoutes(DemoShop& shop);
void registerDodRoutes(DemoShop& shop);
void registerSignUpRoutes(DemoShop& shop);
void registerMemberRoutes(DemoShop& shop);
void registerMemberOrderRoutes(DemoShop& shop);
void registerMerchantRoutes(DemoShop& shop);
void registerPageRoutes(DemoShop& shop);
void registerHelpRoutes(DemoShop& shop);
void registerSettingsRoutes(DemoShop& shop);
void registerProfileRoutes(DemoShop& shop);

} // namespace shopserver
