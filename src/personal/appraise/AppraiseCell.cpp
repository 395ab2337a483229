/*
 * Lays out one row of the user's appraisals by hand. setData() fills the labels, stars and
 * accessible name from a record and rebuilds the photo strip. layoutViews() places every part from
 * fixed offsets plus the wrapped height of the content. heightFor() repeats the same arithmetic
 * from the record alone, so the table can size a row without building one; the two must change
 * together. prepareForReuse() empties every part and drops the shop-name callback, so a reused row
 * carries nothing from its last record.
 */
#include "personal/appraise/AppraiseCell.h"

#include "common/lists/RXStarRatingView.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kNameTop = 10;
constexpr int kNameHeight = 22;
constexpr int kStarsTop = 38;
constexpr int kContentTop = 60;
constexpr int kContentFont = 14;
constexpr int kTimeWidth = 140;
constexpr int kGap = 8;
constexpr int kBottom = 10;
const char* const kTag = "tag";

// The label and contentHeight() both use this font, so the measured height matches what the label
// draws.
QFont contentFont()
{
    QFont font;
    font.setPixelSize(kContentFont);
    return font;
}

// Measures the wrapped text inside a very tall box at the given width. Empty text or no width
// gives 0, and the strip then starts right after the gap.
int contentHeight(const QString& text, int width)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    const QFontMetrics metrics(contentFont());
    return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text).height();
}

QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}

} // namespace

AppraiseCell::AppraiseCell(QWidget* parent)
    : TableViewCell(parent)
    , m_shopNameButton(new QPushButton(this))
    , m_timeLabel(makeLabel(this, 12, QColor(153, 153, 153), Qt::AlignRight))
    , m_scroeStarView(new RXStarRatingView(this))
    , m_contentLabel(makeLabel(this, kContentFont, QColor(51, 51, 51)))
    , m_imageScrollView(new PagingScrollView(this))
{
    setSelectionStyle(SelectionStyle::None);
    m_shopNameButton->setFlat(true);
    m_shopNameButton->setCursor(Qt::PointingHandCursor);
    m_shopNameButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                                   " color: rgb(51, 51, 51); font-size: 15px; text-align: left; }"));
    // The callback is read at click time, so one set after construction, or cleared on reuse,
    // takes effect.
    connect(m_shopNameButton, &QPushButton::clicked, this, [this] {
        if (m_touchShopNameBlock)
            m_touchShopNameBlock();
    });
    m_scroeStarView->setAccessibleName(QStringLiteral("评分"));
    m_contentLabel->setFont(contentFont());
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_imageScrollView->setAccessibleName(QStringLiteral("评价图片"));
    // The row's name says these.
    Accessibility::foldCaption(m_contentLabel);
    Accessibility::foldCaption(m_timeLabel);
    // Gives layoutViews() a width before the table sets one.
    resize(Window::kWidth, 100);
}

void AppraiseCell::setData(const AppraisalRecord& record)
{
    m_shopNameButton->setText(record.storeName());
    m_shopNameButton->setAccessibleName(record.storeName());
    m_timeLabel->setText(record.addTime());
    m_contentLabel->setText(record.content());
    const double mark = record.markAll();
    // The record's mark is out of 5 and the star view takes 0 to 1, so a 4 becomes 0.8.
    m_scroeStarView->setScore(float(mark / 5.0), true, false);
    m_scroeStarView->setAccessibleDescription(QString::number(mark));
    // The row is one element for a reader: the store, the mark, the words
    // and the time; the list reaches it by key though nothing is pressed.
    QStringList words{record.storeName(), QStringLiteral("%1星").arg(mark), record.content(), record.addTime()};
    // Drops empty parts so the joined name has no doubled spaces.
    words.removeAll(QString());
    setAccessibleName(TextLayout::clipped(words.join(QLatin1Char(' ')), TextLayout::kParagraphLimit));

    // A reused cell still holds the last record's photo views, so they go before the new ones are
    // made.
    clearPhotos();
    const QStringList urls = record.photoUrls();
    for (int i = 0; i < urls.size(); ++i) {
        // Each view shows the placeholder until the loader replaces it. Its x is 15 + 90 × i, so
        // the third photo sits at 195.
        auto* view = new ImageView(placeholder(), m_imageScrollView->contentView());
        view->setProperty(kTag, i + 1);
        view->setAccessibleName(QStringLiteral("评价图片%1").arg(i + 1));
        view->setContentMode(ImageView::ContentMode::AspectFill);
        view->setGeometry(kMargin + kThumbStep * i, 0, kThumbSize, kThumbSize);
        RemoteImageLoader::instance().setImageWithURL(view, QUrl(urls.at(i)), placeholder());
        view->show();
        m_photoViews << view;
    }
    m_stripHeight = urls.isEmpty() ? 0 : kThumbSize;
    // Covers the last thumbnail plus a trailing margin: three photos give 90 × 3 + 15 = 285, ten
    // past the third photo's right edge at 275.
    m_imageScrollView->setContentSize(QSize(urls.isEmpty() ? 0 : kThumbStep * int(urls.size()) + kMargin, 0));
    // A reused row would otherwise keep the scroll position of its last record.
    m_imageScrollView->setContentOffset(QPoint(0, 0));
    m_imageScrollView->setVisible(!urls.isEmpty());
    layoutViews();
}

void AppraiseCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_touchShopNameBlock = nullptr;
    m_shopNameButton->setText(QString());
    m_shopNameButton->setAccessibleName(QString());
    setAccessibleName(QString());
    m_timeLabel->clear();
    m_contentLabel->clear();
    m_scroeStarView->setScore(0.0f, false, false);
    clearPhotos();
    m_stripHeight = 0;
    m_imageScrollView->hide();
}

void AppraiseCell::clearPhotos()
{
    // A photo still loading is dropped with its view.
    for (const QPointer<ImageView>& view : std::as_const(m_photoViews))
        delete view.data();
    m_photoViews.clear();
}

QList<ImageView*> AppraiseCell::photoViews() const
{
    QList<ImageView*> views;
    for (const QPointer<ImageView>& view : m_photoViews)
        if (view)
            views << view.data();
    return views;
}

// With no photos and 40 pixels of text: 60 + 40 + 8 + 0 + 10 = 118. Photos add 80 + 8 for the
// strip.
int AppraiseCell::heightFor(const AppraisalRecord& record, int width)
{
    const int text = contentHeight(record.content(), width - 2 * kMargin);
    const int strip = record.photoUrls().isEmpty() ? 0 : kThumbSize + kGap;
    return kContentTop + text + kGap + strip + kBottom;
}

void AppraiseCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    layoutViews();
}

void AppraiseCell::layoutViews()
{
    const int w = width();
    const int inner = qMax(0, w - 2 * kMargin);
    // The name leaves 140 pixels on the right for the time. In a 375-pixel row, inner is 345, the
    // name is 205 wide and the time starts at 220.
    m_shopNameButton->setGeometry(kMargin, kNameTop, qMax(0, inner - kTimeWidth), kNameHeight);
    m_timeLabel->setGeometry(w - kMargin - kTimeWidth, kNameTop, kTimeWidth, kNameHeight);
    m_scroeStarView->setGeometry(kMargin, kStarsTop, 75, 14);
    const int text = contentHeight(m_contentLabel->text(), inner);
    m_contentLabel->setGeometry(kMargin, kContentTop, inner, text);
    // Starts at the same offset heightFor() adds up: content top, text height, gap.
    m_imageScrollView->setGeometry(0, kContentTop + text + kGap, w, m_stripHeight);
}
