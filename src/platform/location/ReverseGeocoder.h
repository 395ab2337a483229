#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Reverse geocoding of a coordinate to a city name, by the nearest known
// city centre. A coordinate farther than kMaxDistanceMeters from every
// centre is in no known city.
//
// Answers come later on the UI thread, while the geocoder lives.
class ReverseGeocoder : public QObject {
    Q_OBJECT
public:
    enum Error { NoError = 0, NotFound = 1 };
    struct Place {
        QString city;
        double latitude = 0;
        double longitude = 0;
    };
    static constexpr double kMaxDistanceMeters = 300000;

    explicit ReverseGeocoder(QObject* parent = nullptr);

    void setPlaces(const QList<Place>& places) { m_places = places; }

    // False (and no answer) when the request is refused: no places known,
    // or a coordinate that is not one.
    bool reverseGeocode(double latitude, double longitude,
                        std::function<void(Error error, const QString& city)> done);

    static std::optional<QString> nearestCity(const QList<Place>& places, double latitude, double longitude,
                                              double maxDistanceMeters = kMaxDistanceMeters);
    static double distanceMeters(double lat1, double lng1, double lat2, double lng2);

private:
    QList<Place> m_places;
};
