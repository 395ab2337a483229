#include "platform/Reachability.h"

#include <QMetaObject>

Reachability& Reachability::sharedManager()
{
    // Lives for the whole run; never destroyed after the application object.
    static Reachability* manager = new Reachability;
    return *manager;
}

void Reachability::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_monitoring)
        report(status);
}

void Reachability::startMonitoring()
{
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
