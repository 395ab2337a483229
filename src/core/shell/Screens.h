#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>

class ViewController;

// The screens that one subsystem opens in another's, and the shell that the
// guide and the launch show. The app fills the makers in when it composes
// itself (app/Composition), so no subsystem includes another's headers.
// A maker not filled in makes nothing, and the caller then opens nothing.
namespace Screens {

// The login screen, with what it carries on the way to paying.
struct Login {
    QString recommendCode;
    QVariantMap orderInfo; // the store record, when the login leads to its bill
    bool goToPay = false;
};

struct Makers {
    std::function<ViewController*()> shell;
    std::function<ViewController*(const QString& storeId, const QString& storeName)> storeDetail;
    std::function<ViewController*(const QVariantMap& storeRecord, bool fromQR)> billEntry;
    std::function<ViewController*(const QString& storeId, const QVariantMap& pendingOrder)> payment;
    std::function<ViewController*()> myDOD;
    std::function<ViewController*(const Login& login)> login;
    std::function<ViewController*(const QString& recommendCode)> registration;
};

Makers& makers();

ViewController* shell();
ViewController* storeDetail(const QString& storeId, const QString& storeName = QString());
ViewController* billEntry(const QVariantMap& storeRecord, bool fromQR = false);
ViewController* payment(const QString& storeId, const QVariantMap& pendingOrder);
ViewController* myDOD();
ViewController* login(const Login& login = Login());
ViewController* registration(const QString& recommendCode = QString());

} // namespace Screens
