#pragma once
#include <QString>

// Debug trace: "<file : line> function", the message, then "-------".
// HEYUEFANG_TRACE=0 silences it. Never pass tokens, passwords or keys.
void traceWrite(const char* file, int line, const char* function, const QString& message);
bool traceEnabled();
void setTraceEnabled(bool enabled);

#define DTRACE(message) ::traceWrite(__FILE__, __LINE__, __func__, (message))
