#pragma once
#include "stores/appraise/StoreAppraisalCell.h"

class QLabel;

// An appraisal with the store's reply under it (the first reply only). Its
// full-screen photos open on the first photo, over the screen's own view.
class StoreDetailReplyCell : public StoreAppraisalCell {
    Q_OBJECT
public:
    explicit StoreDetailReplyCell(QWidget* parent = nullptr);

    int imageConstraintH() const { return imageStripHeight(); }
    QLabel* storeLaebl() const { return m_storeLaebl; }
    QLabel* storeReplyTimeLabel() const { return m_storeReplyTimeLabel; }
    QLabel* storeReplyContentLabel() const { return m_storeReplyContentLabel; }

    // Where the row ends when the reply box starts at `top`.
    static int replyBottom(int top, const QString& replyContent, int width);
    void prepareForReuse() override;

protected:
    ViewerStyle viewerStyle() const override;
    QWidget* thumbnailHolder(int count) override;
    void fillExtra(const StoreAppraisal& appraisal) override;
    int layoutExtra(int top, int width, bool apply) override;

private:
    QWidget* m_replyBgView;
    QLabel* m_storeLaebl;
    QLabel* m_storeReplyTimeLabel;
    QLabel* m_storeReplyContentLabel;
};
