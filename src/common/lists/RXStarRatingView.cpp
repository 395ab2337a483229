/*
 * A star rating drawn as two stacked rows of the same star layout. The grey row covers the whole
 * view. The filled row on top holds stars placed for the full width but is itself only score ×
 * width wide, so it cuts off partway and partial stars show. A score from setScore or from the
 * mouse is rounded to two decimals, the foreground is resized, and the delegate is told.
 */
#include "common/lists/RXStarRatingView.h"

#include "platform/ui/Images.h"
#include "common/lists/StarRatingViewDelegate.h"
#include "platform/Scheduler.h"
#include "platform/image/ImageView.h"

#include <QMouseEvent>

namespace {
const double kAnimationSeconds = 0.2;
}

RXStarRatingView::RXStarRatingView(QWidget* parent)
    : RXStarRatingView(5, parent)
{
}

RXStarRatingView::RXStarRatingView(int numberOfStar, QWidget* parent)
    : QWidget(parent)
    , m_numberOfStar(qMax(1, numberOfStar))
{
    commonInit();
}

void RXStarRatingView::commonInit()
{
    m_starBackgroundView = buidlStarViewWithImageName(QStringLiteral("nav_nostar"));
    m_starForegroundView = buidlStarViewWithImageName(QStringLiteral("nav_star"));
    // Both rows let touches through to this view.
    m_starBackgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_starForegroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeForeground();
}

QWidget* RXStarRatingView::buidlStarViewWithImageName(const QString& imageName)
{
    auto* view = new QWidget(this);
    view->setGeometry(rect()); // children are clipped to it
    const QPixmap star = Images::named(imageName);
    for (int i = 0; i < m_numberOfStar; ++i)
        new ImageView(star, view);
    placeStars(view);
    return view;
}

void RXStarRatingView::placeStars(QWidget* starView)
{
    const int w = width();
    const int h = height();
    const int n = m_numberOfStar;
    int i = 0;
    for (QObject* child : starView->children()) {
        if (auto* image = qobject_cast<ImageView*>(child)) {
            // Each star spans from w·i/n to w·(i+1)/n in integer steps, so no gaps open between
            // stars. For example, 5 stars in 72 points are 14, 14, 15, 14 and 15 wide.
            const int x = w * i / n;
            image->setGeometry(x, 0, w * (i + 1) / n - x, h);
            ++i;
        }
    }
}

void RXStarRatingView::placeForeground()
{
    // A score of 0.7 on a 72-wide view gives a 50-point foreground (qRound of 50.4), which ends
    // halfway through the fourth star.
    m_starForegroundView->setGeometry(0, 0, qRound(m_score * width()), height());
}

void RXStarRatingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_starBackgroundView->setGeometry(rect());
    placeStars(m_starBackgroundView);
    // The foreground's stars keep the full width; its own width clips them.
    placeStars(m_starForegroundView);
    placeForeground();
}

StarRatingViewDelegate* RXStarRatingView::delegate() const
{
    // A delegate that is a QObject is watched through the QPointer; once it is destroyed, the raw
    // pointer is no longer handed out. A delegate that is not a QObject is returned as set.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void RXStarRatingView::setDelegate(StarRatingViewDelegate* delegate)
{
    // Weak: a delegate that is a QObject is forgotten when it is destroyed.
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void RXStarRatingView::setScore(float score, bool animation, bool isMovw)
{
    m_isMove = isMovw;
    setScore(score, animation, std::function<void(bool)>());
}

void RXStarRatingView::setScore(float score, bool animation, std::function<void(bool)> completion)
{
    const float clamped = qBound(0.0f, score, 1.0f);
    const QPointF point(clamped * width(), 0);
    if (width() <= 0) {
        // Not laid out yet: keep the fraction, the width follows on resize.
        m_score = QString::asprintf("%0.2f", double(clamped)).toFloat();
        placeForeground();
        if (StarRatingViewDelegate* d = delegate())
            d->starRatingView(this, m_score);
    } else {
        changeStarForegroundViewWithPoint(point);
    }
    // Without animation, or without a completion, nothing is called back.
    if (animation && completion) {
        Scheduler::instance().after(kAnimationSeconds, this, [completion] { completion(true); });
    }
}

void RXStarRatingView::changeStarForegroundViewWithPoint(const QPointF& point)
{
    const qreal w = width();
    if (w <= 0)
        return;
    // Points outside the view are clamped, so a lift past the right edge reports 1 and one past
    // the left edge reports 0.
    const qreal x = qBound<qreal>(0, point.x(), w);
    m_score = QString::asprintf("%0.2f", double(x / w)).toFloat();
    placeForeground();
    if (StarRatingViewDelegate* d = delegate())
        d->starRatingView(this, m_score);
}

void RXStarRatingView::mousePressEvent(QMouseEvent* event)
{
    // A read-only view lets the press through to its row.
    if (m_isMove)
        event->accept();
    else
        event->ignore();
}

void RXStarRatingView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // A move outside the view is ignored, unlike a release, which counts wherever it is.
    if (m_isMove && QRectF(0, 0, width(), height()).contains(p)) {
        changeStarForegroundViewWithPoint(p);
        event->accept();
        return;
    }
    event->ignore();
}

void RXStarRatingView::mouseReleaseEvent(QMouseEvent* event)
{
    // The lift counts wherever it is: right of the view fills every star,
    // left of it clears them.
    if (m_isMove) {
        changeStarForegroundViewWithPoint(event->position());
        event->accept();
        return;
    }
    event->ignore();
}
