#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QGeoPositionInfoSource;
class PositionSource;

// The device position for a screen that asks once: started, it reports
// position updates until stopped.
//
// The position comes from the desktop's position source
// (QGeoPositionInfoSource::createDefaultSource, in the position module,
// loaded with the first start that needs it) when there is one that works;
// otherwise, and always when a fixed position was set, from a source of our
// own that reports that fixed position the same way; so does a desktop
// source that has neither answered nor failed kSourceTimeout seconds after
// the start. Without the position module there is no desktop source.
// Updates arrive on the UI thread, never inside the start call.
//
// What one service learns serves the others for the rest of the run: a
// desktop source that has failed (or timed out) is not asked again, so the
// fallback answers at once, and services still waiting on it get the
// fallback at once too; a fix younger than kFixReuse seconds is reported at
// once on start, while the desktop source is asked for a fresh one.
class LocationService : public QObject {
    Q_OBJECT
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };

    // Seconds a desktop source has to answer before the fallback answers.
    static constexpr double kSourceTimeout = 5;
    // Seconds a fix is good for reporting at once on a later start.
    static constexpr double kFixReuse = 60;

    explicit LocationService(QObject* parent = nullptr);
    ~LocationService() override;

    // Where the device is when nothing better knows: used when the desktop
    // offers no working source.
    void setFallbackCoordinate(Coordinate coordinate) { m_fallback = coordinate; }
    // Where the device is, whatever the desktop says (a position the user set).
    void setFixedCoordinate(std::optional<Coordinate> coordinate) { m_fixed = coordinate; }

    void setDidUpdateLocation(std::function<void(Coordinate)> callback) { m_didUpdate = std::move(callback); }

    void startUserLocationService();
    void stopUserLocationService();
    bool isRunning() const { return m_running; }
    // The source in use: the desktop plugin's name, "fixed" or "fallback".
    QString sourceName() const;
    // The updates are the fallback's: no fix, and no position the user set.
    bool isFallback() const { return m_usingFixed && m_usingFallback; }

    // Makes the desktop source in place of createDefaultSource (null: no
    // source); an empty function restores the default.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    static void setDesktopSourceFactory(SourceFactory factory);
    // Forgets what the run has learnt (failed source, last fix) and restores
    // the default factory: each test starts as a fresh run.
    static void forgetRun();

private:
    // Reports `coordinate` (the fallback, or the position the user set).
    void useFixedSource(Coordinate coordinate, bool fallback);
    void positionUpdated(double latitude, double longitude);
    void sourceFailed();
    void report(Coordinate coordinate);

    std::optional<Coordinate> m_fixed;
    Coordinate m_fallback;
    std::unique_ptr<PositionSource> m_source;
    bool m_running = false;
    bool m_hadUpdate = false;
    bool m_usingFixed = false;
    bool m_usingFallback = false;
    bool m_sourceAnswered = false; // the desktop source has reported a position
    quint64 m_timeout = 0;
    std::function<void(Coordinate)> m_didUpdate;
};
