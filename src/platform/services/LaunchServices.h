#pragma once
#include <QString>

// Stand-ins for the services started at launch: the map service manager,
// the two usage-statistics services and keyboard avoidance. They only
// remember and trace what they were given.
class MapServiceManager {
public:
    bool start(const QString& accessKey);
    bool isStarted() const { return m_started; }

private:
    bool m_started = false;
};

class UsageStatistics {
public:
    // The first service: configured with an app key, a channel and a
    // reporting policy, then started.
    static void startWithConfig(const QString& appKey, const QString& channel, int reportPolicy);
    // The second service: started with its app id.
    static void startWithAppId(const QString& appId);
    static void profileSignIn(const QString& userId);
    static void profileSignOff();
    // The second service's custom event with a label.
    static void event(const QString& eventId, const QString& label);
};

class KeyboardAvoidance {
public:
    static KeyboardAvoidance& instance();
    void setEnabled(bool enabled);
    void setEnableAutoToolbar(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool autoToolbar() const { return m_autoToolbar; }

private:
    bool m_enabled = false;
    bool m_autoToolbar = true;
};
