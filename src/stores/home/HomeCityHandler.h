#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "stores/city/ZQCityPickerDelegate.h"

class HomePageViewController;
class LocationService;
class ReverseGeocoder;

// The home page's city logic: the city picker and its answers, the
// device's city found once per run with the offer to switch to it, and the
// chain that carries a new city into the home lists, the application state
// and the saved defaults (posting "changeCity" for a picked city).
//
// Only the latest change of city applies: replies of a chain that a newer
// pick or switch has overtaken are dropped. A city whose id cannot be had
// gives way to the city shown before it; a city whose lists cannot be had
// shows an empty list (a pull-down tries again).
class HomeCityHandler : public QObject, public ZQCityPickerDelegate {
    Q_OBJECT
public:
    // Alert tag of the offer to switch to the located city.
    static constexpr int kLocationAlertTag = 2;
    // The user-set device position (settings), else the start city's centre.
    static inline const double kDefaultLatitude = 22.532482;
    static inline const double kDefaultLongitude = 114.027127;

    explicit HomeCityHandler(HomePageViewController* home);
    ~HomeCityHandler() override;

    // The bar's city area.
    void openCityPicker();
    // The city list's id of the located city; empty when none is known.
    QString transformCityId() const;

    void initLocationService();
    LocationService* locService() const { return m_locService; }
    ReverseGeocoder* searcher() const { return m_searcher; }

    void cityPickerControllerDidSelectCity(ZQCityPickerController* picker, const ZQCity& city) override;
    void cityPickerControllerDidSelectArea(ZQCityPickerController* picker, const QVariantMap& area) override;
    void cityPickerControllerDidCancel(ZQCityPickerController* picker) override;

    // The hot cities the picker shows first; `completion` once they came.
    void requestHotCities(std::function<void()> completion);
    QStringList hotCities() const { return m_hotCities; }

    // Switches to the located city ("确认" on the offer).
    void reloadDataAfterChangeLocation();
    // The home page is shown again: an offer that came while another screen
    // covered it is made now.
    void homeDidAppear();

private:
    struct Shown {
        QString city;
        QString cityID;
        QString area;
        QString areaId;
    };

    void didUpdateLocation(double latitude, double longitude);
    void onGetReverseGeoCodeResult(int error, const QString& city);
    void showLocationAlert();
    // get_area_id for the home page's current city; `done` with the id, or
    // `failed` on a refusal or transport failure.
    void requestCityIDWithComplition(quint64 chain, std::function<void(const QString& id)> done,
                                     std::function<void()> failed);
    // Starts a change of city: later replies of older chains are dropped.
    quint64 beginChange();
    // The id arrived: the lists of the city, then `loaded`.
    void reloadLists(quint64 chain, std::function<void()> loaded);
    void restore(quint64 chain, const Shown& shown);
    void saveCity();
    Shown shown() const;

    HomePageViewController* m_home;
    LocationService* m_locService = nullptr;
    ReverseGeocoder* m_searcher = nullptr;
    bool m_located = false; // once per run
    bool m_offerWaiting = false; // located while the home page was covered
    quint64 m_chain = 0;
    quint64 m_changeList = 0; // the home list a change of city started
    QStringList m_hotCities;
};
