/*
 * Writes trace blocks to stderr and flushes each one. Whether tracing is on is read once from the
 * environment and cached, and setTraceEnabled() replaces that cached value at any time.
 */
#include "platform/Trace.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {
std::optional<bool> g_enabled;
}

bool traceEnabled()
{
    if (!g_enabled) {
        const QByteArray env = qgetenv("HEYUEFANG_TRACE");
        // Unset or any other value enables tracing. Only the exact, case-sensitive "0", "false" or
        // "off" disables it.
        g_enabled = !(env == "0" || env == "false" || env == "off");
    }
    return *g_enabled;
}

void setTraceEnabled(bool enabled) { g_enabled = enabled; }

void traceWrite(const char* file, int line, const char* function, const QString& message)
{
    if (!traceEnabled())
        return;
    // Only the base name of the source path is printed.
    const QByteArray name = QFileInfo(QString::fromUtf8(file)).fileName().toUtf8();
    std::fprintf(stderr, "<%s : %d> %s\n%s\n-------\n", name.constData(), line, function,
                 message.toUtf8().constData());
    std::fflush(stderr);
}
