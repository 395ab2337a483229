#pragma once
#include <QColor>
#include <QList>
#include <QObject>
#include <functional>

class QWidget;

// The keyboard on the phone window, for people who do not touch:
// - Tab and Shift+Tab walk every control of the screen in reading order
//   (top to bottom, then left to right): buttons, rows and tiles a screen
//   reader can press, and text fields. Lists scroll to bring in the rows a
//   walk reaches. Controls covered by a sheet, an alert or a loading
//   overlay are left out; a sheet or alert shown while the keyboard is in
//   use gets the focus, and gives it back when it goes.
// - Arrows move within a list (up, down; left and right within the row) or a
//   grid (by position). In a list Page_Down and Page_Up go a screen on or
//   back, Home and End to the first and last row; the list scrolls as they
//   go. Rows with nothing to press are reached too, when they are named.
// - Return, Enter and Space press the focused control.
// - Escape or Alt+Left cancels the sheet or alert on top, else goes back as
//   the back button of the top navigation bar does.
// - A panel that is no overlay (a drop-down menu) can hold the keys as a
//   sheet does while it is open: holdKeysIn().
// While the keyboard is in use the focused control carries a ring in the
// ring colour, lined with white; a mouse press takes the ring away.
//
// Installed once for the application by the first Window.
class KeyboardNavigation : public QObject {
    Q_OBJECT
public:
    static KeyboardNavigation* instance();

    static void setFocusRingColor(const QColor& color);
    static QColor focusRingColor();

    // What Tab reaches under `root`, in reading order. `clipped` leaves out
    // what lies outside the parents' bounds (a row scrolled away, a page of
    // a banner not shown).
    static QList<QWidget*> focusChain(QWidget* root, bool clipped = true);
    static bool isFocusable(const QWidget* widget);
    // Marks a container whose controls the arrows move between by position.
    static void markGrid(QWidget* container);
    // Until releaseKeys() (or while `panel` is hidden) Tab, the arrows and
    // Enter stay within `panel`, as they do within a sheet, and Escape runs
    // `cancel`. A sheet or alert shown over it still comes first.
    static void holdKeysIn(QWidget* panel, std::function<void()> cancel);
    static void releaseKeys(QWidget* panel);

    // True from a navigation key until the next mouse press.
    static bool keyboardInUse();
    // The control last pressed by Enter or Space, while it lives: where the
    // focus returns when the screen it opened goes (it may have handed the
    // focus on meanwhile, by disabling itself say).
    static QWidget* lastPressed();
    // Takes `widget` as the control last pressed, for a press whose control
    // goes with the change it starts (去评价 on an order): the focus then
    // returns to its row. Only while the keyboard is in use.
    static void setLastPressed(QWidget* widget);
    // Focuses `widget` as Tab would (ring included).
    static void giveFocus(QWidget* widget);
    // Focuses the first control under `root` (laid out or not) when the
    // keyboard is in use; false when there is none or it is not in use.
    static bool focusFirstIn(QWidget* root);
    // As focusFirstIn(), but false when the first stop is a row with
    // nothing to press (Accessibility::makeItem()).
    static bool focusFirstControlIn(QWidget* root);
    // As focusFirstIn(); when `root` has no control yet (its content comes
    // with a reply), the first control shown under it takes the focus,
    // unless the focus has gone elsewhere meanwhile.
    static void focusFirstInWhenReady(QWidget* root);
    // As above; while `root` has no control, `meanwhile` (the screen's
    // title) holds the focus, so that a reader is told of the new screen at
    // once, and the first control shown under `root` takes it from there.
    // While `root` is loading, the title waits for the loading to end (the
    // controls most likely come with it). A first stop that is a row with
    // nothing to press leaves the focus on the title.
    static void focusFirstInWhenReady(QWidget* root, QWidget* meanwhile);

    // What the keys do, callable from tests as well.
    bool moveFocus(bool forward);
    bool moveByArrow(int key);
    bool pressFocused();
    bool goBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardNavigation();
    bool handleKey(QObject* receiver, class QKeyEvent* event);
    void overlayShown(QWidget* overlay);
    void overlayHidden(QWidget* overlay);
    void shownWhileAwaited(QWidget* widget);
    static bool isLoading(QWidget* root);
    void loadingEnded();
};
