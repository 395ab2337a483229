/*
 * Lays out the six entry buttons in a three-column grid and sends each click to the callback that
 * matches the button's tag. The constructor numbers the buttons 0 to 5 in table order, and
 * personClick maps that number onto the same order of callback members. resizeEvent tiles the
 * buttons over the cell, and paintEvent draws the dividing hairlines.
 */
#include "personal/me/PersonInfoCell.h"

#include "personal/me/EntryButton.h"

#include <QPainter>

namespace {
constexpr int kColumns = 3;
}

PersonInfoCell::PersonInfoCell(QWidget* parent) : TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    struct Entry {
        const char* image;
        const char* title;
    };
    // This order must match the callback order in personClick, because the running tag is the only
    // link between a button and its callback.
    static const Entry entries[] = {{"personal_consume", "消费记录"}, {"personal_collection", "我的收藏"},
                                    {"personal_appraise", "我的评价"}, {"personal_about", "关于我们"},
                                    {"personal_feedback", "意见反馈"}, {"personal_service", "客服电话"}};
    int tag = 0;
    for (const Entry& entry : entries) {
        auto* button = new EntryButton(QString::fromLatin1(entry.image), QString::fromUtf8(entry.title), tag++, this);
        connect(button, &QToolButton::clicked, this, [this, button] { personClick(button); });
        m_buttons << button;
    }
}

void PersonInfoCell::personClick(EntryButton* sender)
{
    if (!sender)
        return;
    const Block* blocks[] = {&m_consumeSelectBlock, &m_collectionSelectBlock, &m_evalSelectBlock,
                             &m_aboutSelectBlock,   &m_helpSelectBlock,       &m_serviceSelectBlock};
    const int tag = sender->tag();
    // A tag outside 0 to 5, or a callback that was never set, makes the click do nothing.
    if (tag < 0 || tag >= int(std::size(blocks)))
        return;
    if (*blocks[tag])
        (*blocks[tag])();
}

void PersonInfoCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int rows = (int(m_buttons.size()) + kColumns - 1) / kColumns;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        // Computing edges as width*column/kColumns spreads the integer remainders, so the cells
        // tile with no gap. At width 100 the columns start at 0, 33 and 66, with widths 33, 33 and
        // 34.
        const int x = width() * column / kColumns;
        const int y = height() * row / rows;
        m_buttons[i]->setGeometry(x, y, width() * (column + 1) / kColumns - x, height() * (row + 1) / rows - y);
    }
}

void PersonInfoCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    // Hairlines between the entries.
    QPainter painter(this);
    painter.setPen(QColor(230, 230, 230));
    painter.drawLine(0, height() / 2, width(), height() / 2);
    for (int column = 1; column < kColumns; ++column)
        painter.drawLine(width() * column / kColumns, 0, width() * column / kColumns, height());
}
