/*
 * Loads the media module at most once per process, even when several threads call at the same
 * time. The result is cached even when it is null, so a missing module is not searched for again.
 */
#include "platform/camera/MediaModule.h"

#include "platform/ModuleLoader.h"
#include "platform/camera/MediaBackend.h"

#include <QString>
#include <mutex>

namespace {

MediaBackend* load()
{
    auto get = reinterpret_cast<GetMediaBackend>(
        openModuleEntry(QStringLiteral("libheyuefang_media"), kGetMediaBackend, QStringLiteral("media")));
    // Null when no library with that entry point is found.
    return get ? get() : nullptr;
}

} // namespace

MediaBackend* mediaBackend()
{
    static std::once_flag once;
    static MediaBackend* backend = nullptr;
    std::call_once(once, [] { backend = load(); });
    return backend;
}
