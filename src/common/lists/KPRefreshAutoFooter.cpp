#include "common/lists/KPRefreshAutoFooter.h"

#include "common/lists/KPActivityIndicatorView.h"
#include "platform/ui/Images.h"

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

    m_titleLabel = new QLabel(this);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(156, 156, 156));
    m_titleLabel->setPalette(pal);
    QFont font = m_titleLabel->font();
    font.setPixelSize(14);
    font.setBold(true);
    m_titleLabel->setFont(font);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_loading = new KPActivityIndicatorView(Images::named(QStringLiteral("jvhua_hui")), this);
    m_loading->hide();
    placeSubviews();
}

void KPRefreshAutoFooter::placeSubviews()
{
    RefreshAutoFooter::placeSubviews();
    if (!m_titleLabel)
        return;
    m_titleLabel->setGeometry((width() - kTitleWidth) / 2, kTitleTop, kTitleWidth, kTitleHeight);
    const QPointF centre = QRectF(m_titleLabel->geometry()).center();
    const QSize spinner = m_loading->size();
    m_loading->move(qRound(centre.x() - spinner.width() / 2.0), qRound(centre.y() - spinner.height() / 2.0));
}

void KPRefreshAutoFooter::setState(State state)
{
    ensurePrepared();
    if (state == this->state())
        return;
    RefreshAutoFooter::setState(state);
    switch (state) {
    case State::Idle:
        m_loading->stopAnimation();
        m_titleLabel->show();
        m_loading->hide();
        m_titleLabel->setText(QStringLiteral("上拉加载更多"));
        break;
    case State::Pulling:
        m_titleLabel->show();
        m_loading->hide();
        m_titleLabel->setText(QStringLiteral("松开即可加载更多"));
        break;
    case State::Refreshing:
        m_titleLabel->hide();
        m_loading->show();
        m_loading->startAnimation();
        break;
    case State::WillRefresh:
        break;
    case State::NoMoreData:
        m_titleLabel->show();
        m_loading->hide();
        m_titleLabel->setText(QStringLiteral("没有更多数据了"));
        break;
    }
}
