/*
 * Turns the demo tables into the JSON shapes the store endpoints send: request coordinates and
 * distances, picture and page addresses made absolute against the shop, city and store lookups,
 * the published-store filter, newest-first appraisals, the favourite toggle and paging. Each
 * lookup goes through the shop's row queries, and an empty id answers nothing without reading a
 * table. Paging is split three ways: pageOf reads "p" and "psize", pageRows slices an array with
 * that page, and pageCount gives the number of pages for the same size.
 */
#include "DemoStores.h"

#include "DemoShop.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace shopserver::demostores {

namespace {

bool isAbsolute(const QString& address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

// Trims before parsing; text that does not parse, and any infinity or NaN it yields, gives
// nothing.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<GeoPoint> positionOf(const Request& request)
{
    const auto lat = number(request.param(QStringLiteral("lat")));
    const auto lng = number(request.param(QStringLiteral("lng")));
    // Both values must parse and lie within ±90 and ±180; one bad value drops the whole position.
    if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180)
        return std::nullopt;
    return GeoPoint{*lat, *lng};
}

// Haversine formula on a sphere of mean radius 6371 km; one degree of latitude gives a ≈ 7.615e-5
// and about 111195 m.
double distanceMeters(GeoPoint from, GeoPoint to)
{
    constexpr double earthRadius = 6371000.0;
    constexpr double radians = M_PI / 180.0;
    const double dLat = (to.lat - from.lat) * radians;
    const double dLng = (to.lng - from.lng) * radians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(from.lat * radians) * std::cos(to.lat * radians) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // The clamp keeps rounding from pushing asin past its domain when two points are nearly
    // opposite.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

QString distanceText(double meters)
{
    // Below 1000 m the text is in whole metres, so 999.6 rounds to "1000m"; from 1000 on it is
    // kilometres with one decimal, so 1000 gives "1.0km".
    if (meters < 1000)
        return QStringLiteral("%1m").arg(qRound(meters));
    return QStringLiteral("%1km").arg(meters / 1000.0, 0, 'f', 1);
}

QString pictureUrl(const DemoShop& shop, const QString& file)
{
    if (file.isEmpty() || isAbsolute(file))
        return file;
    return shop.imageUrl(file);
}

QString pageUrl(const DemoShop& shop, const QString& address)
{
    if (address.isEmpty() || isAbsolute(address))
        return address;
    // The base and the address are joined as they are; no slash is added between them.
    return shop.baseUrl() + address;
}

std::optional<QJsonObject> findCity(const DemoShop& shop, const QString& cityId)
{
    if (cityId.isEmpty())
        return std::nullopt;
    return shop.findRow(QStringLiteral("cities"), QStringLiteral("city_id"), cityId);
}

std::optional<QJsonObject> findCityByName(const DemoShop& shop, const QString& cityName)
{
    if (cityName.isEmpty())
        return std::nullopt;
    return shop.findRow(QStringLiteral("cities"), QStringLiteral("city_name"), cityName);
}

std::optional<QJsonObject> findStore(const DemoShop& shop, const QString& storeId)
{
    if (storeId.isEmpty())
        return std::nullopt;
    return shop.findRow(QStringLiteral("stores"), QStringLiteral("store_id"), storeId);
}

bool isPublished(const QJsonObject& store)
{
    return field(store, "status") == QLatin1String("7");
}

QJsonArray storesIn(const DemoShop& shop, const QString& cityId, const QString& regionIds)
{
    QSet<QString> regions;
    // "2766, 2767" gives both ids, since each part is trimmed and empty parts are skipped.
    for (const QString& id : regionIds.split(u',', Qt::SkipEmptyParts))
        regions.insert(id.trimmed());
    QJsonArray found;
    for (const QJsonValue& value : shop.table(QStringLiteral("stores"))) {
        const QJsonObject store = value.toObject();
        if (!isPublished(store))
            continue;
        if (!cityId.isEmpty() && field(store, "city_id") != cityId)
            continue;
        // An id matches either the store's city or its region, which is how a city id selects the
        // whole city.
        if (!regions.isEmpty() && !regions.contains(field(store, "city_id")) && !regions.contains(field(store, "region_id")))
            continue;
        found.append(store);
    }
    return found;
}

QJsonObject storeListEntry(const DemoShop& shop, const QJsonObject& store, std::optional<GeoPoint> from)
{
    QString distance;
    // Distance is only given when a position is passed and both stored coordinates are JSON
    // numbers; coordinates stored as text leave it empty.
    if (from && store.value("lat_api").isDouble() && store.value("lng_api").isDouble())
        distance = distanceText(distanceMeters(*from, {store.value("lat_api").toDouble(), store.value("lng_api").toDouble()}));
    return QJsonObject{
        {"store_id", field(store, "store_id")},
        {"store_name", store.value("store_name")},
        {"address", store.value("address")},
        {"store_disvalue", store.value("store_disvalue")},
        {"store_logo", pictureUrl(shop, store.value("store_logo").toString())},
        {"mark_all", store.value("mark_all")},
        {"distance", distance},
        {"lat_api", store.value("lat_api")},
        {"lng_api", store.value("lng_api")},
        {"tel", store.value("tel")},
    };
}

QJsonArray appraisalsOf(const DemoShop& shop, const QString& storeId)
{
    QList<QJsonObject> rows = shop.findRows(QStringLiteral("store_comments"), QStringLiteral("store_id"), {storeId});
    // "add_time" is "yyyy-MM-dd HH:mm", so text order is time order.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
        // Descending text order; stable_sort keeps rows with equal times in table order.
        return a.value("add_time").toString() > b.value("add_time").toString();
    });
    QJsonArray appraisals;
    for (const QJsonObject& row : rows) {
        QJsonArray attach;
        // Each photo becomes an object holding only its address; other photo fields are dropped.
        for (const QJsonValue& photo : row.value("attach").toArray())
            attach.append(QJsonObject{{"url", pictureUrl(shop, photo.toObject().value("url").toString())}});
        appraisals.append(QJsonObject{
            {"comment_id", field(row, "comment_id")},
            {"user_name", row.value("user_name")},
            {"add_time", row.value("add_time")},
            {"content", row.value("content")},
            {"mark_all", row.value("mark_all")},
            {"attach", attach},
            {"reply", row.value("reply").isArray() ? row.value("reply") : QJsonArray()},
        });
    }
    return appraisals;
}

bool isFavourite(const DemoShop& shop, const QString& userId, const QString& itemType, const QString& itemId)
{
    if (userId.isEmpty())
        return false;
    return shop.countRows(QStringLiteral("collects"), QStringLiteral("user_id,item_type,item_id"),
                          {userId, itemType, itemId})
        > 0;
}

bool toggleFavourite(DemoShop& shop, const QString& userId, const QString& itemType, const QString& itemId)
{
    // A removed row means the item was a favourite, so the answer is false and nothing is
    // inserted.
    if (shop.removeRow(QStringLiteral("collects"), QStringLiteral("user_id,item_type,item_id"), {userId, itemType, itemId}))
        return false;
    shop.insertRow(QStringLiteral("collects"),
                   QJsonObject{{"user_id", userId},
                               {"item_type", itemType},
                               {"item_id", itemId},
                               {"add_time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))}});
    return true;
}

Page pageOf(const Request& request, int defaultSize)
{
    bool ok = false;
    Page page;
    const int number = request.param(QStringLiteral("p")).toInt(&ok);
    // A missing, non-numeric or non-positive "p" becomes 1; "psize" is capped at 100 (500 gives
    // 100) and falls back to defaultSize when invalid.
    page.number = ok && number > 0 ? number : 1;
    const int size = request.param(QStringLiteral("psize")).toInt(&ok);
    page.size = ok && size > 0 ? std::min(size, 100) : defaultSize;
    return page;
}

QJsonArray pageRows(const QJsonArray& rows, Page page)
{
    QJsonArray result;
    // 64-bit so a huge page number times size cannot overflow; p=3, size 10 starts at row 20 and
    // takes rows 20 to 29, and a start past the end yields an empty array.
    const qint64 first = qint64(page.number - 1) * page.size;
    for (qint64 i = first; i < rows.size() && i < first + page.size; ++i)
        result.append(rows.at(i));
    return result;
}

int pageCount(qsizetype rows, int size)
{
    // Ceiling division: 23 rows at size 10 gives (23+9)/10 = 3 pages, and zero rows gives 0.
    return size > 0 ? int((rows + size - 1) / size) : 0;
}

} // namespace shopserver::demostores
