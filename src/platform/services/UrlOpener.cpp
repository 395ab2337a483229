/*
 * Passes addresses either to an installed handler or to the desktop. For the desktop it first
 * checks, through xdg-mime, that the scheme has a registered default application, and only then
 * calls QDesktopServices. http, https and file are taken as always handled.
 */
#include "platform/services/UrlOpener.h"

#include "platform/Trace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {
UrlOpener::Handler& handler()
{
    // One handler for the whole process; an empty one means the desktop path is used.
    static UrlOpener::Handler instance;
    return instance;
}
} // namespace

bool UrlOpener::hasDesktopHandler(const QString& scheme)
{
    // Schemes are compared in lower case, so "TEL" is looked up as "tel".
    const QString scheme_ = scheme.toLower();
    if (scheme_ == QLatin1String("http") || scheme_ == QLatin1String("https") || scheme_ == QLatin1String("file"))
        return true;
    // Without the desktop's own tools nothing can take the address at all.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme_});
    // A query that takes more than two seconds is killed and counted as having no handler.
    if (!query.waitForFinished(2000)) {
        query.kill();
        return false;
    }
    // xdg-mime prints the name of the default application, or nothing when there is none.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool UrlOpener::open(const QUrl& url)
{
    if (!url.isValid()) {
        DTRACE(QStringLiteral("open url: not a valid address"));
        return false;
    }
    // An installed handler takes every valid address and skips the desktop check altogether.
    if (const Handler& own = handler())
        return own(url);
    // xdg-open starts for any scheme and fails later where nothing handles
    // it, so ask first.
    if (!hasDesktopHandler(url.scheme())) {
        DTRACE(QStringLiteral("open url: nothing on this desktop handles \"%1:\"").arg(url.scheme()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}
