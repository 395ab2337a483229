#pragma once
#include <QPointer>

#include "stores/appraise/StoreAppraisalCell.h"

// An appraisal without a store reply. Its thumbnails sit on a back view that
// is made anew for every appraisal; its full-screen photos page one by one,
// open on the tapped photo and cover the navigation bar.
class StoreDetailAppraiseCell : public StoreAppraisalCell {
    Q_OBJECT
public:
    explicit StoreDetailAppraiseCell(QWidget* parent = nullptr);

    int imageContraintH() const { return imageStripHeight(); }
    QWidget* imageBackView() const { return m_imageBackView; }

protected:
    ViewerStyle viewerStyle() const override;
    QWidget* thumbnailHolder(int count) override;
    void clearThumbnailHolder() override;
    void styleThumbnail(ImageView* thumbnail) override;

private:
    QPointer<QWidget> m_imageBackView;
};
