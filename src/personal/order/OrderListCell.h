#pragma once
#include "personal/order/OrderListItem.h"
#include "platform/table/TableViewCell.h"

#include <functional>

class CustomButton;
class ImageView;
class QLabel;

// One order of the order list as a card: store, time and state, the
// amounts and the DOD it earns, and the one action the state allows (pay an
// open order, appraise a paid one). The button reports its code: 4 pay,
// 3 appraise.
class OrderListCell : public TableViewCell {
    Q_OBJECT
public:
    enum ButtonCode { AppraiseCode = 3, PayCode = 4 };
    // The card with the gap above it.
    static constexpr int kHeight = 150;

    explicit OrderListCell(QWidget* parent = nullptr);

    // Sets every field from the order.
    void setRecord(const OrderListItem& item);
    void prepareForReuse() override;

    void setButtonClickedBlock(std::function<void(int code)> block) { m_buttonClickedBlock = std::move(block); }

    ImageView* shopIcon() const { return m_shopIcon; }
    ImageView* orderIcon() const { return m_orderIcon; }
    QLabel* shopNameLabel() const { return m_shopNameLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* consumeMoneyLabel() const { return m_consumeMoneyLabel; }
    QLabel* shouldPayMoneyLabel() const { return m_shouldPayMoneyLabel; }
    QLabel* returnDODLabel() const { return m_returnDODLabel; }
    CustomButton* rightButton() const { return m_rightButton; }

    void rightButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyState(const OrderListItem& item);
    void clear();

    std::function<void(int)> m_buttonClickedBlock;
    ImageView* m_shopIcon = nullptr;
    ImageView* m_orderIcon = nullptr;
    QLabel* m_shopNameLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_consumeMoneyLabel = nullptr;
    QLabel* m_shouldPayMoneyLabel = nullptr;
    QLabel* m_returnDODLabel = nullptr;
    CustomButton* m_rightButton = nullptr;
};
