#include "platform/ui/Accessibility.h"

#include "platform/Scheduler.h"
#include "platform/ui/ReadOnlyText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>
#include <typeinfo>

namespace {

const char* const kTraitsProperty = "_accessibilityTraits";
// How long an announcement stays for readers that review the window.
constexpr double kAnnouncementSeconds = 1.0;

// What the interface of a marked widget reads; a child of the widget, so it
// goes with it.
class Traits : public QObject {
public:
    using QObject::QObject;
    QAccessible::Role role = QAccessible::Button;
    bool checkable = false;
    bool checked = false;
    bool expandable = false;
    bool expanded = false;
    std::function<void()> press;
    bool notice = false;
    // Figures only: the caption is the label's text when a caption label
    // is given, else the fixed text.
    bool figure = false;
    QString caption;
    QPointer<QLabel> captionLabel;
    // Figures in a sentence: the words around the label's text, and no
    // change is announced.
    QString before;
    QString after;
    bool quiet = false;
    // A caption whose figure already says it.
    bool folded = false;
    // A title: nothing to press.
    bool heading = false;
    // No control: a group, or a widget marked only to be hidden from readers.
    bool plain = false;
    // A control with nothing to press that the keyboard still reaches.
    bool item = false;
    // Out of what readers meet, with everything under it.
    bool hidden = false;
    // Where the control is drawn, in the widget's coordinates, when that
    // is less than the widget; empty for all of it.
    QRect area;
};

Traits* traitsOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<Traits*>(widget->property(kTraitsProperty).value<QObject*>());
}

// "实付金额 85.00": the caption without its colon, then the figure; or the
// figure within its sentence.
QString spokenFigure(const Traits* traits, const QLabel* label)
{
    if (traits->quiet)
        return traits->before + (label ? label->text().trimmed() : QString()) + traits->after;
    QString caption = traits->captionLabel ? traits->captionLabel->text() : traits->caption;
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
        caption.chop(1);
    const QString value = label ? label->text().trimmed() : QString();
    if (value.isEmpty())
        return caption;
    // Some figures carry their caption ("折扣:8.5折").
    if (caption.isEmpty() || value.startsWith(caption))
        return value;
    return caption + QLatin1Char(' ') + value;
}

// A figure is one element whose name and text both read caption and figure,
// since readers speak a label's name in one place and its text in another.
//
// Plain widgets (screens, views) are read through it from the start, marked
// or not: the traits are looked up as they are read, so marking a widget
// later keeps the object readers already know.
//
// A reader holds the state it first read of an object and takes only
// "showing" from the events that follow (Qt tells no more as a widget is
// hidden and shown), so a state read as "not visible" would keep the object
// from it for good; and a reader reads the state of what an event names
// (the screen hidden under the next one, say) when it gets round to it. So
// no widget read here says it is not visible: one hidden from readers, or
// hidden on screen, has nothing to say instead (no name, no area, nothing
// under it), and widgets hidden on screen are not among a plain widget's
// children. Readers are told "showing" as either goes and comes back.
class ControlInterface : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit ControlInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    QAccessible::Role role() const override
    {
        const Traits* t = traits();
        return t ? t->role : QAccessible::Client;
    }

    QRect rect() const override
    {
        const Traits* t = traits();
        if (hidden())
            return QRect();
        if (!t || t->area.isEmpty() || !widget()->isVisible())
            return QAccessibleWidget::rect();
        return QRect(widget()->mapToGlobal(t->area.topLeft()), t->area.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        const Traits* t = traits();
        if (t && t->folded) {
            s.invisible = true;
            s.focusable = false;
        }
        if (t && t->role == QAccessible::PageTab) {
            s.selectable = true;
            s.selected = t->checked;
        } else if (t && t->checkable) {
            s.checkable = true;
            s.checked = t->checked;
        }
        if (t && t->expandable) {
            s.expandable = true;
            s.expanded = t->expanded;
            s.collapsed = !t->expanded;
        }
        return s;
    }

    QString text(QAccessible::Text type) const override
    {
        const Traits* t = traits();
        // A notice keeps its words for a reader that gets round to it once
        // it has gone (a busy reader, a short tip); nothing walks to it then.
        if (hidden() && !(t && t->notice && !t->hidden))
            return QString();
        if (t && t->figure) {
            if (type == QAccessible::Name)
                return spoken();
            if (type == QAccessible::Value) {
                auto* label = qobject_cast<QLabel*>(widget());
                return label ? label->text() : QString();
            }
        }
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override { return shownChildren().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(shownChildren().indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* at = hidden() ? nullptr : QAccessibleWidget::childAt(x, y);
        return at && shownChildren().contains(at) ? at : nullptr;
    }

    QStringList actionNames() const override
    {
        const Traits* t = traits();
        if (!t)
            return QAccessibleWidget::actionNames();
        if (t->figure || t->folded || t->notice || t->plain || t->heading || hidden())
            return {};
        QStringList names;
        if (!t->item)
            names << QAccessibleActionInterface::pressAction();
        if (t->checkable)
            names << QAccessibleActionInterface::toggleAction();
        // As Qt's own controls offer it: a reader (or a test) moves the
        // focus to the control.
        if (widget()->isEnabled() && widget()->focusPolicy() != Qt::NoFocus)
            names << QAccessibleActionInterface::setFocusAction();
        return names;
    }

    void doAction(const QString& actionName) override
    {
        const Traits* t = traits();
        if (!t) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (t->figure || t->folded || t->notice || t->plain || t->heading || hidden() || !widget()->isEnabled())
            return;
        if (actionName == QAccessibleActionInterface::setFocusAction()) {
            if (widget()->focusPolicy() != Qt::NoFocus)
                QAccessibleWidget::doAction(actionName);
            return;
        }
        if (t->item)
            return;
        if (actionName != QAccessibleActionInterface::pressAction()
            && actionName != QAccessibleActionInterface::toggleAction())
            return;
        // The action may take the widget away.
        if (auto press = t->press)
            press();
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        return traits() ? QStringList() : QAccessibleWidget::keyBindingsForAction(actionName);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        const Traits* t = traits();
        // A heading's text is its name too: readers ask a heading for its
        // text where they are asked where they are.
        if (type == QAccessible::TextInterface && t && (t->figure || t->heading) && !hidden())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text of a figure: read only, no caret, no selection.
    QString spokenText() const override { return spoken(); }

private:
    Traits* traits() const { return traitsOf(widget()); }
    // Hidden from readers, or not on screen.
    bool hidden() const
    {
        const Traits* t = traits();
        return (t && t->hidden) || !widget()->isVisible();
    }
    // The children a reader meets: none when hidden from readers, and none
    // hidden on screen.
    QList<QAccessibleInterface*> shownChildren() const
    {
        QList<QAccessibleInterface*> shown;
        if (hidden())
            return shown;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (child && !(w && w->isHidden()))
                shown << child;
        }
        return shown;
    }
    QString spoken() const
    {
        const Traits* t = traits();
        if (t && t->heading)
            return widget()->accessibleName();
        return t ? spokenFigure(t, qobject_cast<QLabel*>(widget())) : QString();
    }
};

// Where a widget shows: its area less what its parents clip away (a row
// scrolled under the navigation bar, a pull-down header above a list's
// top), in screen coordinates; empty when nothing of it shows.
QRect shownArea(const QWidget* widget)
{
    QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && !area.isEmpty(); parent = parent->parentWidget()) {
        area &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return area.isEmpty() ? QRect() : area;
}

// A label as Qt reads it (its text as its name, a picture as a graphic),
// but found where it shows: readers that review the screen by where things
// are take a label clipped away by its list for one on screen, and read
// what the list has scrolled under the bar above it.
class LabelInterface : public QAccessibleWidget {
public:
    explicit LabelInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        const QLabel* l = label();
        return !l->pixmap().isNull() && l->text().isEmpty() ? QAccessible::Graphic : QAccessible::StaticText;
    }

    // As for plain widgets (above): never "not visible", which a reader
    // would keep; off screen, nothing to say and no area.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        return s;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!widget()->isVisible())
            return QString();
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString text = label()->text();
            if (label()->textFormat() == Qt::RichText
                || (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            if (label()->buddy())
                text = stripMnemonic(text);
            if (!text.isEmpty())
                return text;
        }
        return QAccessibleWidget::text(type);
    }

    QRect rect() const override
    {
        return widget()->isVisible() ? shownArea(widget()) : QRect();
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy()) {
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                related.append({buddy, QAccessible::Labelled});
        }
        return related;
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    // "&Name" reads "Name"; "&&" reads "&".
    static QString stripMnemonic(const QString& text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            out += text.at(i);
        }
        return out;
    }
};

// Widgets Qt has no interface of its own for, and labels (see above).
QAccessibleInterface* plainWidgetFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QWidget") && object && object->isWidgetType())
        return new ControlInterface(static_cast<QWidget*>(object));
    if (className == QLatin1String("QLabel") && qobject_cast<QLabel*>(object))
        return new LabelInterface(static_cast<QLabel*>(object));
    return nullptr;
}

Traits* ensureTraits(QWidget* widget)
{
    if (Traits* traits = traitsOf(widget))
        return traits;
    Accessibility::installInterfaces();
    auto* traits = new Traits(widget);
    widget->setProperty(kTraitsProperty, QVariant::fromValue<QObject*>(traits));
    // A widget whose interface Qt made (a push button, or a plain widget
    // read before the factory was there) gets this one in its place.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && dynamic_cast<ControlInterface*>(made))
        return traits;
    if (made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(new ControlInterface(widget));
    return traits;
}

// A widget is one kind at a time (control, item, figure, caption, heading,
// group, notice): each maker starts from none of them, so no flag of an
// earlier kind stays behind. Its checked and expanded states are kept.
Traits* makeKind(QWidget* widget, QAccessible::Role role)
{
    Traits* traits = ensureTraits(widget);
    traits->role = role;
    traits->checkable = false;
    traits->notice = false;
    traits->figure = false;
    traits->quiet = false;
    traits->folded = false;
    traits->heading = false;
    traits->plain = false;
    traits->item = false;
    traits->press = {};
    return traits;
}

QAccessible::Role roleFor(Accessibility::Role role)
{
    switch (role) {
    case Accessibility::Role::CheckBox:
        return QAccessible::CheckBox;
    case Accessibility::Role::RadioButton:
        return QAccessible::RadioButton;
    case Accessibility::Role::Tab:
        return QAccessible::PageTab;
    case Accessibility::Role::Button:
        break;
    }
    return QAccessible::Button;
}

} // namespace

namespace Accessibility {

void installInterfaces()
{
    // After the application's own factories, so that it is asked first.
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(&plainWidgetFactory);
}

void makeControl(QWidget* widget, Role role, const QString& name, std::function<void()> press)
{
    if (!widget)
        return;
    // A press given before stays unless another is given.
    std::function<void()> kept = traitsOf(widget) ? traitsOf(widget)->press : std::function<void()>();
    Traits* traits = makeKind(widget, roleFor(role));
    traits->checkable = role == Role::CheckBox || role == Role::RadioButton;
    traits->press = press ? std::move(press) : std::move(kept);
    if (!name.isEmpty())
        widget->setAccessibleName(name);
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

bool isControl(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && !traits->figure && !traits->folded && !traits->notice && !traits->plain && !traits->heading;
}

bool hasPressAction(const QWidget* widget)
{
    return isControl(widget) && traitsOf(widget)->press;
}

void setPressAction(QWidget* widget, std::function<void()> press)
{
    if (!widget)
        return;
    if (!isControl(widget) || isItem(widget))
        makeControl(widget, Role::Button);
    traitsOf(widget)->press = std::move(press);
}

void makeItem(QWidget* widget, const QString& name)
{
    if (!widget)
        return;
    makeKind(widget, QAccessible::ListItem)->item = true;
    if (!name.isEmpty())
        widget->setAccessibleName(name);
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

bool isItem(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && traits->item && !traits->figure && !traits->folded && !traits->notice && !traits->plain;
}

void setArea(QWidget* widget, const QRect& area)
{
    if (!widget)
        return;
    if (!isControl(widget)) {
        // A push button stays one: pressing it clicks it.
        std::function<void()> press;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            press = [button] { button->click(); };
        makeControl(widget, Role::Button, QString(), std::move(press));
    }
    traitsOf(widget)->area = area;
}

void setChecked(QWidget* widget, bool checked)
{
    Traits* traits = traitsOf(widget);
    if (!traits || traits->checked == checked)
        return;
    traits->checked = checked;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        if (traits->role == QAccessible::PageTab)
            changed.selected = true;
        else
            changed.checked = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool isChecked(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && traits->checked;
}

void setExpanded(QWidget* widget, bool expanded)
{
    if (!widget)
        return;
    if (!isControl(widget)) {
        std::function<void()> press;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            press = [button] { button->click(); };
        makeControl(widget, Role::Button, QString(), std::move(press));
    }
    Traits* traits = traitsOf(widget);
    const bool told = traits->expandable;
    traits->expandable = true;
    if (told && traits->expanded == expanded)
        return;
    traits->expanded = expanded;
    if (told && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool isExpanded(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && traits->expanded;
}

void makeNotice(QWidget* widget, Notice kind)
{
    if (!widget)
        return;
    makeKind(widget, kind == Notice::Alert ? QAccessible::AlertMessage : QAccessible::Notification)->notice = true;
}

void announce(QWidget* over, const QString& words)
{
    QWidget* window = over ? over->window() : nullptr;
    if (!window || words.isEmpty())
        return;
    static const QString kName = QStringLiteral("_readerAnnouncement");
    auto* notice = window->findChild<QWidget*>(kName, Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QWidget(window);
        notice->setObjectName(kName);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setGeometry(0, 0, 1, 1);
        makeNotice(notice);
    }
    // Hidden first, so that a reader is told it shows again.
    notice->hide();
    notice->setAccessibleName(words);
    notice->show();
    notice->raise();
    Scheduler::instance().after(kAnnouncementSeconds, notice, [notice, words] {
        if (notice->accessibleName() == words)
            notice->hide();
    });
}

void renew(QWidget* widget)
{
    QAccessibleInterface* made = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!made)
        return;
    const bool ours = dynamic_cast<ControlInterface*>(made) != nullptr;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // Asked again, Qt would make its own interface for a push button.
    if (ours)
        QAccessible::registerAccessibleInterface(new ControlInterface(widget));
}

void makeFigure(QLabel* label, const QString& caption)
{
    if (!label)
        return;
    Traits* traits = makeKind(label, QAccessible::StaticText);
    traits->figure = true;
    traits->caption = caption;
    traits->captionLabel = nullptr;
}

void makeFigure(QLabel* label, QLabel* captionLabel)
{
    if (!label || !captionLabel)
        return;
    makeFigure(label, QString());
    traitsOf(label)->captionLabel = captionLabel;
    foldCaption(captionLabel);
}

void foldCaption(QLabel* caption)
{
    if (!caption)
        return;
    makeKind(caption, QAccessible::StaticText)->folded = true;
}

void makeQuietFigure(QLabel* label, const QString& before, const QString& after)
{
    if (!label)
        return;
    makeFigure(label, QString());
    Traits* traits = traitsOf(label);
    traits->quiet = true;
    traits->before = before;
    traits->after = after;
    // A label tells readers of every new text unless it has a name of its
    // own; the interface reads the sentence in place of that name.
    if (label->accessibleName().isEmpty())
        label->setAccessibleName(before + after);
}

void makeHeading(QWidget* widget)
{
    if (!widget)
        return;
    makeKind(widget, QAccessible::Heading)->heading = true;
    // Focused from code alone: Tab passes it, and a tap does not take the
    // focus from a field.
    widget->setFocusPolicy(Qt::ClickFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void makeGroup(QWidget* widget)
{
    if (!widget)
        return;
    makeKind(widget, QAccessible::Grouping)->plain = true;
}

void setHiddenFromReaders(QWidget* widget, bool hidden)
{
    if (!widget)
        return;
    Traits* traits = traitsOf(widget);
    if (!traits) {
        if (!hidden)
            return;
        // Marked only to be hidden: it keeps the role it had. A widget that
        // Qt reads in its own way (a label's text, a field's) is left as it
        // is rather than lose that.
        QAccessibleInterface* before = QAccessible::queryAccessibleInterface(widget);
        if (before && typeid(*before) != typeid(QAccessibleWidget) && !dynamic_cast<ControlInterface*>(before))
            return;
        const QAccessible::Role role = before ? before->role() : QAccessible::Client;
        traits = ensureTraits(widget);
        traits->plain = true;
        traits->role = role;
    }
    if (traits->hidden == hidden)
        return;
    traits->hidden = hidden;
    // A widget off screen is told of by Qt as it shows again.
    if (!QAccessible::isActive() || !widget->isVisible())
        return;
    QAccessibleEvent event(widget, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    // A reader that read it meanwhile took it as nameless.
    if (!hidden && !widget->accessibleName().isEmpty()) {
        QAccessibleEvent named(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

bool isHiddenFromReaders(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && traits->hidden;
}

void setVisibleToReaders(QWidget* widget, bool visible)
{
    if (!widget)
        return;
    if (visible || !widget->parentWidget() || widget->isHidden()) {
        widget->setVisible(visible);
        return;
    }
    UnheardEvents unheard([widget](const QAccessibleEvent& event) {
        auto* w = qobject_cast<QWidget*>(event.object());
        return event.type() == QAccessible::ObjectHide && w && w != widget && widget->isAncestorOf(w);
    });
    widget->hide();
}

namespace {
UnheardEvents* g_innermost = nullptr;
QAccessible::UpdateHandler g_before = nullptr;
} // namespace

UnheardEvents::UnheardEvents(std::function<bool(const QAccessibleEvent&)> drop)
    : m_drop(std::move(drop))
    , m_outer(g_innermost)
{
    if (!m_outer)
        g_before = QAccessible::installUpdateHandler(&UnheardEvents::pass);
    g_innermost = this;
}

UnheardEvents::~UnheardEvents()
{
    g_innermost = m_outer;
    if (!m_outer) {
        QAccessible::installUpdateHandler(g_before);
        g_before = nullptr;
    }
}

void UnheardEvents::pass(QAccessibleEvent* event)
{
    for (UnheardEvents* scope = g_innermost; scope; scope = scope->m_outer) {
        if (scope->m_drop(*event))
            return;
    }
    // With no handler before, the platform's bridge takes the event. A
    // handler may pass it on the same way, so this one is put back after.
    if (g_before) {
        g_before(event);
    } else {
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
    }
    QAccessible::installUpdateHandler(&UnheardEvents::pass);
}

} // namespace Accessibility
