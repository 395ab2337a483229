/*
 * Turns the JSON of the filter replies into records and supplies the fixed entries. Each parser
 * walks the "data" array through the Json helpers and skips elements that are not objects. A
 * district's "block" array is parsed the same way into its blocks.
 */
#include "stores/merchants/MerchantFilters.h"

#include "core/network/Json.h"

#include <QJsonArray>

namespace MerchantFilters {

QList<CategoryRecord> categories(const QJsonValue& data)
{
    QList<CategoryRecord> records;
    for (const QJsonValue& value : Json::array(data)) {
        if (!value.isObject())
            continue;
        records.append({Json::text(Json::at(value, "cate_id")), Json::text(Json::at(value, "cate_name"))});
    }
    return records;
}

QList<AreaRecord> areas(const QJsonValue& data)
{
    QList<AreaRecord> records;
    for (const QJsonValue& value : Json::array(data)) {
        if (!value.isObject())
            continue;
        AreaRecord area{Json::text(Json::at(value, "region_id")), Json::text(Json::at(value, "region_name")), {}};
        for (const QJsonValue& entry : Json::array(Json::at(value, "block"))) {
            if (entry.isObject())
                area.block.append({Json::text(Json::at(entry, "region_id")), Json::text(Json::at(entry, "region_name"))});
        }
        records.append(area);
    }
    return records;
}

CategoryRecord allCategories()
{
    // Its id is "0", the same cate_id the parent categories are requested with.
    return {QStringLiteral("0"), QStringLiteral("全部")};
}

QList<SortRecord> sortOrders()
{
    return {{QStringLiteral("grade"), QStringLiteral("评分最高")}, {QStringLiteral("distance"), QStringLiteral("离我最近")}};
}

} // namespace MerchantFilters
