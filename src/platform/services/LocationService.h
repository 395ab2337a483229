#pragma once
#include <QObject>
#include <functional>
#include <optional>

// One-shot fixes of the device's position, in the map service's datum.
// This desktop has no positioning hardware to rely on, so a fix answers the
// position of the settings kLatitudeSetting and kLongitudeSetting (decimal
// degrees as text); a missing or unreadable one is a failed fix, as when
// the user has switched location off. Tests install their own provider.
//
// The answer comes after start() has returned, on the UI thread, once per
// start(); stop() drops an answer still to come. It never comes after the
// service is destroyed.
class LocationService : public QObject {
    Q_OBJECT
public:
    struct Fix {
        double latitude = 0;
        double longitude = 0;
    };
    // Answers a fix, or nothing for a failure.
    using Provider = std::function<std::optional<Fix>()>;

    static constexpr const char* kLatitudeSetting = "locationLatitude";
    static constexpr const char* kLongitudeSetting = "locationLongitude";

    explicit LocationService(QObject* parent = nullptr);

    void setDidUpdate(std::function<void(const Fix& fix)> callback) { m_didUpdate = std::move(callback); }
    void setDidFail(std::function<void()> callback) { m_didFail = std::move(callback); }

    void startUserLocationService();
    void stopUserLocationService();
    bool isRunning() const { return m_running; }

    // Replaces where fixes come from; an empty provider restores the settings.
    static void setProvider(Provider provider);
    // The fix the settings give now.
    static std::optional<Fix> settingsFix();

    // Where the user switches location on: here, the settings file. False
    // when nothing could open it.
    static bool openSettings();

private:
    std::function<void(const Fix&)> m_didUpdate;
    std::function<void()> m_didFail;
    bool m_running = false;
    quint64 m_serial = 0;
};
