// Pictures of the stores' QR codes, for paying by scanning one.
#include "DemoMember.h"
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

namespace shopserver {

namespace demoscan {

QString storeText(const DemoShop& shop, const QString& storeId)
{
    // The API base URL and the pairs a scanner reads: a store's code.
    return shop.baseUrl() + QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_detail&user_type=shop&store_id=")
           + storeId;
}

} // namespace demoscan

void registerScanRoutes(DemoShop& shop)
{
    // "store_id" -> the PNG of that store's QR code (closed and unpublished
    // stores have one too: the app refuses to pay them).
    shop.route(QStringLiteral("/plugins/appapi/store_qrcode.php"), [&shop](const Request& request) {
        const auto store = demostores::findStore(shop, request.param("store_id"));
        if (!store)
            return Reply::raw("not found", "text/plain; charset=utf-8", 404);
        const QString text = demoscan::storeText(shop, DemoShop::text(store->value("store_id")));
        return Reply::raw(demomember::qrPng(text, 400), "image/png");
    });
}

} // namespace shopserver
