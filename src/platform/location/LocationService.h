#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// The device position for a screen that asks once: started, it reports
// position updates until stopped.
//
// The position comes from the desktop's position source
// (QGeoPositionInfoSource::createDefaultSource) when there is one that
// works; otherwise, and always when a fixed position was set, from a source
// of our own that reports that fixed position through the same
// QGeoPositionInfoSource interface; so does a desktop source that has
// neither answered nor failed kSourceTimeout seconds after the start.
// Updates arrive on the UI thread.
class LocationService : public QObject {
    Q_OBJECT
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };

    // Seconds a desktop source has to answer before the fallback answers.
    static constexpr double kSourceTimeout = 5;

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
    // The source in use: the desktop plugin's name, or "fixed".
    QString sourceName() const;

private:
    void useFixedSource(Coordinate coordinate);
    void positionUpdated(const QGeoPositionInfo& info);
    void sourceFailed();

    std::optional<Coordinate> m_fixed;
    Coordinate m_fallback;
    QPointer<QGeoPositionInfoSource> m_source;
    bool m_running = false;
    bool m_hadUpdate = false;
    bool m_usingFixed = false;
    std::function<void(Coordinate)> m_didUpdate;
};
