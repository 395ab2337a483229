/*
 * Records each start-up service call as a line in ServiceLog, and some of them in the trace. Only
 * MapServiceManager and KeyboardAvoidance keep any state; UsageStatistics keeps none and only
 * logs.
 */
#include "platform/services/LaunchServices.h"
#include "platform/Trace.h"
#include "platform/services/ServiceLog.h"

bool MapServiceManager::start(const QString& accessKey)
{
    // The key itself is not checked: any non-empty text counts as started, and the key is written
    // into the log line.
    m_started = !accessKey.isEmpty();
    ServiceLog::record(QStringLiteral("map.start %1").arg(accessKey));
    DTRACE(m_started ? QStringLiteral("map manager started") : QStringLiteral("map manager: no access key"));
    return m_started;
}

void UsageStatistics::startWithConfig(const QString& appKey, const QString& channel, int reportPolicy)
{
    // arg(appKey, channel) fills %1 and %2 first, leaving %3 for the policy number.
    ServiceLog::record(QStringLiteral("stats.startWithConfig %1 %2 %3").arg(appKey, channel).arg(reportPolicy));
    DTRACE(QStringLiteral("usage statistics started, channel %1").arg(channel));
}

void UsageStatistics::startWithAppId(const QString& appId)
{
    ServiceLog::record(QStringLiteral("stats2.startWithAppId %1").arg(appId));
    DTRACE(QStringLiteral("second usage statistics started"));
}

void UsageStatistics::profileSignIn(const QString& userId)
{
    ServiceLog::record(QStringLiteral("stats.profileSignIn %1").arg(userId));
}

void UsageStatistics::profileSignOff() { ServiceLog::record(QStringLiteral("stats.profileSignOff")); }

void UsageStatistics::event(const QString& eventId, const QString& label)
{
    // Logged under the second service's prefix, matching startWithAppId.
    ServiceLog::record(QStringLiteral("stats2.event %1 %2").arg(eventId, label));
}

KeyboardAvoidance& KeyboardAvoidance::instance()
{
    // Created on first use and shared by the whole process; it starts disabled, with the auto
    // toolbar on.
    static KeyboardAvoidance avoidance;
    return avoidance;
}

void KeyboardAvoidance::setEnabled(bool enabled)
{
    m_enabled = enabled;
    ServiceLog::record(QStringLiteral("keyboard.enable %1").arg(enabled));
}

void KeyboardAvoidance::setEnableAutoToolbar(bool enabled)
{
    m_autoToolbar = enabled;
    ServiceLog::record(QStringLiteral("keyboard.autoToolbar %1").arg(enabled));
}
