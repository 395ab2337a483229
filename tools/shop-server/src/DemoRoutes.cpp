#include "DemoRoutes.h"

namespace shopserver {

void registerDemoRoutes(DemoShop& shop)
{
    registerAccountRoutes(shop);
}

} // namespace shopserver
