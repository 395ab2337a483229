/*
 * Declares a fixed-size cart button widget with a count badge. The parent places it, the owner
 * sets the count and the click callback, and the accessors give the button, badge and label for
 * further styling.
 */
#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// A cart button with a round red badge holding the count; no badge at 0.
class ShopTrolleyButtonView : public QWidget {
    Q_OBJECT
public:
    explicit ShopTrolleyButtonView(QWidget* parent = nullptr);

    void setShoppingTrolleyNum(long count);
    // Replaces any earlier callback; with an empty one, clicks are only traced.
    void setShoppingTrolleyButtonClicked(std::function<void()> clicked) { m_clicked = std::move(clicked); }

    QWidget* shoppingTrolleyNumView() const { return m_numView; }
    QLabel* shoppingTrolleyNumLabel() const { return m_numLabel; }
    QPushButton* button() const { return m_button; }

    static constexpr QSize kSize{44, 38};
    static constexpr int kBadgeSize = 16;

private:
    void shoppingTrolleyButtonClicked();

    QPushButton* m_button;
    QWidget* m_numView;
    QLabel* m_numLabel;
    std::function<void()> m_clicked;
};
