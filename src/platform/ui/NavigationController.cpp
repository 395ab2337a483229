#include "platform/ui/NavigationController.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationItem.h"

#include <QAccessible>
#include <QApplication>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

constexpr int kSlideMs = 250;

} // namespace

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent)
    , m_bar(new NavigationBar(this))
{
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    connect(m_bar, &NavigationBar::translucencyChanged, this, &NavigationController::layoutChildren);
    if (rootViewController) {
        adopt(rootViewController);
        m_stack << rootViewController;
    }
    layoutChildren();
    showOnlyTop();
    updateBar();
}

NavigationController::~NavigationController()
{
    stopSlide();
    // Children go with the widget; their destroyed signals must not reach us.
    for (ViewController* vc : m_stack)
        disconnect(vc, nullptr, this, nullptr);
}

void NavigationController::adopt(ViewController* vc)
{
    if (vc->parentWidget() != this)
        vc->setParent(this);
    setParentViewController(vc, this);
    connect(vc, &QObject::destroyed, this, &NavigationController::childDestroyed);
    connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::updateBar);
}

void NavigationController::detach(ViewController* vc)
{
    m_focusBefore.remove(vc);
    disconnect(vc, nullptr, this, nullptr);
    disconnect(vc->navigationItem(), nullptr, this, nullptr);
    setParentViewController(vc, nullptr);
    vc->hide();
    vc->deleteLater();
}

void NavigationController::childDestroyed(QObject* object)
{
    if (m_slide && m_slide->targetObject() == object) {
        QPropertyAnimation* animation = m_slide;
        m_slide.clear();
        animation->stop();
    }
    for (int i = 0; i < m_stack.size(); ++i) {
        if (static_cast<QObject*>(m_stack[i]) == object) {
            m_focusBefore.remove(m_stack[i]);
            m_stack.removeAt(i);
            showOnlyTop();
            updateBar();
            return;
        }
    }
}

void NavigationController::pushViewController(ViewController* vc, bool animated)
{
    if (!vc || m_stack.contains(vc))
        return;
    stopSlide();
    // A field set up as the screen loads and shows says its caret moved: a
    // reader told so before the focus comes takes the field as focused
    // already, and says nothing of it when it is.
    Accessibility::UnheardEvents unheard([vc](const QAccessibleEvent& event) {
        auto* w = qobject_cast<QWidget*>(event.object());
        return (event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::TextSelectionChanged)
            && w && vc->isAncestorOf(w) && !w->hasFocus();
    });
    ViewController* old = topViewController();
    const bool focusHere = takeFocusFrom(old);
    adopt(vc);
    m_stack << vc;
    layoutChildren();
    const bool onScreen = isOnScreen();
    if (onScreen)
        vc->loadViewIfNeeded();
    showOnlyTop();
    updateBar();
    if (onScreen) {
        transition(old, vc, animated);
        if (animated && isVisible() && m_stack.contains(vc))
            slide(vc, width());
    } else {
        settleOffscreen(old);
    }
    if (focusHere && m_stack.contains(vc) && KeyboardNavigation::keyboardInUse()) {
        // Once the key that opened it is done with, so that a screen reader
        // hears the new screen's control last; a screen whose controls come
        // with a reply (the bill's field) gets it when they come, its title
        // holding it meanwhile, as it does on a screen with no control.
        QPointer<NavigationController> self(this);
        QTimer::singleShot(0, vc, [self, vc] {
            if (!QApplication::focusWidget() && self && self->topViewController() == vc)
                KeyboardNavigation::focusFirstInWhenReady(vc, self->m_bar->titleHeading());
        });
    }
}

bool NavigationController::takeFocusFrom(ViewController* vc)
{
    QWidget* focus = QApplication::focusWidget();
    auto here = [&](QWidget* w) { return vc && w && (vc->isAncestorOf(w) || m_bar->isAncestorOf(w)); };
    if (focus && !here(focus))
        return false;
    // Kept for the way back: the control pressed to leave, else the focus.
    QWidget* pressed = KeyboardNavigation::lastPressed();
    if (here(pressed) || here(focus))
        m_focusBefore.insert(vc, here(pressed) ? pressed : focus);
    // Cleared first, so that hiding the screen does not pass the focus to
    // whatever comes next in the window. Qt would tell readers that the
    // control has the focus as it loses it: a reader's next word is the
    // control that takes it next, as after Tab.
    if (focus) {
        Accessibility::UnheardEvents unheard([focus](const QAccessibleEvent& event) {
            return event.type() == QAccessible::Focus && event.object() == focus;
        });
        focus->clearFocus();
    }
    return true;
}

ViewController* NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    const QList<ViewController*> popped = popToViewController(m_stack[m_stack.size() - 2], animated);
    return popped.value(0);
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.isEmpty())
        return {};
    return popToViewController(m_stack.first(), animated);
}

void NavigationController::removeViewController(ViewController* vc)
{
    const int index = m_stack.indexOf(vc);
    if (index < 0 || index == m_stack.size() - 1)
        return;
    // Screens under the top are off screen and were told so already.
    m_stack.removeAt(index);
    detach(vc);
    updateBar();
}

QList<ViewController*> NavigationController::popToViewController(ViewController* vc, bool animated)
{
    const int index = m_stack.indexOf(vc);
    if (index < 0 || index == m_stack.size() - 1)
        return {};
    stopSlide();
    const QList<ViewController*> popped = m_stack.mid(index + 1);
    m_stack.resize(index + 1);
    ViewController* leaving = popped.last();
    const bool focusHere = takeFocusFrom(leaving);
    layoutChildren();
    showOnlyTop();
    leaving->show(); // still on screen while it is told it disappears
    leaving->raise();
    m_bar->raise();
    updateBar();
    if (isOnScreen())
        transition(leaving, vc, animated);
    else
        settleOffscreen(leaving);
    // Only the leaving top was told; screens under it were already off screen.
    for (ViewController* gone : popped)
        detach(gone);
    if (animated && isVisible() && isOnScreen() && m_stack.contains(vc))
        slide(vc, -width() / 3);
    if (focusHere && m_stack.contains(vc) && KeyboardNavigation::keyboardInUse()) {
        // Back where the user left: the control that opened the next screen.
        QPointer<QWidget> before = m_focusBefore.take(vc);
        if (before && before->isVisibleTo(vc) && before->isEnabled())
            KeyboardNavigation::giveFocus(before);
        else
            KeyboardNavigation::focusFirstInWhenReady(vc, m_bar->titleHeading());
    }
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated);
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    layoutChildren();
}

int NavigationController::contentTop() const
{
    return (m_barHidden || m_bar->isTranslucent()) ? 0 : NavigationBar::kHeight;
}

void NavigationController::layoutChildren()
{
    stopSlide();
    m_bar->setGeometry(0, 0, width(), NavigationBar::kHeight);
    Accessibility::setVisibleToReaders(m_bar, !m_barHidden);
    const int top = contentTop();
    for (ViewController* vc : m_stack)
        vc->setGeometry(0, top, width(), qMax(0, height() - top));
    m_bar->raise();
}

void NavigationController::showOnlyTop()
{
    ViewController* top = topViewController();
    for (ViewController* vc : m_stack)
        Accessibility::setVisibleToReaders(vc, vc == top);
    if (top)
        top->raise();
    m_bar->raise();
}

void NavigationController::updateBar()
{
    ViewController* top = topViewController();
    if (!top) {
        m_bar->display(nullptr, false, QString());
        return;
    }
    QString backTitle;
    const bool canGoBack = m_stack.size() > 1;
    if (canGoBack) {
        ViewController* previous = m_stack[m_stack.size() - 2];
        BarButtonItem* back = previous->navigationItem()->backBarButtonItem();
        backTitle = back ? back->title() : previous->navigationItem()->title();
    }
    m_bar->display(top->navigationItem(), canGoBack, backTitle);
}

void NavigationController::slide(ViewController* vc, int fromX)
{
    const QPoint end = vc->pos();
    auto* animation = new QPropertyAnimation(vc, "pos", this);
    animation->setDuration(kSlideMs);
    animation->setStartValue(QPoint(fromX, end.y()));
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    m_slide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationController::stopSlide()
{
    if (m_slide) {
        QPropertyAnimation* animation = m_slide;
        m_slide.clear();
        auto* target = qobject_cast<QWidget*>(animation->targetObject());
        const QPoint end = animation->endValue().toPoint();
        animation->stop(); // deletes it
        if (target)
            target->move(end);
    }
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}
