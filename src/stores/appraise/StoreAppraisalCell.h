#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>

#include "platform/table/TableViewCell.h"
#include "platform/ui/PagingScrollView.h"
#include "stores/appraise/StoreAppraisal.h"

class ImageView;

class QLabel;
class RXStarRatingView;

// What both appraisal rows show: the customer's name, time, stars and text,
// a strip of photo thumbnails, and the photos full screen after a tap on a
// thumbnail (a tap on a full-screen photo closes them).
class StoreAppraisalCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 80;
    static constexpr int kThumbStep = 90;
    static constexpr int kStripWithPhotos = 100;
    static constexpr int kStripWithoutPhotos = 10;

    // Fills the row; a row shown again with another appraisal is rebuilt.
    void setData(const StoreAppraisal& appraisal);
    // Drops the appraisal shown: texts, stars, thumbnails and their pictures.
    void prepareForReuse() override;

    // The height of the row that shows this appraisal (a reply row when it
    // has a reply) at the given width, from the record alone.
    static int heightFor(const StoreAppraisal& appraisal, int width);

    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }
    PagingScrollView* imageScrollView() const { return m_imageScrollView; }
    QLabel* appraiseNameLabel() const { return m_appraiseNameLabel; }
    QLabel* appraiseTimeLabel() const { return m_appraiseTimeLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    // The height the strip takes: 100 with photos, 10 without.
    int imageStripHeight() const { return m_stripHeight; }
    // The photo addresses of the shown appraisal.
    QStringList imageModelArray() const { return m_imageModelArray; }
    // The thumbnails now in the strip; thumbnail i has the tag i + 1.
    QList<ImageView*> thumbnails() const;
    static int tagOf(const QWidget* thumbnail);

    // A tap on the thumbnail with this tag: the photos full screen.
    void imageviewClicked(int tag);
    // Closes the full-screen photos.
    void goBackToReminVC();
    // The full-screen photos while they are open, else null.
    PagingScrollView* backScrollView() const { return m_backScrollView; }

    // The row's height for its content at the given width.
    int fittingHeight(int width);

protected:
    explicit StoreAppraisalCell(QWidget* parent = nullptr);

    struct ViewerStyle {
        bool paging = false;
        bool fitPhotos = false;       // (i W, 0.1 H, W, 0.8 H) fitted, else (i W, 130, W, H - 300)
        bool startAtTapped = false;   // else the first photo
        bool coverNavigationBar = false;
    };
    virtual ViewerStyle viewerStyle() const = 0;
    // Where the thumbnails of `count` photos go; made anew when needed.
    virtual QWidget* thumbnailHolder(int count) = 0;
    virtual void clearThumbnailHolder() {}
    virtual void styleThumbnail(ImageView*) {}
    virtual void fillExtra(const StoreAppraisal&) {}
    // Lays out what follows the strip from `top`; returns the bottom.
    virtual int layoutExtra(int top, int width, bool apply);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    static int wrappedHeight(QLabel* label, int width);
    // Where the strip starts for this content text, and the row's height up
    // to what follows the strip.
    static int stripTop(const QString& content, int width);
    static int heightBeforeExtra(const QString& content, bool photos, int width);

private:
    int layoutContents(int width, bool apply);
    void clearThumbnails();

    RXStarRatingView* m_scroeStarView;
    PagingScrollView* m_imageScrollView;
    QLabel* m_appraiseNameLabel;
    QLabel* m_appraiseTimeLabel;
    QLabel* m_contentLabel;
    int m_stripHeight = kStripWithoutPhotos;
    QStringList m_imageModelArray;
    QList<QPointer<ImageView>> m_thumbnails;
    QPointer<ImageView> m_pressed;
    QPointer<PagingScrollView> m_backScrollView;
};
