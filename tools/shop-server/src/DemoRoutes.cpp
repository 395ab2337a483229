#include "DemoRoutes.h"

#include "DemoShop.h"

namespace shopserver {

namespace {

// The routes that change what the shop keeps, by route key: a key sent with
// one of them makes the shop keep its answer (see DemoRepeats). A new route
// that changes something goes here.
const QStringList kWrites = {
    // Sessions, codes and accounts.
    QStringLiteral("member/logout"),
    QStringLiteral("home/send_verify"),
    QStringLiteral("member/register"),
    QStringLiteral("member/update_password"),
    QStringLiteral("users/getRegPhoneVerifyCode"),
    QStringLiteral("users/getPwdPhoneVerifyCode"),
    QStringLiteral("users/regist"),
    QStringLiteral("users/rePwd"),
    QStringLiteral("member/edit_password"),
    // The member's profile and favourites.
    QStringLiteral("member/portrait"),
    QStringLiteral("member/profile"),
    QStringLiteral("home/bind_mobile_email"),
    QStringLiteral("home/collect_items"),
    QStringLiteral("member/del_collect"),
    // Orders and payments.
    QStringLiteral("order/sub_order"),
    QStringLiteral("order/cancel_order"),
    QStringLiteral("member/del_order"),
    QStringLiteral("wxpay"),
    QStringLiteral("/payprovider/messaging/pay"),
    QStringLiteral("/payprovider/bankcard/pay"),
    // Appraisals and feedback.
    QStringLiteral("member/add_comment_image"),
    QStringLiteral("member/add_comment"),
    QStringLiteral("feedback/add_feedback"),
};

} // namespace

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
    shop.markWrites(kWrites);
}

} // namespace shopserver
