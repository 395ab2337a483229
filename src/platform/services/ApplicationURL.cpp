/*
 * Keeps one process-wide URL handler in a function-local static and forwards each opened URL to
 * it; while none is installed, it traces and answers false.
 */
#include "platform/services/ApplicationURL.h"
#include "platform/Trace.h"

namespace ApplicationURL {
namespace {
Handler& handler()
{
    static Handler installed;
    return installed;
}
}

void setOpenHandler(Handler h) { handler() = std::move(h); }

bool open(const QUrl& url)
{
    if (!handler()) {
        DTRACE(QStringLiteral("no handler for an opened application URL"));
        return false;
    }
    return handler()(url);
}
}
