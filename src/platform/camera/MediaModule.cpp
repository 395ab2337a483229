#include "platform/camera/MediaModule.h"

#include "platform/Trace.h"
#include "platform/camera/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <mutex>

#ifndef HEYUEFANG_MODULE_DIR
#define HEYUEFANG_MODULE_DIR ""
#endif

namespace {

MediaBackend* load()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    if (!QString::fromUtf8(HEYUEFANG_MODULE_DIR).isEmpty())
        folders << QString::fromUtf8(HEYUEFANG_MODULE_DIR);
    for (const QString& folder : folders) {
        auto* library = new QLibrary(QDir(folder).filePath(QStringLiteral("libheyuefang_media")));
        if (!library->load()) {
            delete library;
            continue;
        }
        // The library stays loaded for the rest of the run.
        if (auto get = reinterpret_cast<GetMediaBackend>(library->resolve(kGetMediaBackend)))
            return get();
        DTRACE(QStringLiteral("media module without entry: %1").arg(library->fileName()));
        delete library;
    }
    DTRACE(QStringLiteral("media module not found in %1").arg(folders.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace

MediaBackend* mediaBackend()
{
    static std::once_flag once;
    static MediaBackend* backend = nullptr;
    std::call_once(once, [] { backend = load(); });
    return backend;
}
