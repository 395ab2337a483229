/*
 * Lays out and fills an appraisal row. layoutContents either places the views or only measures
 * them, and the static stripTop, heightBeforeExtra and heightFor give the same numbers from a
 * record alone, so table heights match the laid-out row. setData rebuilds the thumbnail strip each
 * time; subclasses supply the holder widget, the thumbnail style, the viewer style and what
 * follows the strip. Taps on thumbnails are caught by an event filter and open a PhotoViewer,
 * which the cell keeps until it is closed or the row is reused.
 */
#include "stores/appraise/StoreAppraisalCell.h"

#include "common/PhotoViewer.h"
#include "platform/ui/Labels.h"

#include "common/lists/RXStarRatingView.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreDetailReplyCell.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <cmath>

namespace {

// Left and right margin of the labels and the strip; the inner width is the row width less twice
// this.
constexpr int kMargin = 15;
constexpr int kTimeWidth = 150;
// Below the name (y 12 to 30) and the stars (y 36 to 50).
constexpr int kContentTop = 58;
// Must stay the content label's font size, or measured heights and laid-out heights part.
constexpr int kContentFont = 14;
// Name of the dynamic property that holds a thumbnail's 1-based tag.
const char* const kTag = "tag";

// Shown in each thumbnail until its remote picture arrives.
QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}

} // namespace

StoreAppraisalCell::StoreAppraisalCell(QWidget* parent)
    : TableViewCell(parent)
    , m_scroeStarView(new RXStarRatingView(this))
    , m_imageScrollView(new PagingScrollView(this))
    , m_appraiseNameLabel(makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignLeft))
    , m_appraiseTimeLabel(makeLabel(this, 12, QColor(153, 153, 153), Qt::AlignRight))
    , m_contentLabel(makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignLeft))
{
    setSelectionStyle(SelectionStyle::None);
    // The row height is worked out from the record with this font.
    m_contentLabel->setFont(TextLayout::labelFont(kContentFont));
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroeStarView->setGeometry(kMargin, 36, 75, 14);
    m_scroeStarView->setScore(0.0f, false, false);
    m_imageScrollView->setAccessibleName(QStringLiteral("评价图片"));
    m_imageScrollView->hide();
    // Starts at the window width; StoreAppraisalRows resizes it to the table's width before
    // setData.
    resize(Window::kWidth, 100);
}

// Measures with the label's own font and text, so it agrees with stripTop only while the content
// label keeps kContentFont.
int StoreAppraisalCell::wrappedHeight(QLabel* label, int width)
{
    return TextLayout::wrappedHeight(label->font(), label->text(), width);
}

int StoreAppraisalCell::stripTop(const QString& content, int width)
{
    const int inner = qMax(0, width - 2 * kMargin);
    return kContentTop + TextLayout::wrappedHeight(TextLayout::labelFont(kContentFont), content, inner) + 8;
}

int StoreAppraisalCell::heightBeforeExtra(const QString& content, bool photos, int width)
{
    // With photos, the same example gives 106 + 100 = 206; without them, 116.
    return stripTop(content, width) + (photos ? kStripWithPhotos : kStripWithoutPhotos);
}

int StoreAppraisalCell::heightFor(const StoreAppraisal& appraisal, int width)
{
    int y = heightBeforeExtra(appraisal.content(), !appraisal.photoUrls().isEmpty(), width);
    // Only the first reply's text counts, matching the single reply shown; replyBottom continues
    // from the bottom of the strip.
    if (appraisal.hasReply())
        y = StoreDetailReplyCell::replyBottom(y, appraisal.replies().value(0).content, width);
    // The same 4 px bottom padding as layoutContents, so without a reply the example row is 210.
    return y + 4;
}

void StoreAppraisalCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_appraiseNameLabel->clear();
    m_appraiseTimeLabel->clear();
    m_contentLabel->clear();
    m_scroeStarView->setScore(0.0f, false, false);
    m_scroeStarView->setAccessibleName(QString());
    m_imageModelArray.clear();
    clearThumbnails();
    m_stripHeight = kStripWithoutPhotos;
    m_imageScrollView->setContentSize(QSize(0, 0));
    m_imageScrollView->hide();
    // A press begun on an old thumbnail must not turn into a tap after the row shows another
    // appraisal.
    m_pressed = nullptr;
    // Photos open full screen close by themselves; they are no longer this row's.
    m_backScrollView = nullptr;
}

void StoreAppraisalCell::clearThumbnails()
{
    // Deleting a thumbnail also drops the picture it was waiting for.
    for (const QPointer<ImageView>& thumbnail : std::as_const(m_thumbnails))
        delete thumbnail.data();
    m_thumbnails.clear();
    // Then the subclass may drop or reset its holder widget.
    clearThumbnailHolder();
}

void StoreAppraisalCell::setData(const StoreAppraisal& appraisal)
{
    m_appraiseNameLabel->setText(appraisal.userName());
    m_appraiseTimeLabel->setText(appraisal.addTime());
    m_contentLabel->setText(appraisal.content());
    // markAll runs 0 to 5 and the star view takes a fraction, so a mark of 4 becomes 0.8.
    m_scroeStarView->setScore(float(appraisal.markAll() / 5.0), true, false);
    // The stars are read as the row's mark ("4星"), between name and text.
    const double stars = std::round(double(m_scroeStarView->score()) * 50.0) / 10.0;
    m_scroeStarView->setAccessibleName(QStringLiteral("%1星").arg(QString::number(stars)));
    m_imageModelArray = appraisal.photoUrls();

    // The strip starts from nothing: a row shown again loses the
    // thumbnails of the appraisal it showed before.
    clearThumbnails();

    const int count = int(m_imageModelArray.size());
    if (count > 0) {
        m_stripHeight = kStripWithPhotos;
        // Asked for after the old thumbnails are gone, with the count so the subclass can size or
        // make the holder.
        QWidget* holder = thumbnailHolder(count);
        for (int i = 0; i < count; ++i) {
            auto* thumbnail = new ImageView(placeholder(), holder);
            // The tag is captured by value, so each thumbnail opens its own photo.
            Accessibility::makeButton(thumbnail, QStringLiteral("评价图片%1").arg(i + 1),
                                      [this, tag = i + 1] { imageviewClicked(tag); });
            // The same tag stored for tagOf, which the mouse path in eventFilter uses.
            thumbnail->setProperty(kTag, i + 1);
            // Thumbnails sit kThumbStep apart: the third starts at x 180 and is 80 wide, leaving
            // 10 px gaps.
            thumbnail->setGeometry(i * kThumbStep, 0, kThumbSize, kThumbSize);
            thumbnail->setContentMode(ImageView::ContentMode::AspectFill);
            // The cell watches the thumbnail's mouse events to turn a press and release into a
            // tap.
            thumbnail->installEventFilter(this);
            styleThumbnail(thumbnail);
            RemoteImageLoader::instance().setImageWithURL(thumbnail, QUrl(m_imageModelArray.at(i)), placeholder());
            thumbnail->show();
            m_thumbnails << thumbnail;
        }
        // Content width covers every thumbnail: three photos make 270.
        m_imageScrollView->setContentSize(QSize(count * kThumbStep, 0));
        // Back to the first thumbnail, since a reused row may have been scrolled.
        m_imageScrollView->setContentOffset(QPoint(0, 0));
        m_imageScrollView->show();
    } else {
        m_stripHeight = kStripWithoutPhotos;
        m_imageScrollView->setContentSize(QSize(0, 0));
        m_imageScrollView->hide();
    }
    // The subclass fills what follows the strip before the layout, since layoutExtra measures it.
    fillExtra(appraisal);
    layoutContents(width(), true);
}

QList<ImageView*> StoreAppraisalCell::thumbnails() const
{
    QList<ImageView*> list;
    for (const QPointer<ImageView>& thumbnail : m_thumbnails)
        if (thumbnail)
            list << thumbnail.data();
    return list;
}

int StoreAppraisalCell::tagOf(const QWidget* thumbnail)
{
    // 0 for null or for a widget without the property; with startAtTapped this clamps to the first
    // photo.
    return thumbnail ? thumbnail->property(kTag).toInt() : 0;
}

void StoreAppraisalCell::imageviewClicked(int tag)
{
    const int count = int(m_imageModelArray.size());
    if (count == 0)
        return;
    // Any viewer still open from this cell is closed first, so the cell holds at most one.
    goBackToReminVC();

    const ViewerStyle style = viewerStyle();
    ViewController* screen = owningViewController(this);
    QWidget* host = screen;
    // The viewer covers the screen's view controller, or its navigation controller when the style
    // covers the bar; with neither it goes on the cell's window.
    if (screen && style.coverNavigationBar && screen->navigationController())
        host = screen->navigationController();
    if (!host)
        host = window();
    const QSize screenSize = host->window() ? host->window()->size() : QSize(Window::kWidth, Window::kHeight);
    const int w = screenSize.width();
    const int h = screenSize.height();

    auto* viewer = new PhotoViewer(host, QStringLiteral("评价图片"));
    viewer->setGeometry(0, 0, w, h);
    viewer->setPagingEnabled(style.paging);
    // One screen width per photo: three photos at width 375 make 1125.
    viewer->setContentSize(QSize(w * count, 0));
    for (int i = 0; i < count; ++i) {
        // With height 667, fitted frames run from y 66 with height 533; otherwise from y 130 with
        // height 367.
        const QRect frame = style.fitPhotos ? QRect(i * w, int(0.1 * h), w, int(0.8 * h))
                                            : QRect(i * w, 130, w, qMax(0, h - 300));
        viewer->addPhoto(m_imageModelArray.at(i), frame, style.fitPhotos);
    }
    if (style.startAtTapped)
        viewer->setContentOffset(QPoint(qBound(0, tag - 1, count - 1) * w, 0));
    viewer->show();
    viewer->raise();
    // Kept so goBackToReminVC can close it; the QPointer turns null once the viewer is destroyed.
    m_backScrollView = viewer;
}

void StoreAppraisalCell::goBackToReminVC()
{
    // Only the PhotoViewer made in imageviewClicked is ever stored here, so the cast matches; null
    // when none is open.
    if (auto* viewer = static_cast<PhotoViewer*>(m_backScrollView.data()))
        viewer->closeViewer();
    // Cleared at once instead of waiting for the viewer to be destroyed.
    m_backScrollView = nullptr;
}

int StoreAppraisalCell::fittingHeight(int width)
{
    // Measures without moving any view, by the same path as the real layout, so the two heights
    // never differ.
    return layoutContents(width, false);
}

int StoreAppraisalCell::layoutExtra(int top, int, bool)
{
    // Nothing follows the strip by default, so the bottom is where the strip ends.
    return top;
}

int StoreAppraisalCell::layoutContents(int width, bool apply)
{
    const int inner = qMax(0, width - 2 * kMargin);
    // From the label's font, while y below comes from stripTop's fixed font; the two agree while
    // the label keeps kContentFont.
    const int contentHeight = wrappedHeight(m_contentLabel, inner);
    int y = stripTop(m_contentLabel->text(), width);
    if (apply) {
        // The name gets the inner width less the time column: at 375 that is 345 − 150 = 195.
        m_appraiseNameLabel->setGeometry(kMargin, 12, qMax(0, inner - kTimeWidth), 18);
        m_appraiseTimeLabel->setGeometry(width - kMargin - kTimeWidth, 12, kTimeWidth, 18);
        m_scroeStarView->setGeometry(kMargin, 36, 75, 14);
        m_contentLabel->setGeometry(kMargin, kContentTop, inner, contentHeight);
        // The strip is given the thumbnail height even without photos; it is hidden then, and only
        // m_stripHeight moves y on.
        m_imageScrollView->setGeometry(kMargin, y, inner, kThumbSize);
    }
    y += m_stripHeight;
    y = layoutExtra(y, width, apply);
    return y + 4;
}

bool StoreAppraisalCell::eventFilter(QObject* watched, QEvent* event)
{
    auto* thumbnail = qobject_cast<ImageView*>(watched);
    if (thumbnail && m_thumbnails.contains(thumbnail)) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is only remembered, not consumed, so the base class still sees it.
            m_pressed = thumbnail;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed == thumbnail) {
            m_pressed = nullptr;
            // And only inside it, so dragging off the thumbnail cancels the tap.
            if (thumbnail->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                imageviewClicked(tagOf(thumbnail));
            // The matched release is consumed even when it lands outside.
            return true;
        }
    }
    return TableViewCell::eventFilter(watched, event);
}

void StoreAppraisalCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // Each width change lays the row out again, since the text wraps differently.
    layoutContents(width(), true);
}
