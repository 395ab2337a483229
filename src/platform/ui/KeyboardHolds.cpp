// The keys held by what lies over the screen: a sheet or alert takes the
// focus and gives it back when it goes, a panel can hold the keys as a sheet
// does, and Escape cancels the one on top or goes back.
#include "platform/ui/KeyboardNavigation.h"

#include "platform/overlay/Overlay.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/KeyboardNavigationShared.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <QApplication>

namespace keyboardnav {

// Callers take the last entry as the one on top. Overlays ignoring user input, and a ProgressHUD
// in Text mode, are left out, so neither keeps the keys from what lies beneath.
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

// Searches from the latest hold back, so the most recent visible panel on this window wins. The
// pointer is into state().held, which holdKeysIn() and releaseKeys() change.
State::Held* heldPanel(QWidget* window)
{
    QList<State::Held>& held = state().held;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (it->panel && it->panel->window() == window && it->panel->isVisible())
            return &*it;
    }
    return nullptr;
}

Scope scopeOf(QWidget* window)
{
    Scope scope{window, {}};
    const QList<Overlay*> blocking = blockingOverlays(window);
    // The topmost blocking overlay with at least one stop takes the scope; one with none lets the
    // search go on beneath it.
    for (auto it = blocking.crbegin(); it != blocking.crend(); ++it) {
        if (!KeyboardNavigation::focusChain(*it, false).isEmpty())
            return Scope{*it, {}};
    }
    if (State::Held* held = heldPanel(window))
        return Scope{held->panel, {}};
    // The window stays the root, but the views the blocking overlays sit on are skipped, so Tab
    // cannot reach what they cover.
    for (Overlay* overlay : blocking) {
        if (overlay->superview())
            scope.skip << overlay->superview();
    }
    return scope;
}

QList<QWidget*> chainOf(const Scope& scope, QWidget* leaf)
{
    ReadingOrder walk;
    walk.skip = scope.skip;
    walk.skip << state().ring;
    walk.leaf = leaf;
    return walk.controlsUnder(scope.root);
}

bool enterHeldScope(QWidget* focus)
{
    const Scope scope = scopeOf(focus->window());
    // False when the focus already lies in the scope or nothing narrows it; true even when the
    // scope has no stop, so the key is swallowed and the focus stays.
    if (scope.root == focus->window() || scope.root->isAncestorOf(focus))
        return false;
    const QList<QWidget*> chain = chainOf(scope);
    if (!chain.isEmpty())
        KeyboardNavigation::giveFocus(chain.first());
    return true;
}

} // namespace keyboardnav

using namespace keyboardnav;

namespace {

const QString kBackName = QStringLiteral("返回");

// Goes to the top of each navigation controller and the selected child of each tab bar controller,
// keeping the deepest navigation controller passed; it stops at any other kind.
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

void KeyboardNavigation::holdKeysIn(QWidget* panel, std::function<void()> cancel)
{
    if (!panel)
        return;
    // Releasing first keeps one entry per panel and moves a re-held panel to the end, as the
    // latest.
    releaseKeys(panel);
    state().held.append({panel, std::move(cancel)});
}

void KeyboardNavigation::releaseKeys(QWidget* panel)
{
    state().held.removeIf([panel](const State::Held& h) { return !h.panel || h.panel == panel; });
}

bool KeyboardNavigation::goBack()
{
    QWidget* window = currentWindow();
    if (!window)
        return false;
    const QList<Overlay*> blocking = blockingOverlays(window);
    // An overlay whose cancel() returns false falls through to the held panel, then the back
    // button.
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
    // Only focus outside the overlay is remembered, so overlayHidden() never returns it into the
    // overlay.
    QWidget* before = QApplication::focusWidget();
    if (before && !overlay->isAncestorOf(before))
        state().beforeOverlay.insert(overlay, before);
    giveFocus(chain.first());
}

void KeyboardNavigation::overlayHidden(QWidget* overlay)
{
    QPointer<QWidget> before = state().beforeOverlay.take(overlay);
    QWidget* focus = QApplication::focusWidget();
    // The entry is taken either way. The saved widget gets the focus back only while it lives and
    // is visible, and the focus is nowhere or still inside the departing overlay.
    if (!before || !before->isVisible() || (focus && !overlay->isAncestorOf(focus)))
        return;
    giveFocus(before);
}
