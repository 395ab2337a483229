#pragma once
#include "platform/table/TableViewCell.h"

#include <QList>
#include <functional>

class EntryButton;

// The me tab's row of order-state shortcuts. A button's tag is the order
// list segment it opens: 0 all, 1 awaiting payment, 2 awaiting appraisal,
// 3 refunded.
class OrderStatusCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 76;

    explicit OrderStatusCell(QWidget* parent = nullptr);

    void setOrderSelectBlock(std::function<void(int tag)> block) { m_orderSelectBlock = std::move(block); }
    QList<EntryButton*> buttons() const { return m_buttons; }

    void orderStatusClick(EntryButton* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(int)> m_orderSelectBlock;
    QList<EntryButton*> m_buttons;
};
