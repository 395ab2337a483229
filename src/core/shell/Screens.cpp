/*
 * Hands each screen request to its maker in the shared Makers table; a maker that was never set is
 * traced by name and yields null.
 */
#include "core/shell/Screens.h"

#include "platform/Trace.h"

namespace Screens {

namespace {

// `name` is used only in the trace message; the arguments go to the maker unchanged.
template <typename Maker, typename... Args>
ViewController* make(const Maker& maker, const char* name, Args&&... args)
{
    if (!maker) {
        DTRACE(QStringLiteral("no maker for the %1 screen").arg(QLatin1String(name)));
        return nullptr;
    }
    return maker(std::forward<Args>(args)...);
}

} // namespace

Makers& makers()
{
    // A function-local static: one table, built on first use, so makers can be filled in before
    // any screen is requested.
    static Makers instance;
    return instance;
}

ViewController* shell() { return make(makers().shell, "shell"); }

ViewController* storeDetail(const QString& storeId, const QString& storeName)
{
    return make(makers().storeDetail, "store", storeId, storeName);
}

ViewController* billEntry(const QVariantMap& storeRecord, bool fromQR)
{
    return make(makers().billEntry, "bill", storeRecord, fromQR);
}

ViewController* payment(const QString& storeId, const QVariantMap& pendingOrder)
{
    return make(makers().payment, "payment", storeId, pendingOrder);
}

ViewController* myDOD() { return make(makers().myDOD, "DOD"); }

ViewController* login(const Login& request) { return make(makers().login, "login", request); }

ViewController* registration(const QString& recommendCode)
{
    return make(makers().registration, "registration", recommendCode);
}

} // namespace Screens
