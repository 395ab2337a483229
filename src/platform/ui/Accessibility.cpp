#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>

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
    // Figures only.
    bool figure = false;
    QString caption;
};

Traits* traitsOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<Traits*>(widget->property(kTraitsProperty).value<QObject*>());
}

class ControlInterface : public QAccessibleWidget {
public:
    ControlInterface(QWidget* widget, Traits* traits)
        : QAccessibleWidget(widget, traits->role)
        , m_traits(traits)
    {
    }

    QAccessible::Role role() const override { return m_traits ? m_traits->role : QAccessible::Client; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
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
                return m_traits->caption;
            if (t == QAccessible::Value) {
                auto* label = qobject_cast<QLabel*>(widget());
                return label ? label->text() : QString();
            }
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        if (!m_traits || m_traits->figure || m_traits->notice)
            return {};
        QStringList names{QAccessibleActionInterface::pressAction()};
        if (m_traits->checkable)
            names << QAccessibleActionInterface::toggleAction();
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (!m_traits || m_traits->figure || m_traits->notice || !widget()->isEnabled())
            return;
        if (actionName != QAccessibleActionInterface::pressAction()
            && actionName != QAccessibleActionInterface::toggleAction())
            return;
        // The action may take the widget away.
        if (auto press = m_traits->press)
            press();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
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
    traits->notice = false;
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
    return traits && !traits->figure && !traits->notice;
}

bool hasPressAction(const QWidget* widget)
{
    const Traits* traits = traitsOf(widget);
    return traits && !traits->figure && !traits->notice && traits->press;
}

void setPressAction(QWidget* widget, std::function<void()> press)
{
    if (!widget)
        return;
    if (!isControl(widget))
        makeControl(widget, Role::Button);
    traitsOf(widget)->press = std::move(press);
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
    traits->role = QAccessible::StaticText;
    traits->caption = caption;
    traits->press = {};
}

} // namespace Accessibility
