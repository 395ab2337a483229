#pragma once
#include <QStringList>

// What the service stand-ins were asked to do, in order, for tests to read.
// Values given to the services stay here in memory; the trace names only
// the call, since some of them are keys.
class ServiceLog {
public:
    static void record(const QString& entry);
    static QStringList entries();
    static void clear();
};
