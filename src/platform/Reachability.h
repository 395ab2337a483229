#pragma once
#include <QObject>
#include <functional>

// The program-wide network reachability monitor. There is no system probe
// behind it: the status is what the network layer (or a test) last set, and
// starts out unknown. One handler for the whole program; setting another
// replaces it.
class Reachability : public QObject {
    Q_OBJECT
public:
    enum class Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using Handler = std::function<void(Status status)>;

    static Reachability& sharedManager();

    Status status() const { return m_status; }
    // A change is reported to the handler, soon after, while monitoring.
    void setStatus(Status status);

    void setReachabilityStatusChangeBlock(Handler handler) { m_handler = std::move(handler); }
    // (Re)starts monitoring: the current status is reported once, soon after
    // (from the event loop, never inside this call), then every change.
    void startMonitoring();
    // Stops reporting; reports already on their way are dropped.
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

private:
    Reachability() = default;
    void report(Status status);

    Status m_status = Status::Unknown;
    Handler m_handler;
    bool m_monitoring = false;
    quint64 m_generation = 0;
};
