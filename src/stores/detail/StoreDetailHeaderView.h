#pragma once
#include <QList>
#include <QWidget>

#include "stores/detail/StoreDetailInfo.h"

class ImageView;
class QLabel;
class QPushButton;
class RXStarRatingView;

// The top of the store detail: the store's picture, name, score, discount,
// address (with the way-to-the-store button) and opening hours, and the
// button to the store's introduction.
class StoreDetailHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 400;

    // A header of the screen's width and 400 points high.
    static StoreDetailHeaderView* create(QWidget* parent = nullptr);
    explicit StoreDetailHeaderView(QWidget* parent = nullptr);

    // Fills the header; a null record changes nothing.
    void setData(const StoreDetailInfo& storeInfo);
    StoreDetailInfo storeInfo() const { return m_storeInfo; }

    ImageView* topImageView() const { return m_topImageView; }
    QLabel* shopNameLabel() const { return m_shopNameLabel; }
    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }
    QLabel* priceLabel() const { return m_priceLabel; }
    QLabel* discountLabel() const { return m_discountLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* openTimeLabel() const { return m_openTimeLabel; }
    // The screen wires it to its way-to-the-store action.
    QPushButton* locationButton() const { return m_locationButton; }
    QPushButton* introductionButton() const { return m_introductionButton; }
    ImageView* introductionChevron() const { return m_introductionChevron; }

    // Pushes the store's introduction on the screen's stack.
    void lookStoreIntroductionButtonClciked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StoreDetailInfo m_storeInfo;
    ImageView* m_topImageView;
    QLabel* m_shopNameLabel;
    RXStarRatingView* m_scroeStarView;
    QLabel* m_priceLabel;
    QLabel* m_discountLabel;
    QLabel* m_addressLabel;
    QLabel* m_openTimeLabel;
    QPushButton* m_locationButton;
    QPushButton* m_introductionButton;
    ImageView* m_introductionChevron;
    QList<QWidget*> m_lines;
};
