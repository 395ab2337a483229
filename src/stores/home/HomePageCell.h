#pragma once
#include <QString>
#include <QVariantMap>

#include "platform/table/TableViewCell.h"

class ImageView;
class QLabel;
class RXStarRatingView;

// A recommended store on the home page: its picture across the row, then
// its name and discount, its score and its address.
class HomePageCell : public TableViewCell {
    Q_OBJECT
public:
    explicit HomePageCell(QWidget* parent = nullptr);

    // Screen width x 420 / 750 + 70 (hides QWidget::height on purpose: it
    // is the row height the screen gives this cell).
    static double height();

    ImageView* pictureImageView() const { return m_pictureImageView; }
    QLabel* storeNameLabel() const { return m_storeNameLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* discountLabel() const { return m_discountLabel; }
    RXStarRatingView* starView() const { return m_starView; }

    // A store entry: "store_name", "address", "store_disvalue", "store_logo", "mark_all".
    // Every field is set, a missing one to nothing (the picture to the placeholder).
    void setInfoDic(const QVariantMap& infoDic);
    // Drops the store shown, and the picture still on its way for it.
    void prepareForReuse() override;

    // The address without a leading `city` (the browsed city, e.g. "深圳市"),
    // alone or after its province; any other address as it is.
    static QString shortAddress(const QString& address, const QString& city);
    // "<discount>折" with the discount as sent; empty without one.
    static QString discountText(const QVariant& discount);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* m_pictureImageView;
    QLabel* m_storeNameLabel;
    QLabel* m_addressLabel;
    QLabel* m_discountLabel;
    RXStarRatingView* m_starView;
};
