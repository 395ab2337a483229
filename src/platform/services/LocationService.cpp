/*
 * Answers each start with one queued callback whose fix is computed at start time, from the
 * installed provider or else from the settings. m_serial ties each queued answer to its start, so
 * stop or a later start drops any earlier answer still waiting. The answer is queued on this
 * object, so it does not run once the object is gone.
 */
#include "platform/services/LocationService.h"

#include "platform/Config.h"
#include "platform/Trace.h"
#include "platform/services/UrlOpener.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>
#include <cmath>

namespace {

LocationService::Provider& provider()
{
    static LocationService::Provider instance;
    return instance;
}

std::optional<double> degrees(const QString& text, double limit)
{
    bool ok = false;
    // Parses trimmed decimal text and rejects non-numbers, infinities and NaN, and any magnitude
    // beyond the limit; latitude " 91" fails, longitude "-180" passes.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

} // namespace

LocationService::LocationService(QObject* parent) : QObject(parent) {}

void LocationService::setProvider(Provider replacement)
{
    provider() = std::move(replacement);
}

std::optional<LocationService::Fix> LocationService::settingsFix()
{
    const Config& config = Config::instance();
    const auto latitude = degrees(config.settingString(QString::fromLatin1(kLatitudeSetting)), 90);
    const auto longitude = degrees(config.settingString(QString::fromLatin1(kLongitudeSetting)), 180);
    if (!latitude || !longitude)
        return std::nullopt;
    return Fix{*latitude, *longitude};
}

void LocationService::startUserLocationService()
{
    m_running = true;
    const quint64 serial = ++m_serial;
    // The fix is read now, so changing the settings before delivery does not alter this answer.
    const std::optional<Fix> fix = provider() ? provider()() : settingsFix();
    // Answered from the event loop, as a real fix would be.
    QMetaObject::invokeMethod(
        this,
        [this, serial, fix] {
            // Example: start (serial 1) and then start again (serial 2); the first lambda sees 1
            // != 2 and drops, so only the latest start answers.
            if (!m_running || serial != m_serial)
                return;
            if (fix) {
                if (m_didUpdate)
                    m_didUpdate(*fix);
            } else {
                DTRACE(QStringLiteral("location: no position"));
                if (m_didFail)
                    m_didFail();
            }
        },
        Qt::QueuedConnection);
}

void LocationService::stopUserLocationService()
{
    m_running = false;
    // Bumping the serial matters when start follows at once: m_running is true again, but the old
    // answer's serial no longer matches.
    ++m_serial;
}

bool LocationService::openSettings()
{
    const QString file = Config::instance().home() + QStringLiteral("/settings.json");
    // A missing settings file answers false without asking anything to open it.
    if (!QFileInfo::exists(file))
        return false;
    return UrlOpener::open(QUrl::fromLocalFile(file));
}
