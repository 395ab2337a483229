/*
 * Builds a directions address for a place and hands it to UrlOpener. A non-empty trimmed template
 * from the settings wins, with its placeholders filled in; otherwise the result is a "geo:"
 * address labelled with the place's name.
 */
#include "platform/services/MapsApplication.h"

#include "platform/Config.h"
#include "platform/Trace.h"
#include "platform/services/UrlOpener.h"

namespace MapsApplication {

namespace {

QString degrees(double value)
{
    // Fixed six decimals avoid exponent forms, so 31.2 becomes "31.200000".
    return QString::number(value, 'f', 6);
}

QString escaped(const QString& text)
{
    // Percent-encodes all but unreserved characters, so spaces, commas or parentheses in a name
    // cannot break the label or the template's query.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QUrl directionsUrl(const Place& destination, DirectionsMode mode)
{
    const QString lat = degrees(destination.latitude);
    const QString lng = degrees(destination.longitude);
    QString address = Config::instance().settingString(QString::fromLatin1(kDirectionsUrlSetting)).trimmed();
    if (address.isEmpty()) {
        // RFC 5870, with the query most maps applications read for a label.
        return QUrl(QStringLiteral("geo:%1,%2?q=%1,%2(%3)").arg(lat, lng, escaped(destination.name)));
    }
    // Placeholders are replaced as plain text; latitude and longitude go in unescaped, and unknown
    // placeholders stay as written.
    address.replace(QLatin1String("{lat}"), lat);
    address.replace(QLatin1String("{lng}"), lng);
    address.replace(QLatin1String("{name}"), escaped(destination.name));
    address.replace(QLatin1String("{tel}"), escaped(destination.phoneNumber));
    address.replace(QLatin1String("{mode}"), mode == DirectionsMode::Transit ? QStringLiteral("transit")
                                                                              : QStringLiteral("driving"));
    return QUrl(address);
}

bool openDirections(const Place& destination, DirectionsMode mode)
{
    const QUrl url = directionsUrl(destination, mode);
    DTRACE(QStringLiteral("directions: %1").arg(url.toString()));
    return UrlOpener::open(url);
}

} // namespace MapsApplication
