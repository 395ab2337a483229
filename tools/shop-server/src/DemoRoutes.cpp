#include "DemoRoutes.h"

namespace shopserver {

void registerDemoRoutes(DemoShop& shop)
{
    registerAccountRoutes(shop);
    registerPayRoutes(shop);
}

} // namespace shopserver
