#include "platform/ui/KeyboardNavigation.h"

#include "platform/overlay/Overlay.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char* const kGridProperty = "_keyboardGrid";
const QString kBackName = QStringLiteral("返回");

struct State {
    QColor ringColor = QColor(0, 122, 255);
    bool keyboard = false;
    QPointer<FocusRing> ring;
    // Where the focus was before a sheet or alert took it.
    QHash<QObject*, QPointer<QWidget>> beforeOverlay;
    QPointer<QWidget> pressed;
    // A screen waiting for its first control to take the focus.
    QPointer<QWidget> awaiting;
    // Panels holding the keys, the latest last, with what Escape does.
    struct Held {
        QPointer<QWidget> panel;
        std::function<void()> cancel;
    };
    QList<Held> held;
};

State& state()
{
    static State s;
    return s;
}

bool isWebView(const QWidget* w)
{
    return w->inherits("QWebEngineView");
}

bool isPressable(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || Accessibility::hasPressAction(w);
}

// Overlays that keep the keyboard from what they cover: sheets, alerts and
// loading overlays; a passing tip does not.
QList<Overlay*> blockingOverlays(QWidget* window)
{
    QList<Overlay*> out;
    for (Overlay* overlay : Overlay::shownOn<Overlay>(window)) {
        if (!overlay->isUserInteractionEnabled())
            continue;
        if (auto* hud = qobject_cast<ProgressHUD*>(overlay); hud && hud->mode() == ProgressHUD::Mode::Text)
            continue;
        out << overlay;
    }
    return out;
}

QWidget* currentWindow()
{
    if (QWidget* fw = QApplication::focusWidget())
        return fw->window();
    if (Window* key = Window::keyWindow())
        return key;
    return QApplication::activeWindow();
}

// The panel on `window` that holds the keys, if one is shown.
State::Held* heldPanel(QWidget* window)
{
    QList<State::Held>& held = state().held;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (it->panel && it->panel->window() == window && it->panel->isVisible())
            return &*it;
    }
    return nullptr;
}

// Where Tab goes now: a sheet or alert on top, else a panel holding the
// keys, else the window without what overlays cover.
struct Scope {
    QWidget* root = nullptr;
    QList<QWidget*> skip;
};

Scope scopeOf(QWidget* window)
{
    Scope scope{window, {}};
    const QList<Overlay*> blocking = blockingOverlays(window);
    for (auto it = blocking.crbegin(); it != blocking.crend(); ++it) {
        if (!KeyboardNavigation::focusChain(*it, false).isEmpty())
            return Scope{*it, {}};
    }
    if (State::Held* held = heldPanel(window))
        return Scope{held->panel, {}};
    for (Overlay* overlay : blocking) {
        if (overlay->superview())
            scope.skip << overlay->superview();
    }
    return scope;
}

QList<QWidget*> chainOf(const Scope& scope, QWidget* leaf = nullptr)
{
    ReadingOrder walk;
    walk.skip = scope.skip;
    walk.skip << state().ring;
    walk.leaf = leaf;
    return walk.controlsUnder(scope.root);
}

TableView* tableOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* table = qobject_cast<TableView*>(p))
            return table->contentView()->isAncestorOf(w) ? table : nullptr;
    }
    return nullptr;
}

// The widget of `w`'s row: the direct child of the table's content.
QWidget* rowOf(QWidget* w, QWidget* content)
{
    while (w && w->parentWidget() != content)
        w = w->parentWidget();
    return w;
}

QRect rectIn(QWidget* w, QWidget* ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The next control of the list after (before) `from`, bringing rows in as
// it goes; with `nextRow` only controls of another row count. Null at the
// list's end.
QWidget* seekInTable(TableView* table, QWidget* from, bool forward, bool nextRow)
{
    QWidget* content = table->contentView();
    QWidget* fromRow = rowOf(from, content);
    const std::optional<IndexPath> fromIndex = table->indexPathForCell(fromRow);
    const QRect anchor = rectIn(nextRow && fromRow ? fromRow : from, content);
    bool firstPass = !nextRow;
    for (int guard = 0; guard < 1000; ++guard) {
        const QList<QWidget*> chain = KeyboardNavigation::focusChain(table);
        if (firstPass) {
            const int i = chain.indexOf(from);
            const int j = i + (forward ? 1 : -1);
            if (i >= 0 && j >= 0 && j < chain.size())
                return chain.at(j);
        } else {
            QWidget* best = nullptr;
            int bestTop = 0;
            // A reused row widget may show another record by now.
            const bool fromStays = table->indexPathForCell(fromRow) == fromIndex;
            for (QWidget* w : chain) {
                QWidget* row = rowOf(w, content);
                if (!row || (fromStays && (w == from || (nextRow && row == fromRow))))
                    continue;
                const QRect r = rectIn(nextRow ? row : w, content);
                const bool after = r.top() != anchor.top() ? r.top() > anchor.top() : r.left() > anchor.left();
                if (forward && after) {
                    // The first control after it; by row, the first of the nearest row.
                    if (!nextRow)
                        return w;
                    if (!best || r.top() < bestTop) {
                        best = w;
                        bestTop = r.top();
                    }
                } else if (!forward && !after && r.topLeft() != anchor.topLeft()) {
                    // The last control before it; by row, the first of the nearest row above.
                    if (!nextRow || !best || r.top() > bestTop) {
                        best = w;
                        bestTop = r.top();
                    }
                }
            }
            if (best)
                return best;
        }
        firstPass = false;
        if (!table->revealMore(forward))
            return nullptr;
    }
    return nullptr;
}

QWidget* gridOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (p->property(kGridProperty).toBool() || p->inherits("CollectionView"))
            return p;
    }
    return nullptr;
}

QWidget* nearestInDirection(QWidget* grid, QWidget* from, int key)
{
    const QRect f = rectIn(from, grid);
    QWidget* best = nullptr;
    int bestPrimary = 0;
    int bestSecondary = 0;
    for (QWidget* w : KeyboardNavigation::focusChain(grid)) {
        if (w == from)
            continue;
        const QRect r = rectIn(w, grid);
        int primary = 0;
        int secondary = 0;
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool sameLine = r.top() < f.bottom() && r.bottom() > f.top();
            const int dx = key == Qt::Key_Right ? r.center().x() - f.center().x() : f.center().x() - r.center().x();
            if (!sameLine || dx <= 0)
                continue;
            primary = dx;
            break;
        }
        default: {
            const int dy = key == Qt::Key_Down ? r.top() - f.center().y() : f.center().y() - r.bottom();
            if (dy <= 0)
                continue;
            primary = dy;
            secondary = qAbs(r.center().x() - f.center().x());
            break;
        }
        }
        // Rows of a grid are compared by line, then by how far across.
        if (!best || primary < bestPrimary - f.height() / 2
            || (qAbs(primary - bestPrimary) <= f.height() / 2 && secondary < bestSecondary)) {
            best = w;
            bestPrimary = primary;
            bestSecondary = secondary;
        }
    }
    return best;
}

// A key at a control that a sheet or held panel keeps the keys from (it
// had the focus before the panel opened): the focus goes into the panel
// instead, and the key does nothing more.
bool enterHeldScope(QWidget* focus)
{
    const Scope scope = scopeOf(focus->window());
    if (scope.root == focus->window() || scope.root->isAncestorOf(focus))
        return false;
    const QList<QWidget*> chain = chainOf(scope);
    if (!chain.isEmpty())
        KeyboardNavigation::giveFocus(chain.first());
    return true;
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

NavigationController* topNavigation(QWidget* window)
{
    auto* phoneWindow = qobject_cast<Window*>(window);
    ViewController* vc = phoneWindow ? phoneWindow->rootViewController() : nullptr;
    NavigationController* nav = nullptr;
    while (vc) {
        if (auto* n = qobject_cast<NavigationController*>(vc)) {
            nav = n;
            vc = n->topViewController();
        } else if (auto* tabs = qobject_cast<TabBarController*>(vc)) {
            vc = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return nav;
}

} // namespace

KeyboardNavigation::KeyboardNavigation()
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
        if (now)
            state().awaiting.clear();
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
    // A control with nothing to press yet is no stop.
    if (Accessibility::isControl(w) || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    // A scrolling container is no control; a text area is.
    if (qobject_cast<const QAbstractScrollArea*>(w))
        return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
    return true;
}

void KeyboardNavigation::markGrid(QWidget* container)
{
    if (container)
        container->setProperty(kGridProperty, true);
}

void KeyboardNavigation::holdKeysIn(QWidget* panel, std::function<void()> cancel)
{
    if (!panel)
        return;
    releaseKeys(panel);
    state().held.append({panel, std::move(cancel)});
}

void KeyboardNavigation::releaseKeys(QWidget* panel)
{
    state().held.removeIf([panel](const State::Held& h) { return !h.panel || h.panel == panel; });
}

QWidget* KeyboardNavigation::lastPressed()
{
    return state().pressed;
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
    state().awaiting.clear();
    if (!focusFirstIn(root) && state().keyboard)
        state().awaiting = root;
}

void KeyboardNavigation::shownWhileAwaited(QWidget* widget)
{
    QWidget* root = state().awaiting;
    if (root && root->isAncestorOf(widget) && !QApplication::focusWidget())
        focusFirstIn(root);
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

bool KeyboardNavigation::moveByArrow(int key)
{
    QWidget* current = QApplication::focusWidget();
    if (!current)
        return false;
    if (QWidget* grid = gridOf(current)) {
        if (QWidget* w = nearestInDirection(grid, current, key)) {
            giveFocus(w);
            return true;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            return true;
    }
    TableView* table = tableOf(current);
    if (!table)
        return false;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (QWidget* w = seekInTable(table, current, key == Qt::Key_Down, true))
            giveFocus(w);
        return true;
    }
    // Left and right stay within the row.
    QWidget* row = rowOf(current, table->contentView());
    QList<QWidget*> inRow = focusChain(row);
    if (isFocusable(row))
        inRow.prepend(row);
    const int i = inRow.indexOf(current);
    const int j = i + (key == Qt::Key_Right ? 1 : -1);
    if (i >= 0 && j >= 0 && j < inRow.size())
        giveFocus(inRow.at(j));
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

bool KeyboardNavigation::goBack()
{
    QWidget* window = currentWindow();
    if (!window)
        return false;
    const QList<Overlay*> blocking = blockingOverlays(window);
    if (!blocking.isEmpty() && blocking.last()->cancel())
        return true;
    if (State::Held* held = heldPanel(window)) {
        // Copied: the cancel may release the panel.
        const std::function<void()> cancel = held->cancel;
        if (cancel)
            cancel();
        return true;
    }
    NavigationController* nav = topNavigation(window);
    if (!nav)
        return false;
    NavigationBar* bar = nav->navigationBar();
    QList<QWidget*> candidates;
    if (bar->backButton())
        candidates << bar->backButton();
    candidates << bar->leftWidgets();
    for (QWidget* w : candidates) {
        if (w->isVisible() && w->isEnabled() && w->accessibleName() == kBackName && isPressable(w)) {
            press(w);
            return true;
        }
    }
    return false;
}

bool KeyboardNavigation::handleKey(QObject* receiver, QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    // Each key once: at the focused widget, or at the window when none is.
    if (focus ? receiver != focus : !(receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()))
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
        if (mods != Qt::NoModifier || !focus || !isPressable(focus))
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

void KeyboardNavigation::overlayShown(QWidget* overlay)
{
    if (!state().keyboard)
        return;
    auto* o = qobject_cast<Overlay*>(overlay);
    if (!o || !blockingOverlays(overlay->window()).contains(o))
        return;
    const QList<QWidget*> chain = focusChain(overlay, false);
    if (chain.isEmpty())
        return;
    QWidget* before = QApplication::focusWidget();
    if (before && !overlay->isAncestorOf(before))
        state().beforeOverlay.insert(overlay, before);
    giveFocus(chain.first());
}

void KeyboardNavigation::overlayHidden(QWidget* overlay)
{
    QPointer<QWidget> before = state().beforeOverlay.take(overlay);
    QWidget* focus = QApplication::focusWidget();
    if (!before || !before->isVisible() || (focus && !overlay->isAncestorOf(focus)))
        return;
    giveFocus(before);
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        state().awaiting.clear();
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
        if (qobject_cast<Overlay*>(watched))
            overlayHidden(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
