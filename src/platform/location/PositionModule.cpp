#include "platform/location/PositionModule.h"

#include "platform/Trace.h"
#include "platform/location/PositionBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <atomic>
#include <mutex>

#ifndef HEYUEFANG_MODULE_DIR
#define HEYUEFANG_MODULE_DIR ""
#endif

namespace {

std::atomic<bool> hiddenForTests{false};

PositionBackend* load()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    if (!QString::fromUtf8(HEYUEFANG_MODULE_DIR).isEmpty())
        folders << QString::fromUtf8(HEYUEFANG_MODULE_DIR);
    for (const QString& folder : folders) {
        auto* library = new QLibrary(QDir(folder).filePath(QStringLiteral("libheyuefang_position")));
        if (!library->load()) {
            delete library;
            continue;
        }
        // The library stays loaded for the rest of the run.
        if (auto get = reinterpret_cast<GetPositionBackend>(library->resolve(kGetPositionBackend)))
            return get();
        DTRACE(QStringLiteral("position module without entry: %1").arg(library->fileName()));
        delete library;
    }
    DTRACE(QStringLiteral("position module not found in %1").arg(folders.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace

PositionBackend* positionBackend()
{
    if (hiddenForTests)
        return nullptr;
    static std::once_flag once;
    static PositionBackend* backend = nullptr;
    std::call_once(once, [] { backend = load(); });
    return backend;
}

void setPositionModuleHidden(bool hidden)
{
    hiddenForTests = hidden;
}
