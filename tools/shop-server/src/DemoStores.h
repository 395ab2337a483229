#pragma once
#include "HttpTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace shopserver {

class DemoShop;

// Cities, stores, appraisals and favourites of the demo data, answered in the
// shapes the app reads. Shared by the endpoints that list or show stores.
//
// Tables: "cities" (city_id, city_name, lng, lat, regions), "stores",
// "store_comments" (by store_id), "collects" (user_id, item_type, item_id).
// Pictures are file names under the server's images; page addresses are
// relative to the server's base.
namespace demostores {

struct GeoPoint {
    double lat = 0;
    double lng = 0;
};

// "lat" and "lng" of a request, when both are numbers.
std::optional<GeoPoint> positionOf(const Request& request);
double distanceMeters(GeoPoint from, GeoPoint to);
QString distanceText(double meters); // "850m", "2.3km"

QString pictureUrl(const DemoShop& shop, const QString& file);   // absolute addresses stay
QString pageUrl(const DemoShop& shop, const QString& address);   // absolute addresses stay

std::optional<QJsonObject> findCity(const DemoShop& shop, const QString& cityId);
std::optional<QJsonObject> findCityByName(const DemoShop& shop, const QString& cityName);

std::optional<QJsonObject> findStore(const DemoShop& shop, const QString& storeId);
bool isPublished(const QJsonObject& store); // "status" 7; others are not listed
// Published stores of a city (empty: any) within the region ids ("2766,2767";
// a city id counts as the whole city; empty: no limit), in data order.
QJsonArray storesIn(const DemoShop& shop, const QString& cityId, const QString& regionIds);

// An entry of a store list: store_id, store_name, address, store_disvalue,
// store_logo, mark_all, distance (from `from`; empty text without), lat_api,
// lng_api, tel.
QJsonObject storeListEntry(const DemoShop& shop, const QJsonObject& store, std::optional<GeoPoint> from);

// Appraisals of a store, newest first, with absolute photo addresses.
QJsonArray appraisalsOf(const DemoShop& shop, const QString& storeId);

bool isFavourite(const DemoShop& shop, const QString& userId, const QString& itemType, const QString& itemId);
// Adds the item, or removes it when it is there; answers whether it is now a favourite.
bool toggleFavourite(DemoShop& shop, const QString& userId, const QString& itemType, const QString& itemId);

// "p" from 1 and "psize" of a paged request.
struct Page {
    int number = 1;
    int size = 10;
};
Page pageOf(const Request& request, int defaultSize);
QJsonArray pageRows(const QJsonArray& rows, Page page);
int pageCount(qsizetype rows, int size);

} // namespace demostores
} // namespace shopserver
