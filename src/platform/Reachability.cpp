/*
 * A never-destroyed singleton turns Qt's network information into a four-value status.
 * attachToSystem() subscribes to the backend's change signals and reads the state once.
 * setStatus() ignores repeats, always emits statusChanged, and queues a handler report only while
 * monitoring. Each queued report carries the generation at the time it was queued.
 * stopMonitoring() and startMonitoring() bump that generation, so reports still on their way are
 * dropped.
 */
#include "platform/Reachability.h"

#include "platform/Trace.h"

#include <QMetaObject>

Reachability& Reachability::sharedManager()
{
    // Lives for the whole run; never destroyed after the application object.
    static Reachability* manager = new Reachability;
    return *manager;
}

bool Reachability::attachToSystem()
{
    if (m_attached)
        return true;
    // On failure m_attached stays false, so a later call tries the backend again.
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        DTRACE(QStringLiteral("reachability: no network information backend; counting the network as reachable"));
        return false;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    m_attached = true;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { followSystem(); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { followSystem(); });
    DTRACE(QStringLiteral("reachability: following the %1 backend").arg(info->backendName()));
    // The signals fire only on changes, so the current state is read once here.
    followSystem();
    return true;
}

Reachability::Status Reachability::statusFor(QNetworkInformation::Reachability reachability,
                                             QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    switch (reachability) {
    case R::Disconnected:
        return Status::NotReachable;
    case R::Unknown:
        return Status::Unknown;
    case R::Local:
    case R::Site:
    case R::Online:
        // Local and Site count as reachable as well. The medium only picks the kind: Online over
        // Cellular gives ReachableViaWWAN, and Online over any other medium gives
        // ReachableViaWiFi.
        break;
    }
    return medium == QNetworkInformation::TransportMedium::Cellular ? Status::ReachableViaWWAN
                                                                     : Status::ReachableViaWiFi;
}

void Reachability::followSystem()
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (info)
        setStatus(statusFor(info->reachability(), info->transportMedium()));
}

void Reachability::setStatus(Status status)
{
    // An unchanged status neither emits nor reports.
    if (status == m_status)
        return;
    m_status = status;
    if (m_monitoring)
        report(status);
    emit statusChanged(status);
}

void Reachability::startMonitoring()
{
    // Bumping the generation first drops any report queued by an earlier start, so the current
    // status is reported exactly once.
    stopMonitoring();
    m_monitoring = true;
    report(m_status);
}

void Reachability::stopMonitoring()
{
    m_monitoring = false;
    ++m_generation;
}

void Reachability::report(Status status)
{
    // Captured by value so that the queued call can tell whether monitoring was stopped or
    // restarted in the meantime.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, status, generation] {
            if (generation != m_generation || !m_monitoring)
                return;
            // A copy: the handler may replace itself.
            const Handler handler = m_handler;
            if (handler)
                handler(status);
        },
        Qt::QueuedConnection);
}
