#pragma once
#include <QJsonObject>
#include <QWidget>

class ImageView;
class QLabel;
class QPushButton;
class RXStarRatingView;

// The store of an order: its picture, name, score, address and (on the
// order detail) its discount. A tap opens the store's detail. The order
// detail shows it with its store record ("store_info"); the appraisal
// screen shows it smaller, from the order alone, with a fixed score.
class OrderDetailHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDetailHeight = 150;
    static constexpr int kAppraisalHeight = 110;

    // withStoreInfo: true on the order detail, false on the appraisal screen.
    OrderDetailHeaderView(const QJsonObject& orderDetailInfo, bool withStoreInfo, QWidget* parent = nullptr);

    QJsonObject orderDetailInfo() const { return m_orderDetailInfo; }

    ImageView* foodIcon() const { return m_foodIcon; }
    QLabel* shopNameLabel() const { return m_shopNameLabel; }
    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* discountLabel() const { return m_discountLabel; }
    QPushButton* headerButton() const { return m_headerButton; }

    // Opens the store on the navigation stack of the screen holding the header.
    void headerViewButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStore(const QJsonObject& store, const QString& nameKey, const QString& placeholder);

    QJsonObject m_orderDetailInfo;
    bool m_withStoreInfo = true;
    ImageView* m_foodIcon = nullptr;
    QLabel* m_shopNameLabel = nullptr;
    RXStarRatingView* m_scroeStarView = nullptr;
    QLabel* m_addressLabel = nullptr;
    QWidget* m_detailLabelBgView = nullptr;
    QLabel* m_discountLabel = nullptr;
    QPushButton* m_headerButton = nullptr;
};
