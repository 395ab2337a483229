/*
 * Stores the notification types last registered in a single instance and records every register
 * and unregister call in the ServiceLog.
 */
#include "platform/services/RemoteNotifications.h"

#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"

RemoteNotifications& RemoteNotifications::instance()
{
    static RemoteNotifications notifications;
    return notifications;
}

void RemoteNotifications::registerForRemoteNotifications(Types types)
{
    m_enabled = types;
    // The log entry holds the flags as a number, for example 7 for Badge | Sound | Alert.
    ServiceLog::record(QStringLiteral("remote notifications: register %1").arg(int(types)));
    DTRACE(QStringLiteral("remote notifications: register"));
}

void RemoteNotifications::unregisterForRemoteNotifications()
{
    m_enabled = None;
    ServiceLog::record(QStringLiteral("remote notifications: unregister"));
    DTRACE(QStringLiteral("remote notifications: unregister"));
}
