/*
 * Shows the stores of a JSON list as pins on a map, plus a pin for the user when a position is
 * given as text, and answers the map's delegate calls. viewDidLoad creates the map and
 * addAnnotations builds the pins, each store pin carrying its list position plus one as its
 * subtitle, so later callbacks find the store from the annotation itself. Selecting a store pin
 * adds one callout annotation at that pin's coordinate, which viewForAnnotation renders as a
 * BStoreAnnotationView wired to openDirections; deselecting the pin under the callout removes it
 * and pushes the store detail. The controller owns every annotation it adds, and the delegate is
 * detached while the view is hidden and before the map is deleted.
 */
#include "stores/map/BaiduMapViewController.h"

#include "common/Helper.h"
#include "core/helpers/Location.h"
#include "core/network/Json.h"
#include "platform/Trace.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapAnnotationView.h"
#include "platform/services/MapsApplication.h"
#include "platform/ui/NavigationController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/map/BCalloutMapAnnotation.h"
#include "stores/map/BStoreAnnotationView.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Pins and callouts are dequeued from separate pools under these identifiers, which keeps the
// casts in viewForAnnotation matched to the view type made for each.
const QString kPinReuse = QStringLiteral("renameMark");
const QString kCalloutReuse = QStringLiteral("calloutview");
const QString kUserTitle = QStringLiteral("您所在的位置");
const QString kNoMapsApplication = QStringLiteral("未找到可以打开路线的地图应用");

// A store's position in the map service's datum; none when it has none.
std::optional<MapCoordinate> storePosition(const QJsonValue& store)
{
    // A missing or null field, or exactly 0 for both values, gives no position, so the store gets
    // no pin and no directions.
    const QJsonValue lat = Json::at(store, "lat_api");
    const QJsonValue lng = Json::at(store, "lng_api");
    if (Json::isNull(lat) || Json::isNull(lng))
        return std::nullopt;
    // Read whole: a float would move a store by a metre or so.
    const MapCoordinate position{Json::real(lat), Json::real(lng)};
    if (position.latitude == 0 && position.longitude == 0)
        return std::nullopt;
    return position;
}

// Unlike storePosition, 0 for both values is accepted here; text that does not parse as a number,
// for either value, gives none.
std::optional<MapCoordinate> textPosition(const QString& latitude, const QString& longitude)
{
    bool latOk = false;
    bool lngOk = false;
    const double lat = latitude.trimmed().toDouble(&latOk);
    const double lng = longitude.trimmed().toDouble(&lngOk);
    if (!latOk || !lngOk)
        return std::nullopt;
    return MapCoordinate{lat, lng};
}

} // namespace

BaiduMapViewController::BaiduMapViewController(QWidget* parent) : BaseViewController(parent) {}

BaiduMapViewController::~BaiduMapViewController()
{
    // The map goes before the annotations it points to.
    if (m_mapView) {
        // The delegate is cleared first so the map cannot call back into this controller while it
        // is being torn down.
        m_mapView->setDelegate(nullptr);
        delete m_mapView;
        m_mapView = nullptr;
    }
}

void BaiduMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("定位"));
    // addAnnotations uses m_mapView without a check, so it must run only after the map exists.
    m_mapView = new MapView(this);
    m_mapView->setGeometry(rect());
    m_mapView->setDelegate(this);
    m_mapView->setZoomLevel(kZoomLevel);
    m_mapView->show();
    addAnnotations();
}

void BaiduMapViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    if (m_mapView)
        m_mapView->setGeometry(rect());
}

void BaiduMapViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The delegate is attached only while the view shows, so selections made while it is hidden do
    // not reach this controller.
    if (m_mapView)
        m_mapView->setDelegate(this);
}

void BaiduMapViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// Store pins are numbered by list position: the store at index 2 gets subtitle "3". When the list
// has 5 stores, the user's pin gets "6", which storeIndexOf turns into 5, the store count.
// Centring: on the user when m_isPitchSelf and a user pin exists; otherwise with
// setCentreOnStores, on the middle of the stores' extent, e.g. (30, 120) and (32, 122) give (31,
// 121), or on the city position when no store was placed; otherwise the last placed store stays
// centred.
void BaiduMapViewController::addAnnotations()
{
    QList<MapAnnotation*> annotations;
    // The stores' extent: south-west and north-east.
    std::optional<std::pair<MapCoordinate, MapCoordinate>> storeBounds;
    for (int i = 0; i < m_storeArray.size(); ++i) {
        const std::optional<MapCoordinate> position = storePosition(m_storeArray.at(i));
        if (!position)
            continue; // a store without a position has no pin
        // The pins are owned here in m_annotionArray; the map gets only raw pointers to them.
        auto pin = std::make_unique<PointAnnotation>();
        pin->setCoordinate(*position);
        pin->setSubtitle(QString::number(i + 1));
        // The first placed store seeds both corners of the extent with its own position.
        if (!storeBounds)
            storeBounds = std::make_pair(*position, *position);
        auto& [low, high] = *storeBounds;
        low = MapCoordinate{std::min(low.latitude, position->latitude), std::min(low.longitude, position->longitude)};
        high = MapCoordinate{std::max(high.latitude, position->latitude), std::max(high.longitude, position->longitude)};
        // Each placed store recentres the map in turn, so the last one placed is left in the
        // centre unless a branch below moves it.
        if (!m_isPitchSelf)
            m_mapView->setCenterCoordinate(*position);
        annotations << pin.get();
        m_annotionArray.push_back(std::move(pin));
    }
    if (const std::optional<MapCoordinate> user = textPosition(m_latitude, m_longitude)) {
        m_userAnnotation = std::make_unique<PointAnnotation>();
        m_userAnnotation->setCoordinate(*user);
        m_userAnnotation->setSubtitle(QString::number(m_storeArray.size() + 1));
        m_userAnnotation->setTitle(kUserTitle);
        annotations << m_userAnnotation.get();
    }
    m_mapView->addAnnotations(annotations);
    if (m_isPitchSelf && m_userAnnotation) {
        m_mapView->setCenterCoordinate(m_userAnnotation->coordinate());
    } else if (m_centreOnStores && storeBounds) {
        const auto& [low, high] = *storeBounds;
        m_mapView->setCenterCoordinate(
            MapCoordinate{(low.latitude + high.latitude) / 2, (low.longitude + high.longitude) / 2});
    } else if (const auto plain = textPosition(m_plainLatitude, m_plainLongitude); m_centreOnStores && plain) {
        m_mapView->setCenterCoordinate(*plain);
    }
}

QList<PointAnnotation*> BaiduMapViewController::storeAnnotations() const
{
    QList<PointAnnotation*> pins;
    for (const auto& pin : m_annotionArray)
        pins << pin.get();
    return pins;
}

int BaiduMapViewController::storeIndexOf(const MapAnnotation* annotation) const
{
    if (!annotation)
        return -1;
    // A null annotation, or a subtitle that does not parse as a number, gives -1.
    return annotation->subtitle().toInt() - 1;
}

// --- views ------------------------------------------------------------------

MapAnnotationView* BaiduMapViewController::viewForAnnotation(MapView* mapView, MapAnnotation* annotation)
{
    // A callout whose store index lies outside the list gets no view.
    if (auto* callout = dynamic_cast<BCalloutMapAnnotation*>(annotation)) {
        const int index = callout->storeIndex();
        if (index < 0 || index >= m_storeArray.size())
            return nullptr;
        auto* view = static_cast<BStoreAnnotationView*>(mapView->dequeueReusableAnnotationView(kCalloutReuse));
        if (!view)
            view = new BStoreAnnotationView(kCalloutReuse);
        const QJsonObject store = Json::object(m_storeArray.at(index));
        // Kept as a fallback for didDeselectAnnotationView when the callout's index no longer fits
        // the list.
        m_storeId = Json::text(store.value(QStringLiteral("store_id")));
        view->setTitleAndAddressAndTel(Json::text(store.value(QStringLiteral("store_name"))),
                                       Json::text(store.value(QStringLiteral("address"))),
                                       Json::text(store.value(QStringLiteral("tel"))));
        // The callbacks capture a copy of the record, so each button opens directions to the store
        // this view was set up for.
        view->setSetBusButtonClicked([this, store] { openDirections(store, true); });
        view->setSetDriveButtonClicked([this, store] { openDirections(store, false); });
        return view;
    }
    // Every other annotation, store pin or user pin, gets a pin view from its own pool.
    auto* pin = static_cast<PinAnnotationView*>(mapView->dequeueReusableAnnotationView(kPinReuse));
    if (!pin)
        pin = new PinAnnotationView(kPinReuse);
    // A reused pin may have stood for another store: everything is set anew.
    const int index = storeIndexOf(annotation);
    // The tag is the pin's subtitle number, the store's list position from 1.
    pin->setTag(index + 1);
    const bool isUser = annotation == m_userAnnotation.get();
    // The user's pin is red and shows its own title callout; store pins are purple and show the
    // store callout instead.
    pin->setPinColor(isUser ? PinAnnotationView::PinColor::Red : PinAnnotationView::PinColor::Purple);
    pin->setCanShowCallout(isUser);
    // The user check must come first: the user's index equals the store count, which would fall
    // outside the list.
    pin->setAccessibleName(isUser ? kUserTitle
                                  : Json::text(Json::at(m_storeArray.at(index), "store_name")));
    return pin;
}

// --- selection --------------------------------------------------------------

void BaiduMapViewController::didSelectAnnotationView(MapView* mapView, MapAnnotationView* view)
{
    MapAnnotation* annotation = view ? view->annotation() : nullptr;
    // Null views and the callout's own view are ignored.
    if (!annotation || dynamic_cast<BCalloutMapAnnotation*>(annotation))
        return;
    // The store comes from the annotation, never from what a reused view kept.
    m_currentSelectedIndex = storeIndexOf(annotation);
    if (annotation == m_userAnnotation.get()) {
        // The user's own pin shows its title; no store callout goes with it.
        removeCallout();
        return;
    }
    const MapCoordinate coordinate = annotation->coordinate();
    // Selecting a pin that already has the callout leaves it in place.
    if (m_calloutMapAnnotation && m_calloutMapAnnotation->coordinate() == coordinate)
        return;
    // At most one callout exists: the old one is removed before a new one is made.
    removeCallout();
    m_calloutMapAnnotation = std::make_unique<BCalloutMapAnnotation>(coordinate.latitude, coordinate.longitude,
                                                                     m_currentSelectedIndex);
    mapView->addAnnotation(m_calloutMapAnnotation.get());
    mapView->setCenterCoordinate(coordinate, true);
}

void BaiduMapViewController::didDeselectAnnotationView(MapView*, MapAnnotationView* view)
{
    // Only deselecting the pin under the callout opens a store; deselecting the callout view
    // itself or any other pin does nothing.
    if (!m_calloutMapAnnotation || !view || qobject_cast<BStoreAnnotationView*>(view) || !view->annotation())
        return;
    if (view->annotation()->coordinate() != m_calloutMapAnnotation->coordinate())
        return;
    // The store id comes from the callout's index, falling back to the id saved when the callout
    // view was built.
    const int index = m_calloutMapAnnotation->storeIndex();
    const QString storeId = index >= 0 && index < m_storeArray.size()
        ? Json::text(Json::at(m_storeArray.at(index), "store_id"))
        : m_storeId;
    // The callout is removed before the push so it is gone from the map on return.
    removeCallout();
    pushStoreDetail(storeId);
}

void BaiduMapViewController::removeCallout()
{
    if (!m_calloutMapAnnotation)
        return;
    // The map lets go of the annotation before the controller frees it, so the map never holds a
    // deleted callout.
    if (m_mapView)
        m_mapView->removeAnnotation(m_calloutMapAnnotation.get());
    m_calloutMapAnnotation.reset();
}

void BaiduMapViewController::mapViewDidFinishLoading(MapView*)
{
    DTRACE(QStringLiteral("map loaded"));
}

// Taps on the empty map are only traced and leave any callout in place.
void BaiduMapViewController::onClickedMapBlank(MapView*, const MapCoordinate& coordinate)
{
    DTRACE(QStringLiteral("map tapped at %1, %2").arg(coordinate.latitude).arg(coordinate.longitude));
}

void BaiduMapViewController::onDoubleClick(MapView*, const MapCoordinate& coordinate)
{
    DTRACE(QStringLiteral("map double-tapped at %1, %2").arg(coordinate.latitude).arg(coordinate.longitude));
}

// --- leaving ----------------------------------------------------------------

void BaiduMapViewController::openDirections(const QJsonObject& store, bool transit)
{
    const std::optional<MapCoordinate> position = storePosition(store);
    // A store without a position opens nothing and shows no tip.
    if (!position)
        return;
    // The maps application reads the national offset datum, not the map service's.
    Location location;
    location.latitude = position->latitude;
    location.longitude = position->longitude;
    const Location mars = location.locationMarsFromBaidu();
    MapsApplication::Place place;
    place.latitude = mars.latitude;
    place.longitude = mars.longitude;
    place.name = Json::text(store.value(QStringLiteral("store_name")));
    place.phoneNumber = Json::text(store.value(QStringLiteral("tel")));
    const auto mode = transit ? MapsApplication::DirectionsMode::Transit : MapsApplication::DirectionsMode::Driving;
    // A tip tells the user when no maps application took the route.
    if (!MapsApplication::openDirections(place, mode))
        Helper::showTip(kNoMapsApplication);
}

void BaiduMapViewController::pushStoreDetail(const QString& storeId)
{
    NavigationController* nav = navigationController();
    // Without a navigation controller or a store id nothing is pushed.
    if (!nav || storeId.isEmpty())
        return;
    auto* detail = new StoreDetailViewController;
    detail->setStoreId(storeId);
    nav->pushViewController(detail, true);
}
