#include "platform/ui/FocusRing.h"

#include "platform/ui/KeyboardNavigation.h"

#include <QEvent>
#include <QPainter>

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
    setGeometry(r.adjusted(-2, -2, 2, 2) & parentWidget()->rect());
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
    painter.setPen(QPen(KeyboardNavigation::focusRingColor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}
