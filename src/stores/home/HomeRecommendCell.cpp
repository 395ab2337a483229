/*
 * Builds the home page's three-picture recommendation row: a tall picture on the left and two
 * stacked on the right, split by a one-point gap. Each picture starts on a half-scale placeholder
 * and takes its address from the "img" entry that setInfoArray hands it. Taps reach tapAction in
 * two ways: through the accessibility button action, or through this cell's event filter on each
 * picture, which fires on a left release over the same picture that was pressed. tapAction then
 * passes the picture's index to the click block.
 */
#include "stores/home/HomeRecommendCell.h"

#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "stores/home/HomeViewsCommon.h"

#include <QMouseEvent>
#include <cmath>

namespace {
const int kGap = 1;

// The files are drawn for a screen twice as dense as the cell's points:
// at full size each would hold half a megabyte at start.
QPixmap placeholder(int index)
{
    // Only index 0, the large left picture, uses placehold1; indexes 1 and 2 share placehold2.
    return Images::scaled(index == 0 ? QStringLiteral("placehold1") : QStringLiteral("placehold2"), 0.5);
}
} // namespace

HomeRecommendCell::HomeRecommendCell(QWidget* parent)
    : TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    for (int i = 0; i < 3; ++i) {
        auto* view = new ImageView(placeholder(i), this);
        view->setContentMode(ImageView::ContentMode::AspectFill);
        // eventFilter reads this tag back to know which picture a release landed on.
        view->setProperty("tag", i);
        Accessibility::makeButton(view, QStringLiteral("热门推荐%1").arg(i + 1), [this, i] { tapAction(i); });
        view->installEventFilter(this);
        m_imageViews[i] = view;
    }
    // The start size is the screen width by half of it, the same height() the table uses for the
    // row: a width of 375 gives lround(187.5) = 188.
    resize(int(HomeViews::screenWidth()), int(std::lround(height())));
}

double HomeRecommendCell::height()
{
    return HomeViews::screenWidth() * 0.5;
}

void HomeRecommendCell::setInfoArray(const QVariantList& infoArray)
{
    // Pictures past the list's end get an empty address along with their placeholder.
    for (int i = 0; i < 3; ++i) {
        const QString address = i < infoArray.size()
            ? HomeViews::textOf(infoArray.at(i).toMap(), QStringLiteral("img"))
            : QString();
        RemoteImageLoader::instance().setImageWithURL(m_imageViews[i], QUrl(address), placeholder(i));
    }
}

void HomeRecommendCell::tapAction(int tag)
{
    if (m_clickBlock) {
        // The block is copied before it runs, so it stays alive even if the call replaces
        // m_clickBlock.
        auto block = m_clickBlock;
        block(tag);
    }
}

bool HomeRecommendCell::eventFilter(QObject* watched, QEvent* event)
{
    auto* view = qobject_cast<ImageView*>(watched);
    if (!view)
        return TableViewCell::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The press is consumed and remembered, so the tap fires only on a matching release.
            m_pressed = view;
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && m_pressed == view) {
            m_pressed = nullptr;
            // A release dragged off the picture clears the press but fires nothing.
            if (view->rect().contains(me->position().toPoint()))
                tapAction(view->property("tag").toInt());
            return true;
        }
    }
    return TableViewCell::eventFilter(watched, event);
}

void HomeRecommendCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    const int h = QWidget::height();
    // For a 375 by 188 cell: the left picture is 187 wide and the right column starts at 188, 187
    // wide. The top picture is (187) / 2 = 93 high; the bottom one starts at 94 and is 94 high.
    const int leftWidth = (w - kGap) / 2;
    const int rightLeft = leftWidth + kGap;
    const int topHeight = (h - kGap) / 2;
    m_imageViews[0]->setGeometry(0, 0, leftWidth, h);
    m_imageViews[1]->setGeometry(rightLeft, 0, w - rightLeft, topHeight);
    m_imageViews[2]->setGeometry(rightLeft, topHeight + kGap, w - rightLeft, h - topHeight - kGap);
}
