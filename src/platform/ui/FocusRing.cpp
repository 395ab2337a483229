#include "platform/ui/FocusRing.h"

#include "platform/ui/KeyboardNavigation.h"

#include <QEvent>
#include <QPainter>

namespace {
// How far the ring reaches beyond its control: two lines of half that each.
constexpr int kWidth = 4;
} // namespace

FocusRing::FocusRing()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("focusRing"));
}

void FocusRing::follow(QWidget* target)
{
    for (const auto& w : m_watched) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    if (parentWidget() != target->window())
        setParent(target->window());
    // Lists move their rows by moving a parent.
    for (QWidget* w = target; w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
    place();
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible() || !parentWidget()) {
        hide();
        return;
    }
    const QRect r(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(r.adjusted(-kWidth, -kWidth, kWidth, kWidth) & parentWidget()->rect());
    show();
    raise();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Two tones, so that the ring shows on any background, the ring
    // colour's own included: the ring colour outside, white inside.
    const qreal line = kWidth / 2.0;
    painter.setPen(QPen(KeyboardNavigation::focusRingColor(), line));
    painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), 5, 5);
    painter.setPen(QPen(Qt::white, line));
    const qreal inner = line + line / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), 3, 3);
}
