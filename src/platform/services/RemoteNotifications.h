#pragma once
#include <QFlags>

// The phone's registration for notifications pushed by a server. The
// desktop has no push service: the stand-in keeps what it was asked,
// records each call in the ServiceLog ("remote notifications: register <types>",
// "remote notifications: unregister") and reports the types enabled since
// the last registration. UI thread only.
class RemoteNotifications {
public:
    enum Type { None = 0, Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2 };
    Q_DECLARE_FLAGS(Types, Type)

    static RemoteNotifications& instance();

    // Asks for the given types; they count as enabled from then on.
    void registerForRemoteNotifications(Types types = Types(Badge | Sound | Alert));
    // No types are enabled afterwards.
    void unregisterForRemoteNotifications();
    Types enabledRemoteNotificationTypes() const { return m_enabled; }

    // Tests: back to a fresh install (nothing enabled, nothing recorded here).
    void reset() { m_enabled = None; }

private:
    RemoteNotifications() = default;
    Types m_enabled = None;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RemoteNotifications::Types)
