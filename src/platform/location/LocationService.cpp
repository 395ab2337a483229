#include "platform/location/LocationService.h"

#include "platform/Scheduler.h"
#include "platform/Trace.h"
#include "platform/location/PositionBackend.h"
#include "platform/location/PositionModule.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

// Reports one fixed position each time it is started.
class FixedSource final : public PositionSource {
public:
    FixedSource(LocationService::Coordinate coordinate, PositionHooks hooks)
        : m_coordinate(coordinate), m_hooks(std::move(hooks))
    {
    }

    void startUpdates() override
    {
        // Like a device, the answer comes after the call, not inside it.
        QTimer::singleShot(0, &m_pending, [this] {
            // The hook may drop this source.
            const auto updated = m_hooks.updated;
            if (updated)
                updated(m_coordinate.latitude, m_coordinate.longitude);
        });
    }
    void stopUpdates() override {}
    QString name() const override { return {}; }
    int error() const override { return 0; }

private:
    LocationService::Coordinate m_coordinate;
    PositionHooks m_hooks;
    QObject m_pending; // an answer not yet given goes with the source
};

// What QGeoCoordinate::isValid accepts (an unknown position is NaN).
bool isValidCoordinate(double latitude, double longitude)
{
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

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

// Null when there is none: no position module, or the desktop offers no source.
std::unique_ptr<PositionSource> makeDesktopSource(QObject* parent, PositionHooks hooks)
{
    PositionBackend* backend = positionBackend();
    if (!backend)
        return nullptr;
    if (run().factory)
        return std::unique_ptr<PositionSource>(backend->adoptSource(run().factory(parent), std::move(hooks)));
    return std::unique_ptr<PositionSource>(backend->openDefaultSource(parent, std::move(hooks)));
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
    return m_source ? m_source->name() : QString();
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
        m_source.reset();
        m_usingFixed = false;
        m_sourceAnswered = false;
        m_source = makeDesktopSource(this, {[this](double latitude, double longitude) { positionUpdated(latitude, longitude); },
                                            [this] { sourceFailed(); }});
        if (!m_source)
            state.desktopFailed = true;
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
    m_source = std::make_unique<FixedSource>(
        coordinate, PositionHooks{[this](double latitude, double longitude) { positionUpdated(latitude, longitude); }, {}});
    m_usingFixed = true;
    m_usingFallback = fallback;
    if (m_running)
        m_source->startUpdates();
}

void LocationService::sourceFailed()
{
    // Only a desktop source that has not answered fails.
    if (!m_source || m_usingFixed || m_sourceAnswered)
        return;
    DTRACE(QStringLiteral("position source %1 failed (%2)").arg(m_source->name()).arg(m_source->error()));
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

void LocationService::positionUpdated(double latitude, double longitude)
{
    if (!m_running || !isValidCoordinate(latitude, longitude))
        return;
    const Coordinate fix{latitude, longitude};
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
