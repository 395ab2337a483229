#pragma once
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>

#include "platform/table/TableViewCell.h"

class HomeItem;

// The home page's grid of eight category tiles in two rows of four. Until
// the first reply it shows the built-in categories, which do nothing when
// tapped.
class HomeItemsCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kItemCount = 8;
    static constexpr int kFirstTag = 10;

    explicit HomeItemsCell(QWidget* parent = nullptr);

    // Screen width x 332 / 750 + 32 (hides QWidget::height on purpose: it is
    // the row height the screen gives this cell).
    static double height();

    // Set it before setInfoArray: the tiles get the one set at that moment.
    void setClickBolck(std::function<void(const QString& cateId, const QString& cateName)> block)
    {
        m_clickBolck = std::move(block);
    }
    // Category entries, one per tile in order; tiles past the entries are
    // hidden (and come back when a later list is long enough), entries past
    // the eighth are not shown. Not kept.
    void setInfoArray(const QVariantList& infoArray);

    // The tile tagged kFirstTag + index (index 0 to 7).
    HomeItem* item(int index) const;
    int visibleItemCount() const;

private:
    void initUI();

    std::array<HomeItem*, kItemCount> m_items{};
    std::function<void(const QString&, const QString&)> m_clickBolck;
};
