#include "platform/location/LocationService.h"

#include "platform/Scheduler.h"
#include "platform/Trace.h"

#include <QGeoPositionInfoSource>
#include <QList>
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

// What the run has learnt of the device's position.
struct Run {
    LocationService::SourceFactory factory;
    bool desktopFailed = false;
    std::optional<LocationService::Coordinate> lastFix;
    double lastFixAt = 0; // Scheduler time
    // Services started on the desktop source that have had no answer yet.
    QList<QPointer<LocationService>> waiting;
};

Run& run()
{
    static Run state;
    return state;
}

QGeoPositionInfoSource* makeDesktopSource(QObject* parent)
{
    if (run().factory)
        return run().factory(parent);
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

} // namespace

LocationService::LocationService(QObject* parent) : QObject(parent) {}

LocationService::~LocationService() = default;

void LocationService::setDesktopSourceFactory(SourceFactory factory)
{
    run().factory = std::move(factory);
}

void LocationService::forgetRun()
{
    run() = Run{};
}

QString LocationService::sourceName() const
{
    if (m_usingFixed)
        return m_usingFallback ? QStringLiteral("fallback") : QStringLiteral("fixed");
    return m_source ? m_source->sourceName() : QString();
}

void LocationService::startUserLocationService()
{
    if (m_running)
        return;
    m_running = true;
    m_hadUpdate = false;
    if (m_fixed) {
        useFixedSource(*m_fixed, false);
        DTRACE(QStringLiteral("location from %1").arg(sourceName()));
        return;
    }
    // A recent fix answers at once; the desktop source may still better it.
    Run& state = run();
    const bool recent = state.lastFix && Scheduler::instance().now() - state.lastFixAt < kFixReuse;
    if (recent) {
        const Coordinate fix = *state.lastFix;
        QTimer::singleShot(0, this, [this, fix] {
            if (m_running && !m_hadUpdate)
                report(fix);
        });
    }
    if (!state.desktopFailed && (!m_source || m_usingFixed)) {
        if (m_source)
            m_source->deleteLater();
        m_usingFixed = false;
        m_sourceAnswered = false;
        m_source = makeDesktopSource(this);
        if (m_source) {
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this] { sourceFailed(); });
        } else {
            state.desktopFailed = true;
        }
    }
    if (state.desktopFailed) {
        // Nothing fresher can come this run.
        if (!recent)
            useFixedSource(m_fallback, true);
        DTRACE(QStringLiteral("location from %1").arg(recent ? QStringLiteral("the last fix") : sourceName()));
        return;
    }
    state.waiting.append(this);
    m_source->startUpdates();
    DTRACE(QStringLiteral("location from %1").arg(sourceName()));
    // Some desktop sources neither answer nor fail (a position service that
    // is installed but not running); they get a while, then the fallback.
    m_timeout = Scheduler::instance().after(kSourceTimeout, this, [this] { sourceFailed(); });
}

void LocationService::stopUserLocationService()
{
    m_running = false;
    Scheduler::instance().cancel(m_timeout);
    run().waiting.removeAll(this);
    if (m_source)
        m_source->stopUpdates();
}

void LocationService::useFixedSource(Coordinate coordinate, bool fallback)
{
    if (m_source)
        m_source->deleteLater();
    m_source = new FixedPositionSource(QGeoCoordinate(coordinate.latitude, coordinate.longitude), this);
    m_usingFixed = true;
    m_usingFallback = fallback;
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
    if (m_running)
        m_source->startUpdates();
}

void LocationService::sourceFailed()
{
    // Only a desktop source that has not answered fails.
    if (!m_source || m_usingFixed || m_sourceAnswered)
        return;
    DTRACE(QStringLiteral("position source %1 failed (%2)").arg(m_source->sourceName()).arg(int(m_source->error())));
    Scheduler::instance().cancel(m_timeout);
    Run& state = run();
    state.desktopFailed = true;
    state.waiting.removeAll(this);
    // Every service still waiting on a desktop source gives way now.
    const QList<QPointer<LocationService>> others = state.waiting;
    state.waiting.clear();
    for (const QPointer<LocationService>& other : others) {
        if (other)
            other->sourceFailed();
    }
    // One that has reported a recent fix keeps it; the others take the fallback.
    if (m_hadUpdate) {
        m_source->stopUpdates();
        return;
    }
    useFixedSource(m_fallback, true);
}

void LocationService::positionUpdated(const QGeoPositionInfo& info)
{
    if (!m_running || !info.coordinate().isValid())
        return;
    const Coordinate fix{info.coordinate().latitude(), info.coordinate().longitude()};
    // A fallback is no fix of the device: it is not handed on.
    if (!m_usingFallback) {
        run().lastFix = fix;
        run().lastFixAt = Scheduler::instance().now();
    }
    if (!m_usingFixed) {
        m_sourceAnswered = true;
        Scheduler::instance().cancel(m_timeout);
        run().waiting.removeAll(this);
    }
    report(fix);
}

void LocationService::report(Coordinate coordinate)
{
    m_hadUpdate = true;
    // The callback may stop the service and drop itself.
    const auto callback = m_didUpdate;
    if (callback)
        callback(coordinate);
}
