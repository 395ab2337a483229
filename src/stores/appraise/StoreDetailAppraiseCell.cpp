/*
 * Configures an appraisal cell whose full-screen viewer pages, fits photos, opens on the tapped
 * photo and covers the navigation bar, and whose thumbnails sit on a back view made anew at each
 * call.
 */
#include "stores/appraise/StoreDetailAppraiseCell.h"

#include "platform/image/ImageView.h"
#include "platform/ui/PagingScrollView.h"

StoreDetailAppraiseCell::StoreDetailAppraiseCell(QWidget* parent) : StoreAppraisalCell(parent) {}

StoreAppraisalCell::ViewerStyle StoreDetailAppraiseCell::viewerStyle() const
{
    ViewerStyle style;
    style.paging = true;
    style.fitPhotos = true;
    style.startAtTapped = true;
    style.coverNavigationBar = true;
    return style;
}

QWidget* StoreDetailAppraiseCell::thumbnailHolder(int count)
{
    // The back view spans count thumbnail steps inside the strip's content view; the guarded
    // pointer lets clearThumbnailHolder delete it and then reset to null.
    auto* back = new QWidget(imageScrollView()->contentView());
    back->setGeometry(0, 0, count * kThumbStep, kThumbSize);
    back->show();
    m_imageBackView = back;
    return back;
}

void StoreDetailAppraiseCell::clearThumbnailHolder()
{
    delete m_imageBackView.data();
    m_imageBackView = nullptr;
}

void StoreDetailAppraiseCell::styleThumbnail(ImageView* thumbnail)
{
    thumbnail->setAutoFillBackground(true);
    QPalette pal = thumbnail->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 0));
    thumbnail->setPalette(pal);
}
