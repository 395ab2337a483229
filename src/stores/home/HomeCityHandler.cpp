/*
 * Keeps the home page's city in step with the user's choice and the device's position, writing
 * straight into the home controller's fields and the application's shared city. A change, picked
 * or located, runs beginChange, then asks the server for the city's id, then reloads the lists
 * through reloadLists; listsArrived later saves the city and may post "changeCity", while a
 * missing id sends restore to put the earlier city back. Each change carries a number from
 * m_chain, and any answer carrying an older number is dropped. A single location fix per run is
 * reverse-geocoded against the known city centres, and a different city leads to an offer to
 * switch.
 */
#include "stores/home/HomeCityHandler.h"

#include "core/AppDelegate.h"
#include "core/helpers/DeviceLocation.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "platform/ui/TextLayout.h"
#include "platform/UserDefaults.h"
#include "platform/location/LocationService.h"
#include "platform/location/ReverseGeocoder.h"
#include "platform/overlay/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "stores/city/ZQCity.h"
#include "stores/city/ZQCityPickerController.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageViewController.h"


namespace {

// This one is sent with its leading slash, as the server has always had it.
const QString kHotCityPath = QStringLiteral("/plugins/appapi/index.php?app=hatch&act=get_hatch_city");
// Sent with the current city's name as "city"; the answer's "data" is the id, and "status" must be
// 1.
const QString kCityIdPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_area_id");
const QString kChangeCity = QStringLiteral("changeCity");
// The area name meaning no district: where it is the area, the bar shows the city's name instead
// (see the picker and restore).
const QString kWholeCity = QStringLiteral("全城");

// Keys saveCity writes; a located fix in the city already shown rewrites only the two position
// keys.
const QString kLastCity = QStringLiteral("lastCity");
const QString kLastCityID = QStringLiteral("lastCityID");
const QString kLastLatitude = QStringLiteral("lastLatitude");
const QString kLastLongitude = QStringLiteral("lastLongitude");

} // namespace

// Parented to the home page, so the handler never outlives the controller that m_home points to.
HomeCityHandler::HomeCityHandler(HomePageViewController* home) : QObject(home), m_home(home) {}

HomeCityHandler::~HomeCityHandler() = default;

// A snapshot of the four fields a change overwrites, taken first so restore can bring back all
// four together.
HomeCityHandler::Shown HomeCityHandler::shown() const
{
    return {m_home->m_currentCity, m_home->m_currentCityID, m_home->m_currentArea, m_home->m_currentAreaId};
}

// --- the picker ---------------------------------------------------------------

void HomeCityHandler::openCityPicker()
{
    // Without a navigation stack there is nowhere to push the picker, so the tap does nothing.
    NavigationController* navigation = m_home->navigationController();
    if (!navigation)
        return;
    auto* picker = new ZQCityPickerController;
    picker->setDelegate(this);
    picker->setLocationCityID(transformCityId());
    picker->setHotCitys(m_hotCities);
    navigation->pushViewController(picker, true);
}

// Linear search by exact name through every group; the first match wins, and "" is returned when
// there is no located city or it is not in CityData.
QString HomeCityHandler::transformCityId() const
{
    if (m_home->m_locationCity.isEmpty())
        return QStringLiteral("");
    for (const ZQCityGroup& group : CityData::groups()) {
        for (const ZQCity& city : group.arrayCitys) {
            if (city.cityName == m_home->m_locationCity)
                return city.cityID;
        }
    }
    return QStringLiteral("");
}

void HomeCityHandler::cityPickerControllerDidSelectCity(ZQCityPickerController*, const ZQCity& city)
{
    // Taken before beginChange and before any field is overwritten, so a failed id lookup reverts
    // to what was really shown.
    const Shown before = shown();
    const quint64 chain = beginChange();
    m_home->m_currentCity = city.cityName;
    // A picked city starts at no district.
    m_home->m_currentArea = QStringLiteral("");
    m_home->m_currentAreaId = QStringLiteral("");
    m_home->m_navigationBar->setCityName(m_home->m_currentCity);
    if (AppDelegate* app = AppDelegate::shared()) {
        app->setCurrentCity(city.cityName);
        app->setCurrentAreaId(QStringLiteral(""));
    }
    // The position stays the last known one: the picked city's stores are
    // measured from it, and it is saved with the city.
    requestCityIDWithComplition(
        chain,
        [this](const QString& id) {
            // Runs only for the newest change with status 1 and a non-empty id.
            m_home->m_currentCityID = id;
            if (AppDelegate* app = AppDelegate::shared())
                app->setCurrentCityID(id);
            reloadLists(Finish::Picked);
        },
        [this, chain, before] { restore(chain, before); });
}

void HomeCityHandler::cityPickerControllerDidSelectArea(ZQCityPickerController*, const QVariantMap& area)
{
    // Missing keys read as empty strings. An area change starts no chain and reloads nothing here.
    const QString name = area.value(QStringLiteral("region_name")).toString();
    const QString id = area.value(QStringLiteral("region_id")).toString();
    m_home->m_currentArea = name;
    m_home->m_currentAreaId = id;
    m_home->m_navigationBar->setCityName(name == kWholeCity ? m_home->m_currentCity : name);
    if (AppDelegate* app = AppDelegate::shared()) {
        app->setCurrentArea(name);
        app->setCurrentAreaId(id);
    }
}

// Cancelling leaves city, area and chain untouched.
void HomeCityHandler::cityPickerControllerDidCancel(ZQCityPickerController*) {}

// --- the chain ------------------------------------------------------------------

quint64 HomeCityHandler::beginChange()
{
    // No load-more of the old city while the new one is on its way.
    m_changeList = m_home->resetPaging();
    // While this is set, listsArrived ignores lists that still belong to the old city.
    m_awaitingId = true;
    return ++m_chain;
}

void HomeCityHandler::requestCityIDWithComplition(quint64 chain, std::function<void(const QString&)> done,
                                                  std::function<void()> failed)
{
    // Reads m_currentCity at call time, which the caller has already set to the new name.
    NetRequest::getInstance().getJsonWithUrl(
        kCityIdPath, QVariantMap{{QStringLiteral("city"), m_home->m_currentCity}}, this,
        [this, chain, done = std::move(done), failed](const NetReply& reply) {
            // Example: pick A (chain 1), then B (chain 2) before A's id comes; A's answer sees 1
            // != 2 and is dropped, so only B finishes.
            if (chain != m_chain) {
                DTRACE(QStringLiteral("city id of an overtaken change dropped"));
                return;
            }
            // Bounded as a row's text is: a megabyte id would travel in every
            // request of the city (and the store list's would never leave).
            const QString id = Json::text(Json::at(reply, QStringLiteral("data"))).left(TextLayout::kRowTextLimit);
            // A status other than 1 or an empty id counts as failure and, through restore, reverts
            // the city.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1 || id.isEmpty()) {
                failed();
                return;
            }
            done(id);
        },
        [this, chain, failed](const NetError&) {
            // An overtaken failure is ignored too, so it cannot revert a newer change.
            if (chain == m_chain)
                failed();
        });
}

void HomeCityHandler::reloadLists(Finish finish)
{
    // Example: a pick, then a location switch before the lists come: m_unfinished stays Picked, so
    // the merchants tab still hears "changeCity".
    m_awaitingId = false;
    // A picked city not yet finished is still owed its "changeCity".
    if (m_unfinished != Finish::Picked)
        m_unfinished = finish;
    // A fresh list number for the new city's lists, also recorded as the one to clear on failure.
    const quint64 list = m_home->resetPaging();
    // Should the new city's lists fail, the old city's stores must not stay
    // under the new city's name.
    m_home->m_clearOnFailureList = list;
    m_home->reloadLists(list);
}

void HomeCityHandler::listsArrived()
{
    // While a new city's id is awaited, the lists shown are not the new city's.
    if (m_awaitingId || m_unfinished == Finish::None)
        return;
    // Cleared before saving, so a second arrival of lists saves nothing and posts nothing.
    const Finish finish = m_unfinished;
    m_unfinished = Finish::None;
    // Saves the position along with the city, so the next run starts where this one was.
    saveCity();
    // A switch by location tells the merchants tab nothing.
    if (finish == Finish::Picked)
        NotificationCenter::defaultCenter().postNotification(kChangeCity);
}

void HomeCityHandler::restore(quint64 chain, const Shown& shown)
{
    // A restore from an overtaken change would undo the newer one.
    if (chain != m_chain)
        return;
    m_awaitingId = false;
    // The new city has no id: the city shown before stays, name and id together.
    DTRACE(QStringLiteral("no id for %1; back to %2").arg(m_home->m_currentCity, shown.city));
    m_home->m_currentCity = shown.city;
    m_home->m_currentCityID = shown.cityID;
    m_home->m_currentArea = shown.area;
    m_home->m_currentAreaId = shown.areaId;
    // Example: area "全城" or "" shows the city name; any other area shows the district.
    const bool district = !shown.area.isEmpty() && shown.area != kWholeCity;
    m_home->m_navigationBar->setCityName(district ? shown.area : shown.city);
    if (AppDelegate* app = AppDelegate::shared()) {
        app->setCurrentCity(shown.city);
        app->setCurrentCityID(shown.cityID);
        app->setCurrentAreaId(shown.areaId);
    }
    // Hands back the list number taken in beginChange.
    m_home->cityChangeStopped(m_changeList);
}

void HomeCityHandler::saveCity()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(kLastCity, m_home->m_currentCity);
    defaults.setObject(kLastCityID, m_home->m_currentCityID);
    defaults.setObject(kLastLongitude, m_home->m_currentLongitude);
    defaults.setObject(kLastLatitude, m_home->m_currentLatitude);
    defaults.synchronize();
}

// --- location -------------------------------------------------------------------

void HomeCityHandler::initLocationService()
{
    // Created once; later calls leave the running service alone.
    if (m_locService)
        return;
    // Falls back to the default coordinates when the device has none.
    m_locService = makeDeviceLocationService(this, {kDefaultLatitude, kDefaultLongitude});
    m_locService->setDidUpdateLocation(
        [this](LocationService::Coordinate c) { didUpdateLocation(c.latitude, c.longitude); });
    m_locService->startUserLocationService();
}

void HomeCityHandler::didUpdateLocation(double latitude, double longitude)
{
    // The screen's own position follows the device, whatever city is shown.
    m_home->m_currentLatitude = QString::asprintf("%f", latitude);
    m_home->m_currentLongitude = QString::asprintf("%f", longitude);
    // The fallback is the start city's centre, not where the device is: it
    // names no city to offer. Nothing better comes this run.
    if (m_locService->isFallback()) {
        // Stopping and dropping the callback ends updates for this run.
        m_locService->stopUserLocationService();
        m_locService->setDidUpdateLocation({});
        return;
    }

    // Replaces any earlier geocoder; each update gets its own.
    delete m_searcher;
    m_searcher = new ReverseGeocoder(this);
    QList<ReverseGeocoder::Place> places;
    // Only cities with a centre are candidates, so the answer is always a CityData name.
    for (const ZQCityGroup& group : CityData::groups()) {
        for (const ZQCity& city : group.arrayCitys) {
            if (city.hasCentre)
                places.append({city.cityName, city.latitude, city.longitude});
        }
    }
    m_searcher->setPlaces(places);
    const bool accepted = m_searcher->reverseGeocode(latitude, longitude, [this](ReverseGeocoder::Error error, const QString& city) {
        onGetReverseGeoCodeResult(int(error), city);
    });
    // If the lookup was not accepted, the service keeps running and the next update tries again.
    if (accepted) {
        // Located once per run.
        m_locService->stopUserLocationService();
        m_locService->setDidUpdateLocation({});
    }
}

void HomeCityHandler::onGetReverseGeoCodeResult(int error, const QString& city)
{
    // Only the first successful answer counts; an error leaves m_located false.
    if (error != 0 || m_located)
        return;
    m_located = true;
    m_home->m_locationCity = city;
    AppDelegate* app = AppDelegate::shared();
    if (app)
        app->setLocationCity(city);
    // Already showing the located city: no offer, just the fresh position for the app and the
    // saved keys, with lastCity left as it is.
    if (m_home->m_currentCity == city) {
        if (app) {
            app->setCurrentLatitude(m_home->m_currentLatitude);
            app->setCurrentLongitude(m_home->m_currentLongitude);
        }
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setObject(kLastLongitude, m_home->m_currentLongitude);
        defaults.setObject(kLastLatitude, m_home->m_currentLatitude);
        defaults.synchronize();
        return;
    }
    showLocationAlert();
}

void HomeCityHandler::showLocationAlert()
{
    // The offer is the home page's: it never covers a screen opened since.
    m_offerWaiting = m_home->appearance() != ViewController::Appearance::Appeared;
    // The page is not on screen; homeDidAppear shows the offer once it is.
    if (m_offerWaiting)
        return;
    // "取消" leaves the city; the application keeps its earlier position.
    auto* alert = new AlertView(QStringLiteral("提示"),
                                QStringLiteral("您的位置发生了改变,是否切换到%1?").arg(m_home->m_locationCity),
                                QStringLiteral("取消"), {QStringLiteral("确认")},
                                [guard = QPointer<HomeCityHandler>(this)](int index) {
                                    // The handler may be gone by the time the alert is answered.
                                    // Index 1 is "确认", the first button after "取消".
                                    if (guard && index == 1)
                                        guard->reloadDataAfterChangeLocation();
                                });
    // The tag lets other code find this alert.
    alert->setTag(kLocationAlertTag);
    alert->show();
}

void HomeCityHandler::homeDidAppear()
{
    // Shows a deferred offer at most once, since showLocationAlert resets the flag.
    if (m_offerWaiting)
        showLocationAlert();
}

void HomeCityHandler::reloadDataAfterChangeLocation()
{
    // With no located city there is nothing to switch to.
    if (m_home->m_locationCity.isEmpty())
        return;
    const Shown before = shown();
    const quint64 chain = beginChange();
    m_home->m_currentArea = QStringLiteral("");
    m_home->m_currentAreaId = QStringLiteral("");
    // Unlike a pick, the device's position also becomes the app's current position.
    m_home->m_currentCity = m_home->m_locationCity;
    m_home->m_navigationBar->setCityName(m_home->m_currentCity);
    if (AppDelegate* app = AppDelegate::shared()) {
        app->setCurrentCity(m_home->m_currentCity);
        app->setCurrentLongitude(m_home->m_currentLongitude);
        app->setCurrentLatitude(m_home->m_currentLatitude);
    }
    requestCityIDWithComplition(
        chain,
        [this](const QString& id) {
            m_home->m_currentCityID = id;
            if (AppDelegate* app = AppDelegate::shared()) {
                app->setCurrentCityID(id);
                // The area is cleared only once the id has come.
                app->setCurrentAreaId(QStringLiteral(""));
            }
            reloadLists(Finish::Located);
        },
        [this, chain, before] { restore(chain, before); });
}

void HomeCityHandler::requestHotCities(std::function<void()> completion)
{
    NetRequest::getInstance().getJsonWithUrl(
        kHotCityPath, {}, this, [this, completion = std::move(completion)](const NetReply& reply) {
            // This path answers in the "code" form; no "code" counts as success.
            if (Json::integer(Json::at(reply, "code")) != 0)
                return;
            // Anything but an array leaves the earlier hot cities and skips the completion.
            const QJsonValue data = Json::at(reply, "data");
            if (!data.isArray()) {
                DTRACE(QStringLiteral("hot cities: no list"));
                return;
            }
            // Entries that are not text or are empty are skipped; the list is replaced as a whole,
            // even when empty.
            QStringList names;
            for (const QJsonValue& value : data.toArray()) {
                const QString name = Json::text(value);
                if (!name.isEmpty())
                    names << name;
            }
            m_hotCities = names;
            if (completion)
                completion();
        });
}
