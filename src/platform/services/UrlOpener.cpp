#include "platform/services/UrlOpener.h"

#include "platform/Trace.h"

#include <QDesktopServices>

namespace {
UrlOpener::Handler& handler()
{
    static UrlOpener::Handler instance;
    return instance;
}
} // namespace

bool UrlOpener::open(const QUrl& url)
{
    if (!url.isValid()) {
        DTRACE(QStringLiteral("open url: not a valid address"));
        return false;
    }
    if (const Handler& own = handler())
        return own(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}
