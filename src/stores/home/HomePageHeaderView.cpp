#include "stores/home/HomePageHeaderView.h"

#include "platform/ui/CycleBannerView.h"
#include "platform/ui/Images.h"
#include "stores/home/HomeViewsCommon.h"

#include <cmath>

HomePageHeaderView::HomePageHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_bannerView(new CycleBannerView(this))
{
    const int w = int(HomeViews::screenWidth());
    const int h = int(std::lround(height()));
    resize(w, h);
    m_bannerView->setGeometry(0, 0, w, h);
    m_bannerView->setAccessibleName(QStringLiteral("热门活动"));
    // The file is drawn at twice the banner's points; at that size it would
    // hold a megabyte.
    m_bannerView->setPlaceholderImage(Images::scaled(QStringLiteral("defaultBanner"), 0.5));
    m_bannerView->setAutoScrollTimeInterval(3.0);
    m_bannerView->setCurrentPageDotImage(Images::named(QStringLiteral("home_dot_s")));
    m_bannerView->setPageDotImage(Images::named(QStringLiteral("home_dot")));
}

double HomePageHeaderView::height()
{
    return HomeViews::screenWidth() * 0.5;
}

void HomePageHeaderView::setInfoArray(const QVariantList& infoArray)
{
    // An entry without a picture keeps its place (showing the placeholder),
    // so that a tap's index still names the entry the screen holds.
    QStringList thumbs;
    for (const QVariant& entry : infoArray)
        thumbs << HomeViews::textOf(entry.toMap(), QStringLiteral("thumb"));
    m_bannerView->setImageURLStringsGroup(thumbs);
    if (m_clickBlock)
        m_bannerView->setClickItemOperationBlock(m_clickBlock);
}

void HomePageHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bannerView->setGeometry(0, 0, width(), QWidget::height());
}
