#include "platform/overlay/Overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

Overlay::Overlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    if (parent)
        attach(parent);
}

void Overlay::attach(QWidget* view)
{
    if (!view)
        return;
    if (m_view && m_view != view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (parentWidget() != view)
        setParent(view);
    view->installEventFilter(this);
    setGeometry(view->rect());
    raise();
}

void Overlay::removeFromSuperview()
{
    if (m_removed)
        return;
    m_removed = true;
    QWidget::hide();
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = nullptr;
    setParent(nullptr);
    deleteLater();
}

void Overlay::setOwner(QObject* owner)
{
    if (owner)
        connect(owner, &QObject::destroyed, this, &Overlay::removeFromSuperview);
}

void Overlay::setDimColor(const QColor& color)
{
    m_dimColor = color;
    update();
}

void Overlay::setUserInteractionEnabled(bool enabled)
{
    m_interaction = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    return QWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent*)
{
    if (m_dimColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_dimColor);
}

// The overlay swallows what falls on it; the views below never see it.
void Overlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void Overlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void Overlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void Overlay::wheelEvent(QWheelEvent* event) { event->accept(); }
