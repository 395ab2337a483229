#pragma once
#include <QString>

// Opens one of the app's modules (work no screen of the start needs, kept
// out of the program) from the program's folder or the installed module
// folder, and returns its entry point; null when no such module with that
// entry is found. A module found stays loaded for the run. `what` names the
// module in the trace.
void* openModuleEntry(const QString& libraryName, const char* entry, const QString& what);
