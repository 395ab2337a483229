#include "platform/location/LocationService.h"

#include "platform/Scheduler.h"
#include "platform/Trace.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {

// Reports one fixed position each time it is started.
class FixedPositionSource : public QGeoPositionInfoSource {
public:
    FixedPositionSource(const QGeoCoordinate& coordinate, QObject* parent)
        : QGeoPositionInfoSource(parent), m_coordinate(coordinate)
    {
    }

    void setUpdateInterval(int msec) override { QGeoPositionInfoSource::setUpdateInterval(msec); }
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return m_last; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }

    void startUpdates() override
    {
        // Like a device, the answer comes after the call, not inside it.
        QTimer::singleShot(0, this, [this] { requestUpdate(0); });
    }
    void stopUpdates() override {}
    void requestUpdate(int = 0) override
    {
        m_last = QGeoPositionInfo(m_coordinate, QDateTime::currentDateTimeUtc());
        emit positionUpdated(m_last);
    }

private:
    QGeoCoordinate m_coordinate;
    QGeoPositionInfo m_last;
};

} // namespace

LocationService::LocationService(QObject* parent) : QObject(parent) {}

LocationService::~LocationService() = default;

QString LocationService::sourceName() const
{
    if (m_usingFixed)
        return QStringLiteral("fixed");
    return m_source ? m_source->sourceName() : QString();
}

void LocationService::startUserLocationService()
{
    if (m_running)
        return;
    m_running = true;
    m_hadUpdate = false;
    if (m_fixed) {
        useFixedSource(*m_fixed);
    } else if (!m_source) {
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
        if (!m_source) {
            useFixedSource(m_fallback);
        } else {
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this] { sourceFailed(); });
        }
    }
    if (m_source)
        m_source->startUpdates();
    DTRACE(QStringLiteral("location from %1").arg(sourceName()));
    // Some desktop sources neither answer nor fail (a position service that
    // is installed but not running); they get a while, then the fallback.
    if (!m_usingFixed)
        Scheduler::instance().after(kSourceTimeout, this, [this] { sourceFailed(); });
}

void LocationService::stopUserLocationService()
{
    m_running = false;
    if (m_source)
        m_source->stopUpdates();
}

void LocationService::useFixedSource(Coordinate coordinate)
{
    if (m_source)
        m_source->deleteLater();
    m_source = new FixedPositionSource(QGeoCoordinate(coordinate.latitude, coordinate.longitude), this);
    m_usingFixed = true;
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
}

void LocationService::sourceFailed()
{
    // A desktop source that cannot say where it is gives way to the fallback.
    if (m_hadUpdate || !m_source || m_usingFixed)
        return;
    DTRACE(QStringLiteral("position source %1 failed (%2)").arg(m_source->sourceName()).arg(int(m_source->error())));
    useFixedSource(m_fallback);
    if (m_running)
        m_source->startUpdates();
}

void LocationService::positionUpdated(const QGeoPositionInfo& info)
{
    if (!m_running || !info.coordinate().isValid())
        return;
    m_hadUpdate = true;
    // The callback may stop the service and drop itself.
    const auto callback = m_didUpdate;
    if (callback)
        callback({info.coordinate().latitude(), info.coordinate().longitude()});
}
