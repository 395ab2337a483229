#pragma once
#include <QNetworkInformation>
#include <QObject>
#include <functional>

// The program-wide network reachability monitor. Once attached to the
// system (the app does so at start-up), it follows Qt's network information
// backend; where no backend loads, the status stays unknown, which callers
// count as reachable, and the trace says so. Tests leave it detached and set
// the status themselves. One handler for the whole program; setting another
// replaces it.
class Reachability : public QObject {
    Q_OBJECT
public:
    enum class Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using Handler = std::function<void(Status status)>;

    static Reachability& sharedManager();

    // Loads the system's default backend and follows it; false when none
    // loads.
    bool attachToSystem();
    bool isAttached() const { return m_attached; }

    // The status for what the system backend reports.
    static Status statusFor(QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium);

    Status status() const { return m_status; }
    // A change is reported to the handler, soon after, while monitoring.
    void setStatus(Status status);

    void setReachabilityStatusChangeBlock(Handler handler) { m_handler = std::move(handler); }

signals:
    // Every change, monitored or not, to whoever listens beside the handler.
    void statusChanged(Reachability::Status status);

public:
    // (Re)starts monitoring: the current status is reported once, soon after
    // (from the event loop, never inside this call), then every change.
    void startMonitoring();
    // Stops reporting; reports already on their way are dropped.
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

private:
    Reachability() = default;
    void report(Status status);

    void followSystem();

    Status m_status = Status::Unknown;
    bool m_attached = false;
    Handler m_handler;
    bool m_monitoring = false;
    quint64 m_generation = 0;
};
