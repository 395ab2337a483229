/*
 * The lists' load-more footer, built on RefreshAutoFooter. prepare sets a 50-point height and
 * makes the grey title and the hidden spinner through KPRefreshLook. placeSubviews centres the
 * title and puts the spinner on the title's centre. setState shows a text or the spinner for each
 * state. The factory attaches the action and calls ensurePrepared before handing the footer out.
 */
#include "common/lists/KPRefreshAutoFooter.h"

#include "common/lists/KPActivityIndicatorView.h"
#include "common/lists/KPRefreshLook.h"

#include <QLabel>

namespace {
const int kHeight = 50;
const int kTitleTop = 18;
const int kTitleWidth = 150;
const int kTitleHeight = 14;
}

KPRefreshAutoFooter* KPRefreshAutoFooter::footerWithRefreshingTarget(QObject* target, std::function<void()> action)
{
    auto* footer = new KPRefreshAutoFooter;
    footer->setRefreshingTarget(target, std::move(action));
    footer->ensurePrepared();
    return footer;
}

KPRefreshAutoFooter::KPRefreshAutoFooter(QWidget* parent)
    : RefreshAutoFooter(parent)
{
}

void KPRefreshAutoFooter::prepare()
{
    RefreshAutoFooter::prepare();
    setComponentHeight(kHeight);
    resize(width(), kHeight);

    m_titleLabel = KPRefreshLook::makeTitleLabel(this);
    m_loading = KPRefreshLook::makeSpinner(this);
    placeSubviews();
}

void KPRefreshAutoFooter::placeSubviews()
{
    RefreshAutoFooter::placeSubviews();
    // Before prepare has made the title there is nothing to place.
    if (!m_titleLabel)
        return;
    // The title is centred across the width, 18 from the top: on a 375-wide footer it spans x 112
    // to 262.
    m_titleLabel->setGeometry((width() - kTitleWidth) / 2, kTitleTop, kTitleWidth, kTitleHeight);
    KPRefreshLook::centreSpinner(m_loading, QRectF(m_titleLabel->geometry()).center());
}

void KPRefreshAutoFooter::setState(State state)
{
    ensurePrepared();
    // ensurePrepared runs first so the label and spinner exist. A repeated state returns here, so
    // a second Refreshing does not restart the spinner.
    if (state == this->state())
        return;
    RefreshAutoFooter::setState(state);
    switch (state) {
    case State::Idle:
        m_loading->stopAnimation();
        KPRefreshLook::showText(m_titleLabel, m_loading, QStringLiteral("上拉加载更多"));
        break;
    case State::Pulling:
        KPRefreshLook::showText(m_titleLabel, m_loading, QStringLiteral("松开即可加载更多"));
        break;
    case State::Refreshing:
        KPRefreshLook::showSpinner(m_titleLabel, m_loading);
        break;
    case State::WillRefresh:
        break;
    case State::NoMoreData:
        KPRefreshLook::showText(m_titleLabel, m_loading, QStringLiteral("没有更多数据了"));
        break;
    }
}
