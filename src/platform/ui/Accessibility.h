#pragma once
#include <QRect>
#include <QString>
#include <functional>

class QAccessibleEvent;
class QLabel;
class QWidget;

// What a screen reader is told about widgets that are tapped but are no
// buttons of their own (rows, tiles, pictures), and about figures shown
// beside their caption.
//
// A control keeps the widget's accessible name as its name (set it here or
// later with setAccessibleName) and offers the press action, which runs what
// a tap runs. Nothing changes for mouse or touch.
//
//     Accessibility::makeButton(tile, tile->title(), [tile] { tile->tap(); });
//     // and from a test or a screen reader:
//     iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
namespace Accessibility {

// Readers meet plain widgets (screens, views) through this layer's own
// interface from the start, so that marking one later (hiding it under a
// sheet, say) keeps the object a reader knows. Labels read as Qt reads them
// (their text is their name), but are found only where they show: a label
// its list has scrolled under the navigation bar, or a pull-down header
// above a list's top, has no area for a reader that reviews the screen by
// where things are. Controls offer readers the set-focus action as Qt's
// own do. Installed by the first Window, once the application's own
// interfaces are.
void installInterfaces();

// A tab is selectable and says whether it is the selected one
// (setChecked() sets that).
enum class Role { Button, CheckBox, RadioButton, Tab };

// Makes `widget` a control of `role`. An empty `name` keeps the widget's
// accessible name; an empty `press` leaves the press action to be given
// later (setPressAction), and until then pressing does nothing. A control
// that took no focus takes it from the keyboard (Tab), not from a tap.
void makeControl(QWidget* widget, Role role, const QString& name = QString(),
                 std::function<void()> press = {});
inline void makeButton(QWidget* widget, const QString& name, std::function<void()> press = {})
{
    makeControl(widget, Role::Button, name, std::move(press));
}

bool isControl(const QWidget* widget);
bool hasPressAction(const QWidget* widget);
// Replaces the press action of a control (a widget that is none becomes a button).
void setPressAction(QWidget* widget, std::function<void()> press);

// Where a reader finds the control when it is drawn over only `area` of
// the widget (widget coordinates): a picture's button under a larger tap
// area. A widget that is no control becomes a button (a push button's
// press clicks it).
void setArea(QWidget* widget, const QRect& area);

// The checked state of a check box or radio button, the selected state of a
// tab; a screen reader is told when it changes.
void setChecked(QWidget* widget, bool checked);
bool isChecked(const QWidget* widget);

// A control that opens and closes something below it (a drop-down's
// title): readers hear it as expandable, expanded or collapsed, and are
// told when that changes. A widget that is no control becomes a button (a
// push button's press clicks it).
void setExpanded(QWidget* widget, bool expanded);
bool isExpanded(const QWidget* widget);

// A row or entry with nothing to press (a message, an appraisal), read as
// one element by its name and reached by the keyboard as a control is, so
// that a key user can walk to it. Giving it a press action later makes it
// a button. An empty `name` keeps the widget's accessible name.
void makeItem(QWidget* widget, const QString& name = QString());
bool isItem(const QWidget* widget);

// A message shown over the screen: a passing tip, read out as it shows
// wherever the focus is; or an alert, whose name and description a reader
// says as the focus enters it.
enum class Notice { Tip, Alert };
void makeNotice(QWidget* widget, Notice kind = Notice::Tip);

// Tells readers `words` now, wherever the focus is, as a notice that
// nothing shows on screen: what a key did when no focus moved (a tab
// chosen, a mark given). Readers hear no new name or description of the
// focused control from Qt's bridge, so this is how such a change is heard.
// One notice per window; a new one replaces it.
void announce(QWidget* over, const QString& words);

// Gives `widget` a new object for readers, as if it were another widget: a
// reader that holds the old one as focused hears the focus arrive anew
// when told so (a focused row that now says something else).
void renew(QWidget* widget);

// A figure beside its caption, heard as one element: its name and its text
// are the caption and the label's text at the time they are read
// ("实付金额 86.50"); the value is the label's text alone ("86.50").
void makeFigure(QLabel* label, const QString& caption);
// The same with the caption read from `captionLabel`, which readers then
// pass over, so the caption is not heard a second time on its own.
void makeFigure(QLabel* label, QLabel* captionLabel);
// A label whose words its control or figure already says (a field's
// caption, a row's title): readers pass over it.
void foldCaption(QLabel* caption);

// A figure inside a sentence, heard as one element: its name and text are
// the sentence with the label's text at the time they are read
// ("请在29分59秒内完成支付"), its value the label's text. For a figure that
// changes every second: a reader reads it when it comes to it, but is not
// told of each change, so the figure does not chatter over what the user
// is doing. The words before and after are usually labels of their own,
// folded with foldCaption.
void makeQuietFigure(QLabel* label, const QString& before, const QString& after);

// A screen's title, met by readers as a heading named by the widget's
// accessible name. It is no control (nothing to press, no Tab stop), but it
// can hold the focus, so that a screen with no control to take it is
// still told to readers as it comes (KeyboardNavigation gives it the focus).
void makeHeading(QWidget* widget);

// A widget that only holds what readers meet inside it (a picture whose
// only words are its button's): readers go through to its children and
// do not stop at it.
void makeGroup(QWidget* widget);

// Takes `widget` and everything under it out of what readers meet, or puts
// it back, while it stays on screen: what a sheet or alert covers, a list
// that search results cover. Readers are told "showing" false, then true,
// for the object they know; one that reads it meanwhile finds it with
// nothing to say and nothing under it, but not "not visible" (a reader
// keeps the state it read, and no event would mend that). Nothing changes
// for touch or the keyboard. For containers and widgets
// marked here: one that Qt reads in its own way (a label, a field) stays as
// it is.
void setHiddenFromReaders(QWidget* widget, bool hidden);
bool isHiddenFromReaders(const QWidget* widget);

// Shows or hides `widget` (a screen leaving the top of its stack), telling
// readers of the widget alone as it hides, not of each widget under it: a
// reader reads the state of what an event names when it gets round to it,
// finds it not visible, and keeps that after the screen is back (Qt tells
// readers only "showing" again). Under a hidden widget a reader meets
// nothing, so it needs to hear of no more.
void setVisibleToReaders(QWidget* widget, bool visible);

// While it lives, the events `drop` picks are not sent to readers; all
// others go as usual. For what Qt says that did not happen as a reader
// takes it: that a control whose focus is cleared has the focus, or that
// a field's caret moved as it takes the focus (a reader then takes the
// field as focused already and does not say it). Scopes may nest.
class UnheardEvents {
public:
    explicit UnheardEvents(std::function<bool(const QAccessibleEvent&)> drop);
    ~UnheardEvents();
    UnheardEvents(const UnheardEvents&) = delete;
    UnheardEvents& operator=(const UnheardEvents&) = delete;

private:
    static void pass(QAccessibleEvent* event);
    std::function<bool(const QAccessibleEvent&)> m_drop;
    UnheardEvents* m_outer = nullptr;
};

} // namespace Accessibility
