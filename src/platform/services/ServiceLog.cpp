/*
 * Keeps an in-memory, process-wide list of entries that record() appends in call order and that
 * clear() empties.
 */
#include "platform/services/ServiceLog.h"

namespace {
QStringList& log()
{
    static QStringList entries;
    return entries;
}
}

void ServiceLog::record(const QString& entry) { log().append(entry); }
QStringList ServiceLog::entries() { return log(); }
void ServiceLog::clear() { log().clear(); }
