#include "platform/services/UrlOpener.h"

#include "platform/Trace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

UrlOpener::Handler& handler()
{
    static UrlOpener::Handler instance;
    return instance;
}

// The desktop's opener starts even for a scheme nothing handles, and then
// fails where nobody sees it; ask the desktop's registry first.
bool hasSchemeHandler(const QString& scheme)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return false;
    }
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool UrlOpener::canOpen(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    return !scheme.isEmpty() && hasSchemeHandler(scheme);
}

bool UrlOpener::open(const QUrl& url)
{
    if (!url.isValid()) {
        DTRACE(QStringLiteral("open url: not a valid address"));
        return false;
    }
    if (const Handler& own = handler())
        return own(url);
    if (!canOpen(url)) {
        DTRACE(QStringLiteral("open url: nothing opens %1 addresses").arg(url.scheme()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}
