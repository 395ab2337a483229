#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include "platform/ui/TextLayout.h"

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
    QString storeName() const { return shown("store_name"); }
    QString storeLogo() const { return text("store_logo"); }
    double markAll() const; // 0 to 5
    QString storeDisvalue() const { return shown("store_disvalue"); }
    QString regionName() const { return shown("region_name"); }
    QString address() const { return shown("address"); }
    QString businessTime() const { return shown("business_time"); }
    QString tel() const { return text("tel"); }
    bool isClosing() const; // 1 = closed now, takes no bills
    bool isCollect() const; // 1 = among the user's favourites
    qint64 status() const;  // 7 = published
    QString discountNotice() const { return shown("discount_notice", TextLayout::kParagraphLimit); }
    QJsonArray comment() const; // the latest appraisals, in order
    QString description() const { return shown("description", TextLayout::kParagraphLimit); }
    double latApi() const;
    double lngApi() const;

private:
    QString text(const char* key) const;
    // What a label shows of a text: a store's reply may be of any size.
    QString shown(const char* key, qsizetype limit = TextLayout::kRowTextLimit) const
    {
        return TextLayout::clipped(text(key), limit);
    }

    QJsonObject m_record;
    bool m_null = true;
};
