#pragma once
#include <QVariantMap>

#include "common/lists/StarRatingViewDelegate.h"
#include "platform/table/TableViewCell.h"

class ImageView;
class QLabel;
class RXStarRatingView;

// The store row of the merchants list and the search results (type 2, a
// store record) and of the favourites (type 1, a collected item).
class CollectionCell : public TableViewCell, public StarRatingViewDelegate {
    Q_OBJECT
public:
    enum Type { CollectedItem = 1, StoreRecord = 2 };

    explicit CollectionCell(QWidget* parent = nullptr);

    ImageView* shopIcon() const { return m_shopIcon; }
    QLabel* shopNameLabel() const { return m_shopNameLabel; }
    RXStarRatingView* scoreStarView() const { return m_scoreStarView; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* discountLabel() const { return m_discountLabel; }
    QLabel* distanceLabel() const { return m_distanceLabel; }

    // Fills the row from a store record (2) or a collected item (1); any
    // other type changes nothing. A null value keeps what the row shows, so
    // a row handed out for reuse starts from prepareForReuse()'s blank.
    void setData(const QVariantMap& data, int type);
    // Back to blank: no texts, the placeholder picture (a picture still on
    // its way for the previous record goes nowhere), no stars.
    void prepareForReuse() override;
    void setDistanceWithBOOL(bool show);
    // The discount as its screen formats it ("8.5折", empty for none), in
    // place of the record's text; set after setData.
    void setDiscountText(const QString& text);

    // What a screen reader hears of a store row after its name: the
    // discount, the stars (a mark out of 5, none when 0) and the address,
    // those the row shows ("8.5折，4.5星，福华三路88号").
    static QString storeDescription(const QString& discount, float mark, const QString& address);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillStoreRecord(const QVariantMap& data);
    void fillCollectedItem(const QVariantMap& data);

    ImageView* m_shopIcon;
    QLabel* m_shopNameLabel;
    RXStarRatingView* m_scoreStarView;
    QLabel* m_addressLabel;
    QLabel* m_discountLabel;
    QLabel* m_distanceLabel;
};
