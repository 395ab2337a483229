/*
 * Lays out eight HomeItem tiles in a fixed four-by-two grid at construction. Each tile starts with
 * a built-in title and icon and is tagged kFirstTag plus its position. setInfoArray then
 * overwrites the tiles in order from a category list and hides the rest. item() and
 * visibleItemCount() read the grid back.
 */
#include "stores/home/HomeItemsCell.h"

#include "platform/ui/KeyboardNavigation.h"
#include "stores/home/HomeItem.h"
#include "stores/home/HomeViewsCommon.h"

#include <cmath>

namespace {

struct BuiltInCategory {
    const char16_t* title;
    const char* image;
};

// One entry per tile, read by tile position in initUI.
const BuiltInCategory kBuiltIn[HomeItemsCell::kItemCount] = {
    {u"餐饮", "home_can"},    {u"休闲娱乐", "home_xiu"}, {u"生活服务", "home_sheng"}, {u"酒店", "home_jiu"},
    {u"购物", "home_gou"},    {u"充值", "home_chong"},   {u"票务", "home_piao"},     {u"旅游", "home_lv"},
};

const int kColumns = 4;
const int kTop = 12;
const int kRowGap = 9;

} // namespace

HomeItemsCell::HomeItemsCell(QWidget* parent)
    : TableViewCell(parent)
{
    resize(int(HomeViews::screenWidth()), int(std::lround(height())));
    initUI();
    // Arrows move between the tiles by place.
    KeyboardNavigation::markGrid(this);
}

double HomeItemsCell::height()
{
    // At width 375 this gives 375 x 332 / 750 + 32 = 198.
    return HomeViews::screenWidth() * 332 / 750 + 32;
}

void HomeItemsCell::initUI()
{
    setBackgroundColor(Qt::white);
    setSelectionStyle(SelectionStyle::None);
    const double x = HomeViews::screenWidth() / kColumns;
    const double h = x * 166 / 187;
    for (int i = 0; i < kItemCount; ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        // Both edges are rounded from exact multiples of x, so neighbouring tiles meet without
        // gaps. At width 375, x = 93.75 and the second column spans 94 to 188. Tile height is
        // about 83.2, so the second row starts at round(83.2 + 9 + 12) = 104.
        const int left = int(std::lround(column * x));
        const int right = int(std::lround((column + 1) * x));
        const QRect frame(left, int(std::lround(row * (h + kRowGap) + kTop)), right - left, int(std::lround(h)));
        auto* tile = new HomeItem(frame, QString::fromUtf16(kBuiltIn[i].title),
                                  QString::fromLatin1(kBuiltIn[i].image), this);
        tile->setProperty("tag", kFirstTag + i);
        m_items[size_t(i)] = tile;
    }
}

HomeItem* HomeItemsCell::item(int index) const
{
    return index >= 0 && index < kItemCount ? m_items[size_t(index)] : nullptr;
}

int HomeItemsCell::visibleItemCount() const
{
    int count = 0;
    for (HomeItem* tile : m_items)
        count += tile->isHidden() ? 0 : 1;
    return count;
}

void HomeItemsCell::setInfoArray(const QVariantList& infoArray)
{
    for (int i = 0; i < kItemCount; ++i) {
        HomeItem* tile = m_items[size_t(i)];
        if (i < infoArray.size()) {
            tile->setInfoDic(infoArray.at(i).toMap());
            // With no block set, a tile keeps whatever block it had, and built-in tiles have none.
            if (m_clickBolck)
                tile->setClickBlock(m_clickBolck);
            tile->show();
        } else {
            // Hidden, not deleted: the cell is reused and a later list may
            // have more categories.
            tile->hide();
        }
    }
}
