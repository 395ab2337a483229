/*
 * Declares the store header of the appraisal screen. The constructor reads everything from the
 * order record once, and the accessors expose the name, address and star views.
 */
#pragma once
#include <QVariantMap>
#include <QWidget>

class ImageView;
class QLabel;
class RXStarRatingView;

// The store of the order being appraised: logo, name, score and address.
class EvaluateHeaderView : public QWidget {
    Q_OBJECT
public:
    // Fixed height only; the width follows the window.
    static constexpr int kHeight = 110;

    explicit EvaluateHeaderView(const QVariantMap& orderInfo, QWidget* parent = nullptr);

    QLabel* shopNameLabel() const { return m_shopNameLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* m_foodIcon;
    QLabel* m_shopNameLabel;
    RXStarRatingView* m_scroeStarView;
    QLabel* m_addressLabel;
};
