#include "platform/ui/KeyboardNavigation.h"

#include "platform/overlay/Overlay.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/KeyboardNavigationShared.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace keyboardnav {

State& state()
{
    static State s;
    return s;
}

bool isPressable(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || Accessibility::hasPressAction(w);
}

QWidget* currentWindow()
{
    if (QWidget* fw = QApplication::focusWidget())
        return fw->window();
    if (Window* key = Window::keyWindow())
        return key;
    return QApplication::activeWindow();
}

void press(QWidget* w)
{
    state().pressed = w;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface && iface->actionInterface())
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace keyboardnav

using namespace keyboardnav;

namespace {

bool isWebView(const QWidget* w)
{
    return w->inherits("QWebEngineView");
}

// A web page shown under `root`: it walks its own links, and its document
// is what a reader is told of as the page takes the focus.
QWidget* pageUnder(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (isWebView(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Gives a page the focus without making it a Tab stop.
void focusPage(QWidget* page)
{
    if (!page->window()->isActiveWindow())
        page->window()->activateWindow();
    page->setFocus(Qt::OtherFocusReason);
}

} // namespace

KeyboardNavigation::KeyboardNavigation()
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
        if (now && now != state().meanwhile) {
            state().awaiting.clear();
            state().meanwhile.clear();
            state().meanwhileLater.clear();
        }
        if (!state().ring)
            return;
        if (now && state().keyboard)
            state().ring->follow(now);
        else
            state().ring->follow(nullptr);
    });
}

KeyboardNavigation* KeyboardNavigation::instance()
{
    static QPointer<KeyboardNavigation> made;
    if (!made && qApp) {
        made = new KeyboardNavigation;
        made->setParent(qApp);
    }
    return made;
}

void KeyboardNavigation::setFocusRingColor(const QColor& color)
{
    state().ringColor = color;
    if (state().ring)
        state().ring->update();
}

QColor KeyboardNavigation::focusRingColor()
{
    return state().ringColor;
}

QList<QWidget*> KeyboardNavigation::focusChain(QWidget* root, bool clipped)
{
    ReadingOrder walk;
    walk.clipped = clipped;
    walk.skip << state().ring;
    return walk.controlsUnder(root);
}

bool KeyboardNavigation::isFocusable(const QWidget* w)
{
    if (!w || !w->isEnabled())
        return false;
    if (isPressable(w))
        return true;
    // A row with nothing to press is a stop while it has words to say.
    if (Accessibility::isItem(w))
        return !w->accessibleName().isEmpty();
    // A control with nothing to press yet is no stop.
    if (Accessibility::isControl(w) || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    // A scrolling container is no control; a text area is.
    if (qobject_cast<const QAbstractScrollArea*>(w))
        return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
    return true;
}

QWidget* KeyboardNavigation::lastPressed()
{
    return state().pressed;
}

void KeyboardNavigation::setLastPressed(QWidget* widget)
{
    if (state().keyboard && widget)
        state().pressed = widget;
}

bool KeyboardNavigation::keyboardInUse()
{
    return state().keyboard;
}

void KeyboardNavigation::giveFocus(QWidget* w)
{
    if (!w)
        return;
    state().keyboard = true;
    // A screen reader announces only what says it can take the focus.
    if (w->focusPolicy() == Qt::NoFocus)
        w->setFocusPolicy(Qt::TabFocus);
    if (!state().ring)
        state().ring = new FocusRing;
    if (!w->window()->isActiveWindow())
        w->window()->activateWindow();
    {
        // A field taking the focus moves its caret first; a reader told so
        // takes the field as focused already and says nothing of it.
        Accessibility::UnheardEvents unheard([w](const QAccessibleEvent& event) {
            return event.object() == w
                && (event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::TextSelectionChanged);
        });
        w->setFocus(Qt::TabFocusReason);
    }
    if (QApplication::focusWidget() == w)
        state().ring->follow(w);
}

bool KeyboardNavigation::focusFirstIn(QWidget* root)
{
    if (!state().keyboard || !root)
        return false;
    const QList<QWidget*> chain = focusChain(root, false);
    if (chain.isEmpty())
        return false;
    giveFocus(chain.first());
    return true;
}

void KeyboardNavigation::focusFirstInWhenReady(QWidget* root)
{
    focusFirstInWhenReady(root, nullptr);
}

// A screen whose first stop is a row with nothing to press (a message, a
// profile row) is met by its title: the row alone would not say which
// screen came, and Down or Tab reaches it from there.
bool KeyboardNavigation::focusFirstControlIn(QWidget* root)
{
    if (!state().keyboard || !root)
        return false;
    const QList<QWidget*> chain = focusChain(root, false);
    if (chain.isEmpty() || Accessibility::isItem(chain.first()))
        return false;
    giveFocus(chain.first());
    return true;
}

void KeyboardNavigation::focusFirstInWhenReady(QWidget* root, QWidget* meanwhile)
{
    state().awaiting.clear();
    state().meanwhile.clear();
    state().meanwhileLater.clear();
    const bool titled = meanwhile && meanwhile->isVisible();
    if ((titled ? focusFirstControlIn(root) : focusFirstIn(root)) || !state().keyboard)
        return;
    state().awaiting = root;
    if (QWidget* page = pageUnder(root)) {
        focusPage(page);
        return;
    }
    if (!meanwhile || !meanwhile->isVisible())
        return;
    // A screen that is loading most likely gets its controls with the
    // answer: the title waits, so that the control comes alone, as after Tab.
    if (isLoading(root)) {
        state().meanwhileLater = meanwhile;
        return;
    }
    state().meanwhile = meanwhile;
    giveFocus(meanwhile);
}

bool KeyboardNavigation::isLoading(QWidget* root)
{
    for (ProgressHUD* hud : Overlay::shownOn<ProgressHUD>(root)) {
        if (hud->isShown() && hud->mode() != ProgressHUD::Mode::Text)
            return true;
    }
    return false;
}

void KeyboardNavigation::loadingEnded()
{
    // Once the answer's handler has built what it brings.
    QTimer::singleShot(0, this, [] {
        QWidget* root = state().awaiting;
        QWidget* title = state().meanwhileLater;
        if (!root || !title || QApplication::focusWidget() || isLoading(root))
            return;
        state().meanwhileLater.clear();
        if (focusFirstControlIn(root) || !title->isVisible())
            return;
        if (QWidget* page = pageUnder(root)) {
            focusPage(page);
            return;
        }
        state().meanwhile = title;
        giveFocus(title);
    });
}

void KeyboardNavigation::shownWhileAwaited(QWidget* widget)
{
    QWidget* root = state().awaiting;
    QWidget* focus = QApplication::focusWidget();
    if (!root || !root->isAncestorOf(widget) || (focus && focus != state().meanwhile))
        return;
    if ((state().meanwhile || state().meanwhileLater) ? focusFirstControlIn(root) : focusFirstIn(root))
        return;
    // A page that comes takes the focus from the title.
    if (QWidget* page = pageUnder(root); page && (page == widget || page->isAncestorOf(widget) || widget->isAncestorOf(page)))
        focusPage(page);
}

bool KeyboardNavigation::moveFocus(bool forward)
{
    QWidget* window = currentWindow();
    if (!window)
        return false;
    const Scope scope = scopeOf(window);
    QWidget* current = QApplication::focusWidget();
    if (current && current != scope.root && !scope.root->isAncestorOf(current))
        current = nullptr;

    QList<QWidget*> chain;
    TableView* left = current ? tableOf(current) : nullptr;
    if (TableView* table = left) {
        if (QWidget* next = seekInTable(table, current, forward, false)) {
            giveFocus(next);
            return true;
        }
        // Out of the list: what comes after (before) it.
        chain = chainOf(scope, table);
        current = table;
    } else {
        chain = chainOf(scope);
    }
    if (chain.isEmpty())
        return false;
    int index = -1;
    for (QWidget* w = current; w && index < 0; w = w->parentWidget())
        index = chain.indexOf(w);
    int next = 0;
    if (index < 0)
        next = forward ? 0 : int(chain.size()) - 1;
    else
        next = int((index + (forward ? 1 : -1) + chain.size()) % chain.size());
    // A list entered from outside is walked from its start (or, backwards,
    // from its end), wherever it was left scrolled.
    QWidget* target = chain.at(next);
    auto* entered = qobject_cast<TableView*>(target);
    const bool wrapped = entered != nullptr; // the list itself: round to its other end
    if (!entered)
        entered = tableOf(target);
    if (entered && (entered != left || wrapped)) {
        if (forward)
            entered->scrollToTop();
        else
            entered->setContentOffset(QPointF(0, entered->maximumOffsetY()));
        const QList<QWidget*> inside = focusChain(entered);
        if (!inside.isEmpty())
            target = forward ? inside.first() : inside.last();
        else if (wrapped)
            return false;
    }
    giveFocus(target);
    return true;
}

bool KeyboardNavigation::pressFocused()
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->isEnabled() || !isPressable(w))
        return false;
    press(w);
    return true;
}

bool KeyboardNavigation::handleKey(QObject* receiver, QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    // Each key once: at the focused widget, or at the window when none is.
    if (focus ? receiver != focus : !(receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()))
        return false;
    // A desktop dialog of Qt's own (the photo file dialog) walks its own
    // controls: its lists are no rows of ours.
    if (qobject_cast<QDialog*>(focus ? focus->window() : static_cast<QWidget*>(receiver)))
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool back = (key == Qt::Key_Escape && mods == Qt::NoModifier)
        || (key == Qt::Key_Left && mods == Qt::AltModifier);
    if (back) {
        state().keyboard = true;
        return goBack();
    }
    bool inPage = false;
    for (QWidget* w = focus; w && !inPage; w = w->parentWidget())
        inPage = isWebView(w);
    // A web page walks its own links.
    if (inPage)
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        state().keyboard = true;
        moveFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (mods != Qt::NoModifier || !focus || !(isPressable(focus) || Accessibility::isItem(focus)))
            return false;
        state().keyboard = true;
        if (enterHeldScope(focus))
            return true;
        if (moveByArrow(key))
            return true;
        // Within a sheet or a held panel an arrow a list does not take walks
        // as Tab does, rather than leaving by the widgets' own focus chain.
        if (scopeOf(focus->window()).root == focus->window())
            return false;
        return moveFocus(key == Qt::Key_Down || key == Qt::Key_Right);
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Within a list: a screen on or back, or its ends.
        if (mods != Qt::NoModifier || !focus || !(isPressable(focus) || Accessibility::isItem(focus)))
            return false;
        TableView* table = tableOf(focus);
        if (!table)
            return false;
        state().keyboard = true;
        if (enterHeldScope(focus))
            return true;
        const TableView::RowStep step = key == Qt::Key_PageUp ? TableView::RowStep::PageUp
            : key == Qt::Key_PageDown                          ? TableView::RowStep::PageDown
            : key == Qt::Key_Home                              ? TableView::RowStep::First
                                                               : TableView::RowStep::Last;
        table->stepRowFocus(step);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (mods != Qt::NoModifier || !focus || !isPressable(focus))
            return false;
        if (enterHeldScope(focus)) {
            state().keyboard = true;
            return true;
        }
        // A button presses itself on Space.
        if (key == Qt::Key_Space && qobject_cast<QAbstractButton*>(focus)) {
            state().keyboard = true;
            state().pressed = focus;
            return false;
        }
        state().keyboard = true;
        if (!event->isAutoRepeat())
            pressFocused();
        return true;
    default:
        return false;
    }
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        state().awaiting.clear();
        state().meanwhile.clear();
        state().meanwhileLater.clear();
        if (state().keyboard) {
            state().keyboard = false;
            if (state().ring)
                state().ring->follow(nullptr);
        }
        break;
    case QEvent::Show:
        if (qobject_cast<Overlay*>(watched))
            overlayShown(static_cast<QWidget*>(watched));
        else if (state().awaiting && watched->isWidgetType())
            shownWhileAwaited(static_cast<QWidget*>(watched));
        break;
    case QEvent::Hide:
        if (qobject_cast<Overlay*>(watched)) {
            overlayHidden(static_cast<QWidget*>(watched));
            if (state().meanwhileLater && qobject_cast<ProgressHUD*>(watched))
                loadingEnded();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
