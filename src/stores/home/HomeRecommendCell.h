#pragma once
#include <QVariantList>
#include <functional>

#include "platform/table/TableViewCell.h"

class ImageView;

// The home page's three recommendation pictures: a large one on the left,
// two stacked on the right. A tap reports the picture's tag (0, 1 or 2),
// whether or not a recommendation fills it.
class HomeRecommendCell : public TableViewCell {
    Q_OBJECT
public:
    explicit HomeRecommendCell(QWidget* parent = nullptr);

    // Screen width x 0.5 (hides QWidget::height on purpose: it is the row
    // height the screen gives this cell).
    static double height();

    ImageView* imageView1() const { return m_imageViews[0]; }
    ImageView* imageView2() const { return m_imageViews[1]; }
    ImageView* imageView3() const { return m_imageViews[2]; }

    void setClickBlock(std::function<void(int index)> block) { m_clickBlock = std::move(block); }
    // Recommendation entries ("img" is the picture address); not kept.
    void setInfoArray(const QVariantList& infoArray);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tapAction(int tag);

    ImageView* m_imageViews[3];
    ImageView* m_pressed = nullptr;
    std::function<void(int)> m_clickBlock;
};
