#include "platform/ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <typeinfo>

namespace {

const char* const kTraitsProperty = "_accessibilityTraits";

// What the interface of a marked widget reads; a child of the widget, so it
// goes with it.
class Traits : public QObject {
public:
    using QObject::QObject;
    QAccessible::Role role = QAccessible::Button;
    bool checkable = false;
    bool checked = false;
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
    // No control: a group, or a widget marked only to be hidden from readers.
    bool plain = false;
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
class ControlInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ControlInterface(QWidget* widget, Traits* traits)
        : QAccessibleWidget(widget, traits->role)
        , m_traits(traits)
    {
    }

    QAccessible::Role role() const override { return m_traits ? m_traits->role : QAccessible::Client; }

    QRect rect() const override
    {
        if (!m_traits || m_traits->area.isEmpty() || !widget()->isVisible())
            return QAccessibleWidget::rect();
        return QRect(widget()->mapToGlobal(m_traits->area.topLeft()), m_traits->area.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (m_traits && (m_traits->folded || m_traits->hidden)) {
            s.invisible = true;
            s.focusable = false;
        }
        if (m_traits && m_traits->checkable) {
            s.checkable = true;
            s.checked = m_traits->checked;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (m_traits && m_traits->figure) {
            if (t == QAccessible::Name)
                return spoken();
            if (t == QAccessible::Value) {
                auto* label = qobject_cast<QLabel*>(widget());
                return label ? label->text() : QString();
            }
        }
        return QAccessibleWidget::text(t);
    }

    // A hidden widget has nothing under it for a reader to walk into.
    int childCount() const override { return m_traits && m_traits->hidden ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return m_traits && m_traits->hidden ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_traits && m_traits->hidden ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return m_traits && m_traits->hidden ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override
    {
        if (!m_traits || m_traits->figure || m_traits->folded || m_traits->notice || m_traits->plain)
            return {};
        QStringList names{QAccessibleActionInterface::pressAction()};
        if (m_traits->checkable)
            names << QAccessibleActionInterface::toggleAction();
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (!m_traits || m_traits->figure || m_traits->folded || m_traits->notice || m_traits->plain
            || !widget()->isEnabled())
            return;
        if (actionName != QAccessibleActionInterface::pressAction()
            && actionName != QAccessibleActionInterface::toggleAction())
            return;
        // The action may take the widget away.
        if (auto press = m_traits->press)
            press();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && m_traits && m_traits->figure)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text of a figure: read only, no caret, no selection.
    QString text(int startOffset, int endOffset) const override
    {
        return spoken().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spoken().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QString spoken() const
    {
        return m_traits ? spokenFigure(m_traits, qobject_cast<QLabel*>(widget())) : QString();
    }

    QPointer<Traits> m_traits;
};

Traits* ensureTraits(QWidget* widget)
{
    if (Traits* traits = traitsOf(widget))
        return traits;
    auto* traits = new Traits(widget);
    widget->setProperty(kTraitsProperty, QVariant::fromValue<QObject*>(traits));
    // Qt asks its own widget factory before any other for plain widgets, so
    // the interface is put in the cache by hand, in place of any made before.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(new ControlInterface(widget, traits));
    return traits;
}

QAccessible::Role roleFor(Accessibility::Role role)
{
    switch (role) {
    case Accessibility::Role::CheckBox:
        return QAccessible::CheckBox;
    case Accessibility::Role::RadioButton:
        return QAccessible::RadioButton;
    case Accessibility::Role::Button:
        break;
    }
    return QAccessible::Button;
}

} // namespace

namespace Accessibility {

void makeControl(QWidget* widget, Role role, const QString& name, std::function<void()> press)
{
    if (!widget)
        return;
    Traits* traits = ensureTraits(widget);
    traits->role = roleFor(role);
    traits->checkable = role != Role::Button;
    traits->figure = false;
    traits->folded = false;
    traits->notice = false;
    traits->plain = false;
    if (press)
        traits->press = std::move(press);
    if (!name.isEmpty())
        widget->setAccessibleName(name);
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

bool isControl(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && !traits->figure && !traits->folded && !traits->notice && !traits->plain;
}

bool hasPressAction(const QWidget* widget)
{
    return isControl(widget) && traitsOf(widget)->press;
}

void setPressAction(QWidget* widget, std::function<void()> press)
{
    if (!widget)
        return;
    if (!isControl(widget))
        makeControl(widget, Role::Button);
    traitsOf(widget)->press = std::move(press);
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

void makeNotice(QWidget* widget, Notice kind)
{
    if (!widget)
        return;
    Traits* traits = ensureTraits(widget);
    traits->notice = true;
    traits->folded = false;
    traits->figure = false;
    traits->role = kind == Notice::Alert ? QAccessible::AlertMessage : QAccessible::Notification;
    traits->press = {};
}

void makeFigure(QLabel* label, const QString& caption)
{
    if (!label)
        return;
    Traits* traits = ensureTraits(label);
    traits->figure = true;
    traits->quiet = false;
    traits->plain = false;
    traits->folded = false;
    traits->role = QAccessible::StaticText;
    traits->caption = caption;
    traits->captionLabel = nullptr;
    traits->press = {};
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
    Traits* traits = ensureTraits(caption);
    traits->folded = true;
    traits->figure = false;
    traits->role = QAccessible::StaticText;
    traits->press = {};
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

void makeGroup(QWidget* widget)
{
    if (!widget)
        return;
    Traits* traits = ensureTraits(widget);
    traits->plain = true;
    traits->figure = false;
    traits->folded = false;
    traits->notice = false;
    traits->role = QAccessible::Grouping;
    traits->press = {};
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
        if (before && typeid(*before) != typeid(QAccessibleWidget))
            return;
        const QAccessible::Role role = before ? before->role() : QAccessible::Client;
        traits = ensureTraits(widget);
        traits->plain = true;
        traits->role = role;
    }
    if (traits->hidden == hidden)
        return;
    traits->hidden = hidden;
    if (QAccessible::isActive() && widget->isVisible()) {
        QAccessibleEvent event(widget, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
}

bool isHiddenFromReaders(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && traits->hidden;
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
