#pragma once
#include <QList>
#include <QPointer>
#include <functional>

#include "personal/appraise/AppraisalRecord.h"
#include "platform/table/TableViewCell.h"

class ImageView;
class PagingScrollView;
class QLabel;
class QPushButton;
class RXStarRatingView;

// One appraisal of "我的评价": the store's name (a tap opens the store),
// time, stars, text and a strip of its photos.
class AppraiseCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 80;
    static constexpr int kThumbStep = 90;
    static constexpr int kMargin = 15;

    explicit AppraiseCell(QWidget* parent = nullptr);

    // Fills every part of the row from the record.
    void setData(const AppraisalRecord& record);
    void setTouchShopNameBlock(std::function<void()> block) { m_touchShopNameBlock = std::move(block); }
    void prepareForReuse() override;

    // The row's height for the record at the table's width: computed from
    // the text, never from a row.
    static int heightFor(const AppraisalRecord& record, int width);

    QPushButton* shopNameButton() const { return m_shopNameButton; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }
    PagingScrollView* imageScrollView() const { return m_imageScrollView; }
    // The strip's height: 80 with photos, 0 without.
    int scrollViewConstrainH() const { return m_stripHeight; }
    // The photos on the strip, photo i tagged i + 1.
    QList<ImageView*> photoViews() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearPhotos();
    void layoutViews();

    QPushButton* m_shopNameButton;
    QLabel* m_timeLabel;
    RXStarRatingView* m_scroeStarView;
    QLabel* m_contentLabel;
    PagingScrollView* m_imageScrollView;
    QList<QPointer<ImageView>> m_photoViews;
    int m_stripHeight = 0;
    std::function<void()> m_touchShopNameBlock;
};
