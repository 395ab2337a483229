/*
 * Lays a dimmable widget over a view, sizing it to the view through an event filter on the view's
 * resizes. The widget accepts mouse and wheel events so the view below does not get them. Whenever
 * an overlay is shown, hidden, removed or destroyed, coverForReaders recomputes which of the
 * view's children screen readers may reach. removeFromSuperview marks the overlay removed,
 * detaches it and schedules deletion, and isRemoved lets callers ignore an overlay on its way out.
 */
#include "platform/overlay/Overlay.h"

#include "platform/ui/Accessibility.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Marks only the widgets this code hid, so widgets hidden from readers for other reasons are never
// un-hidden here.
const char* const kCoveredProperty = "_coveredForReaders";

// A sheet or an alert: a shown overlay with something to press. (Its
// panel may still be on its way in, so visibility inside is not asked.)
bool coversForReaders(const Overlay* overlay)
{
    // Removed, hidden or click-through overlays never cover anything.
    if (overlay->isRemoved() || overlay->isHidden() || !overlay->isUserInteractionEnabled())
        return false;
    for (const QWidget* w : overlay->findChildren<QWidget*>()) {
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || Accessibility::isControl(w))
            return true;
    }
    return false;
}

// Readers meet only the topmost sheet or alert on `view` and what lies
// above it, as the keys do; what they cover comes back when they go.
void coverForReaders(QWidget* view)
{
    if (!view)
        return;
    const QObjectList& children = view->children(); // bottom first
    qsizetype top = -1;
    // Scans from the top down and stops at the first overlay that covers.
    for (qsizetype i = children.size() - 1; i >= 0 && top < 0; --i) {
        auto* overlay = qobject_cast<Overlay*>(children.at(i));
        if (overlay && coversForReaders(overlay))
            top = i;
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        auto* w = qobject_cast<QWidget*>(children.at(i));
        if (!w || w->isWindow())
            continue;
        // Only siblings below the top covering overlay are hidden; that overlay and anything above
        // stay readable. With none, top is -1, so every widget marked earlier is restored.
        const bool covered = i < top;
        if (covered && !Accessibility::isHiddenFromReaders(w)) {
            w->setProperty(kCoveredProperty, true);
            Accessibility::setHiddenFromReaders(w, true);
        } else if (!covered && w->property(kCoveredProperty).toBool()) {
            w->setProperty(kCoveredProperty, false);
            Accessibility::setHiddenFromReaders(w, false);
        }
    }
}

} // namespace

Overlay::Overlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    if (parent)
        attach(parent);
}

Overlay::~Overlay()
{
    // A removed overlay has already recomputed the covering, so only one deleted directly does it
    // here.
    if (m_removed)
        return;
    m_removed = true;
    coverForReaders(parentWidget());
}

void Overlay::attach(QWidget* view)
{
    if (!view)
        return;
    // Moving to another view drops the filter on the old one, so its resizes no longer move this
    // overlay.
    if (m_view && m_view != view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (parentWidget() != view)
        setParent(view);
    // The filter lets eventFilter follow the view's resizes.
    view->installEventFilter(this);
    setGeometry(view->rect());
    raise();
}

void Overlay::removeFromSuperview()
{
    if (m_removed)
        return;
    // Marked removed before hiding, so the hideEvent pass and the explicit pass below both leave
    // this overlay out of the covering.
    m_removed = true;
    QWidget::hide();
    coverForReaders(parentWidget());
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = nullptr;
    setParent(nullptr);
    // Deletion is deferred, so a button handler on this overlay can return safely after calling
    // here.
    deleteLater();
}

void Overlay::setOwner(QObject* owner)
{
    // The connection goes away with either object, so an overlay deleted first leaves nothing
    // behind.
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
    // Mouse events then pass through to the view below, and coversForReaders stops counting this
    // overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    return QWidget::eventFilter(watched, event);
}

void Overlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    coverForReaders(parentWidget());
}

void Overlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    coverForReaders(parentWidget());
}

void Overlay::paintEvent(QPaintEvent*)
{
    // A fully transparent colour skips painting altogether.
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
