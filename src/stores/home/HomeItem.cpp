/*
 * Draws one category tile and turns a left-button press and release on it into a tap. The
 * constructor shows a built-in title and icon. setInfoDic later swaps in a category's remote icon,
 * name and id, and tap() hands that id and name to the click block. Child views ignore the mouse
 * so every press reaches this widget, which highlights the background between press and release.
 */
#include "stores/home/HomeItem.h"

#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "stores/home/HomeViewsCommon.h"

#include <QLabel>
#include <QMouseEvent>
#include <cmath>

namespace {
const double kBackgroundRatio = 0.65;
const double kIconRatio = 0.45;
const int kTitleGap = 8;
const int kTitleWidth = 52;
const int kTitleHeight = 13;
} // namespace

HomeItem::HomeItem(const QRect& frame, const QString& title, const QString& imageName, QWidget* parent)
    : QWidget(parent)
    , m_bgImagView(new ImageView(Images::named(QStringLiteral("home_btnbg")), this))
    , m_itemImageView(new ImageView(Images::named(imageName), this))
    , m_titleLabel(new QLabel(title, this))
{
    m_bgImagView->setHighlightedImage(Images::named(QStringLiteral("home_btnbg_s")));
    m_itemImageView->setContentMode(ImageView::ContentMode::AspectFit);
    QFont font = m_titleLabel->font();
    font.setPixelSize(13);
    m_titleLabel->setFont(font);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(34, 34, 34));
    m_titleLabel->setPalette(pal);
    for (QWidget* child : {static_cast<QWidget*>(m_bgImagView), static_cast<QWidget*>(m_itemImageView),
                           static_cast<QWidget*>(m_titleLabel)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Accessibility activation goes through the same tap() as a mouse release.
    Accessibility::makeButton(this, title, [this] { tap(); });
    setGeometry(frame);
    layoutViews();
}

void HomeItem::layoutViews()
{
    const double w = width();
    // Worked example at width 94: the square background is round(61.1) = 61 wide at x =
    // round(16.5) = 17. The icon is round(27.45) = 27, centred on it. The 52-wide title sits at x
    // = 47 + 1 - 26 = 22, y = 60 + 1 + 8 = 69.
    const int side = int(std::lround(w * kBackgroundRatio));
    const QRect background(int(std::lround((w - side) / 2)), 0, side, side);
    m_bgImagView->setGeometry(background);
    const int icon = int(std::lround(side * kIconRatio));
    QRect iconFrame(0, 0, icon, icon);
    iconFrame.moveCenter(background.center());
    m_itemImageView->setGeometry(iconFrame);
    m_titleLabel->setGeometry(background.center().x() + 1 - kTitleWidth / 2, background.bottom() + 1 + kTitleGap,
                              kTitleWidth, kTitleHeight);
}

void HomeItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void HomeItem::setInfoDic(const QVariantMap& infoDic)
{
    m_infoDic = infoDic;
    const QString pic = HomeViews::textOf(infoDic, QStringLiteral("pic"));
    RemoteImageLoader::instance().setImageWithURL(m_itemImageView, QUrl(pic));
    m_cateName = HomeViews::textOf(infoDic, QStringLiteral("cate_name"));
    m_cateId = HomeViews::textOf(infoDic, QStringLiteral("cate_id"));
    m_titleLabel->setText(m_cateName);
    // Without a category name the tile is still announced with a generic word, while the label
    // itself shows empty.
    setAccessibleName(m_cateName.isEmpty() ? QStringLiteral("分类") : m_cateName);
}

void HomeItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // m_pressed ties a release to a press that started on this tile; a release without one goes to
    // the base class.
    m_pressed = true;
    m_bgImagView->setHighlighted(true);
    event->accept();
}

void HomeItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_bgImagView->setHighlighted(false);
    event->accept();
    // Letting go off the tile is a cancelled touch.
    if (rect().contains(event->position().toPoint()))
        tap();
}

void HomeItem::tap()
{
    if (m_clickBlock) {
        // Copied before the call so the block outlives a callback that replaces m_clickBlock.
        auto block = m_clickBlock;
        block(m_cateId, m_cateName);
    }
}
