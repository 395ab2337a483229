/*
 * A scripted QGeoPositionInfoSource for tests, where Kind fixes what each start does: nothing, an
 * UnknownSourceError posted on the next event-loop turn, or one positionUpdated carrying the held
 * coordinate scheduled through Scheduler. stopUpdates does nothing, so an answer already scheduled
 * still arrives, and lastKnownPosition is always empty.
 */
#pragma once
#include <QGeoPositionInfoSource>
#include <QTimer>

#include "platform/Scheduler.h"

namespace testsupport {

// A desktop position source for LocationService::setDesktopSourceFactory:
// one that answers nothing, fails at once, or reports `coordinate` `delay`
// seconds (virtual clock) after each start.
class FakePositionSource : public QGeoPositionInfoSource {
public:
    enum class Kind { Silent, Fails, Answers };

    FakePositionSource(Kind kind, QObject* parent, double delay = 0, QGeoCoordinate coordinate = {})
        : QGeoPositionInfoSource(parent), m_kind(kind), m_delay(delay), m_coordinate(coordinate)
    {
    }

    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_kind == Kind::Fails ? UnknownSourceError : NoError; }
    void stopUpdates() override {}
    // The timeout is ignored, and each call schedules one more answer, just as startUpdates does.
    void requestUpdate(int = 0) override { startUpdates(); }
    void startUpdates() override
    {
        if (m_kind == Kind::Fails)
            QTimer::singleShot(0, this, [this] { emit errorOccurred(UnknownSourceError); });
        if (m_kind == Kind::Answers)
            Scheduler::instance().after(m_delay, this, [this] {
                emit positionUpdated(QGeoPositionInfo(m_coordinate, QDateTime::currentDateTimeUtc()));
            });
    }

private:
    Kind m_kind;
    double m_delay;
    QGeoCoordinate m_coordinate;
};

} // namespace testsupport
