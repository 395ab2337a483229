/*
 * Loads the position module's entry point at most once per run and caches the backend it returns,
 * null included, so a failed load is not retried.
 */
#include "platform/location/PositionModule.h"

#include "platform/ModuleLoader.h"
#include "platform/location/PositionBackend.h"

#include <QString>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> hiddenForTests{false};

PositionBackend* load()
{
    auto get = reinterpret_cast<GetPositionBackend>(
        openModuleEntry(QStringLiteral("libheyuefang_position"), kGetPositionBackend, QStringLiteral("position")));
    return get ? get() : nullptr;
}

} // namespace

PositionBackend* positionBackend()
{
    // Checked before the one-time load, so hiding works even after the module has loaded.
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
