/*
 * Tries the program's folder first, then the compiled-in module folder when it is set and
 * different. The first library that loads and exports the entry wins. That QLibrary is never
 * deleted, so the library stays loaded.
 */
#include "platform/ModuleLoader.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#ifndef HEYUEFANG_MODULE_DIR
// With no module folder defined at build time, only the program's own folder is searched.
#define HEYUEFANG_MODULE_DIR ""
#endif

void* openModuleEntry(const QString& libraryName, const char* entry, const QString& what)
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    const QString installed = QString::fromUtf8(HEYUEFANG_MODULE_DIR);
    if (!installed.isEmpty() && !folders.contains(installed))
        folders << installed;
    for (const QString& folder : folders) {
        auto* library = new QLibrary(QDir(folder).filePath(libraryName));
        if (!library->load()) {
            delete library;
            continue;
        }
        // The library stays loaded for the rest of the run.
        if (QFunctionPointer found = library->resolve(entry))
            return reinterpret_cast<void*>(found);
        DTRACE(QStringLiteral("%1 module without entry: %2").arg(what, library->fileName()));
        delete library;
    }
    DTRACE(QStringLiteral("%1 module not found in %2").arg(what, folders.join(QStringLiteral(", "))));
    return nullptr;
}
