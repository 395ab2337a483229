/*
 * Registers one factory lambda per screen in the shared Screens makers, so subsystems can open
 * each other's screens without including one another. Each maker builds a new, unparented
 * controller with `new`, copies its arguments onto it and returns it; what happens to it
 * afterwards is up to whoever calls the maker.
 */
#include "app/Composition.h"

#include "account/EnterLoginViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "app/MainViewController.h"
#include "core/shell/Screens.h"
#include "personal/dod/MyDODViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/order/OrderPayViewController.h"

void composeApp()
{
    Screens::Makers& makers = Screens::makers();
    makers.shell = [] { return new MainViewController; };
    makers.storeDetail = [](const QString& storeId, const QString& storeName) {
        auto* detail = new StoreDetailViewController;
        detail->setStoreId(storeId);
        // An empty name leaves the detail screen's own name untouched.
        if (!storeName.isEmpty())
            detail->setStoreName(storeName);
        return detail;
    };
    makers.billEntry = [](const QVariantMap& storeRecord, bool fromQR) {
        auto* bill = new OrderPayViewController;
        bill->setIsComeFromQR(fromQR);
        bill->setOrderInfo(storeRecord);
        return bill;
    };
    makers.payment = [](const QString& storeId, const QVariantMap& pendingOrder) {
        auto* pay = new PayMoneyViewController;
        pay->setStoreId(storeId);
        pay->setOrderInfo(pendingOrder);
        return pay;
    };
    makers.myDOD = [] { return new MyDODViewController; };
    makers.login = [](const Screens::Login& request) {
        auto* login = new EnterLoginViewController;
        // Like the store name, an empty code is skipped rather than set.
        if (!request.recommendCode.isEmpty())
            login->setRecommendCode(request.recommendCode);
        // The order info is passed only when the login leads on to payment; otherwise it is never
        // set.
        if (request.goToPay) {
            login->setOrderInfo(request.orderInfo);
            login->setIsGoToPay(true);
        }
        return login;
    };
    makers.registration = [](const QString& recommendCode) {
        auto* regist = new EnterRegistViewController;
        // Unlike login, the code is set even when it is empty.
        regist->setRecommendCode(recommendCode);
        return regist;
    };
}
