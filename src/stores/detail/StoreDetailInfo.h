#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include "core/network/NetReply.h"

// One store as the server sent it: the "data" object of the store detail
// reply, kept whole and never changed. Fields that may come as numbers or
// as numeric text are read by their value. A default-made record is null
// (no detail yet).
class StoreDetailInfo {
public:
    StoreDetailInfo() = default;
    explicit StoreDetailInfo(const QJsonObject& record) : m_record(record), m_null(false) {}

    bool isNull() const { return m_null; }
    const QJsonObject& record() const { return m_record; }
    // For screens that take the record as a map (the bill entry).
    QVariantMap toVariantMap() const { return m_record.toVariantMap(); }

    QString storeId() const { return text("store_id"); }
    QString storeName() const { return text("store_name"); }
    QString storeLogo() const { return text("store_logo"); }
    double markAll() const; // 0 to 5
    QString storeDisvalue() const { return text("store_disvalue"); }
    QString regionName() const { return text("region_name"); }
    QString address() const { return text("address"); }
    QString businessTime() const { return text("business_time"); }
    QString tel() const { return text("tel"); }
    bool isClosing() const; // 1 = closed now, takes no bills
    bool isCollect() const; // 1 = among the user's favourites
    qint64 status() const;  // 7 = published
    QString discountNotice() const { return text("discount_notice"); }
    QJsonArray comment() const; // the latest appraisals, in order
    QString description() const { return text("description"); }
    double latApi() const;
    double lngApi() const;

private:
    QString text(const char* key) const;

    QJsonObject m_record;
    bool m_null = true;
};
