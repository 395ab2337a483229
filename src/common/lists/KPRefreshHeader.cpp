/*
 * The lists' pull-down header, built on RefreshHeader. prepare sets a 75-point height and adds a
 * picture above the grey title and the hidden spinner from KPRefreshLook. placeSubviews centres
 * the picture 19 from the top and puts both the title and the spinner on one point 27 below the
 * picture's centre, so the spinner takes the text's place. setState swaps text and spinner for
 * each state.
 */
#include "common/lists/KPRefreshHeader.h"

#include "common/lists/KPActivityIndicatorView.h"
#include "common/lists/KPRefreshLook.h"
#include "platform/ui/Images.h"
#include "platform/image/ImageView.h"

#include <QLabel>

namespace {
const int kHeight = 75;
const int kImageTop = 19;
const int kTitleBelowImageCentre = 27;
const int kTitleWidth = 150;
const int kTitleHeight = 14;
}

KPRefreshHeader* KPRefreshHeader::headerWithRefreshingTarget(QObject* target, std::function<void()> action)
{
    auto* header = new KPRefreshHeader;
    header->setRefreshingTarget(target, std::move(action));
    header->ensurePrepared();
    return header;
}

KPRefreshHeader::KPRefreshHeader(QWidget* parent)
    : RefreshHeader(parent)
{
}

void KPRefreshHeader::prepare()
{
    RefreshHeader::prepare();
    setComponentHeight(kHeight);
    resize(width(), kHeight);

    m_bgImageView = new ImageView(Images::named(QStringLiteral("refresh_bg")), this);
    // The picture keeps its proportions inside the box placeSubviews gives it, which is the
    // picture's own point size.
    m_bgImageView->setContentMode(ImageView::ContentMode::AspectFit);

    m_titleLabel = KPRefreshLook::makeTitleLabel(this);
    m_loading = KPRefreshLook::makeSpinner(this);
    placeSubviews();
}

void KPRefreshHeader::placeSubviews()
{
    RefreshHeader::placeSubviews();
    // Before prepare has made the picture there is nothing to place.
    if (!m_bgImageView)
        return;
    const QSize imageSize = ImageView::pointSize(m_bgImageView->image());
    m_bgImageView->setGeometry((width() - imageSize.width()) / 2, kImageTop, imageSize.width(), imageSize.height());

    const QPointF imageCentre = QRectF(m_bgImageView->geometry()).center();
    // Example: a 40-high picture at top 19 has its centre at y 39. The title centre is then at 66,
    // and the 14-high title spans 59 to 73, inside the 75 height.
    const QPointF titleCentre = imageCentre + QPointF(0, kTitleBelowImageCentre);
    m_titleLabel->setGeometry(qRound(titleCentre.x() - kTitleWidth / 2.0), qRound(titleCentre.y() - kTitleHeight / 2.0),
                              kTitleWidth, kTitleHeight);

    KPRefreshLook::centreSpinner(m_loading, titleCentre);
}

void KPRefreshHeader::setState(State state)
{
    ensurePrepared();
    if (state == this->state())
        return;
    RefreshHeader::setState(state);
    switch (state) {
    case State::Idle:
        m_loading->stopAnimation();
        KPRefreshLook::showText(m_titleLabel, m_loading, QStringLiteral("下拉刷新数据"));
        break;
    case State::Pulling:
        KPRefreshLook::showText(m_titleLabel, m_loading, QStringLiteral("松开即可刷新"));
        break;
    case State::Refreshing:
        KPRefreshLook::showSpinner(m_titleLabel, m_loading);
        break;
    case State::WillRefresh:
    // The header has no text for these states and keeps whatever it already shows.
    case State::NoMoreData:
        break;
    }
}
