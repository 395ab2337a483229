#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>

// The filter lists of the merchants tab as the server sends them.

// A category of "get_cat": a parent or a sub-category.
struct CategoryRecord {
    QString cateId;
    QString cateName;
};

// An entry of a district's "block": a street, or in the nearby group a
// distance (its id is the distance sent).
struct AreaBlock {
    QString regionId;
    QString regionName;
};

// A district of "get_area_near". The one whose id is the city's stands for
// the whole city; the one with id 0 is the nearby group.
struct AreaRecord {
    QString regionId;
    QString regionName;
    QList<AreaBlock> block;
};

// A sort order of the sort column.
struct SortRecord {
    QString sortId;
    QString sortName;
};

namespace MerchantFilters {

// The records of a reply's "data" array; elements that are not objects are
// skipped, missing fields read as empty.
QList<CategoryRecord> categories(const QJsonValue& data);
QList<AreaRecord> areas(const QJsonValue& data);

// "全部" at the head of the parent categories.
CategoryRecord allCategories();
// "评分最高" (grade) and "离我最近" (distance), in that order.
QList<SortRecord> sortOrders();

} // namespace MerchantFilters
