/*
 * Turns one picture as a spinner. startAnimation first drops any earlier animation, then a
 * QVariantAnimation feeds angles from 0 to 360 into the image view's rotation. The QPointer is how
 * stop and isAnimating find that animation.
 */
#include "common/lists/KPActivityIndicatorView.h"

#include "platform/image/ImageView.h"

#include <QVariantAnimation>

namespace {
const int kTurnMs = 800;
const int kRepeatCount = 99999;
}

KPActivityIndicatorView::KPActivityIndicatorView(const QPixmap& image, QWidget* parent)
    : QWidget(parent)
    , m_loading(new ImageView(image, this))
{
    const QSize size = ImageView::pointSize(image);
    resize(size);
    m_loading->setGeometry(0, 0, size.width(), size.height());
}

void KPActivityIndicatorView::startAnimation()
{
    stopAnimation();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(360.0);
    animation->setDuration(kTurnMs);
    // 99999 turns of 0.8 s each run about 22 hours before the animation ends by itself.
    animation->setLoopCount(kRepeatCount);
    connect(animation, &QVariantAnimation::valueChanged, m_loading,
            [view = m_loading](const QVariant& value) { view->setRotation(value.toReal()); });
    m_rotation = animation;
    animation->start();
}

void KPActivityIndicatorView::stopAnimation()
{
    // Deleting the animation clears the QPointer, so isAnimating then answers false. With no
    // animation this deletes a null pointer and only resets the angle.
    delete m_rotation.data();
    m_loading->setRotation(0);
}

bool KPActivityIndicatorView::isAnimating() const
{
    return m_rotation && m_rotation->state() == QAbstractAnimation::Running;
}
