#include "personal/me/OrderStatusCell.h"

#include "personal/me/EntryButton.h"

OrderStatusCell::OrderStatusCell(QWidget* parent) : TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    struct Entry {
        const char* image;
        const char* title;
    };
    static const Entry entries[] = {{"personal_order_all", "全部订单"},
                                    {"personal_order_pay", "待付款"},
                                    {"personal_order_appraise", "待评价"},
                                    {"personal_order_refund", "已退款"}};
    int tag = 0;
    for (const Entry& entry : entries) {
        auto* button = new EntryButton(QString::fromLatin1(entry.image), QString::fromUtf8(entry.title), tag++, this);
        connect(button, &QToolButton::clicked, this, [this, button] { orderStatusClick(button); });
        m_buttons << button;
    }
}

void OrderStatusCell::orderStatusClick(EntryButton* sender)
{
    if (sender && m_orderSelectBlock)
        m_orderSelectBlock(sender->tag());
}

void OrderStatusCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int count = int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        const int x = width() * i / count;
        m_buttons[i]->setGeometry(x, 0, width() * (i + 1) / count - x, height());
    }
}
