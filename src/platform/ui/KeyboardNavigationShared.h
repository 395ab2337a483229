#pragma once
// What the keyboard's files share (KeyboardNavigation.cpp: focus and its
// ring, the keys; KeyboardHolds.cpp: what overlays and held panels keep the
// keys from; KeyboardRows.cpp: moving within lists and grids). Not for use
// outside them.
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class FocusRing;
class Overlay;
class TableView;

namespace keyboardnav {

struct State {
    QColor ringColor = QColor(0, 122, 255);
    bool keyboard = false;
    QPointer<FocusRing> ring;
    // Where the focus was before a sheet or alert took it.
    QHash<QObject*, QPointer<QWidget>> beforeOverlay;
    QPointer<QWidget> pressed;
    // A screen waiting for its first control to take the focus, and what
    // holds the focus meanwhile (its title), if anything.
    QPointer<QWidget> awaiting;
    QPointer<QWidget> meanwhile;
    // The title waiting for the screen's loading to end.
    QPointer<QWidget> meanwhileLater;
    // Panels holding the keys, the latest last, with what Escape does.
    struct Held {
        QPointer<QWidget> panel;
        std::function<void()> cancel;
    };
    QList<Held> held;
};

State& state();

bool isPressable(const QWidget* w);
QWidget* currentWindow();
// Presses `w` as Enter does, remembering it.
void press(QWidget* w);

// Overlays that keep the keyboard from what they cover: sheets, alerts and
// loading overlays; a passing tip does not.
QList<Overlay*> blockingOverlays(QWidget* window);
// The panel on `window` that holds the keys, if one is shown.
State::Held* heldPanel(QWidget* window);

// Where Tab goes now: a sheet or alert on top, else a panel holding the
// keys, else the window without what overlays cover.
struct Scope {
    QWidget* root = nullptr;
    QList<QWidget*> skip;
};
Scope scopeOf(QWidget* window);
QList<QWidget*> chainOf(const Scope& scope, QWidget* leaf = nullptr);
// A key at a control that a sheet or held panel keeps the keys from (it
// had the focus before the panel opened): the focus goes into the panel
// instead, and the key does nothing more.
bool enterHeldScope(QWidget* focus);

// The list `w` is a row's control of, if any.
TableView* tableOf(QWidget* w);
// The next control of the list after (before) `from`, bringing rows in as
// it goes; with `nextRow` only controls of another row count. Null at the
// list's end.
QWidget* seekInTable(TableView* table, QWidget* from, bool forward, bool nextRow);

} // namespace keyboardnav
