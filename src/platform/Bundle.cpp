/*
 * Returns the version text the build defines as a macro; compiling fails when that macro is
 * missing.
 */
#include "platform/Bundle.h"

#ifndef HEYUEFANG_SHORT_VERSION
#error "the build passes the project version as HEYUEFANG_SHORT_VERSION"
#endif

QString Bundle::shortVersionString() { return QStringLiteral(HEYUEFANG_SHORT_VERSION); }
