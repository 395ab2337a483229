/*
 * Acts as a model screen reader that is fed by a global accessibility update handler. hear passes
 * ObjectShow, ObjectHide and ObjectDestroyed events to the one live reader through g_reader. meet
 * and walk read an object's state the first time the reader reaches it, and afterwards only events
 * change that state. leftHidden and toldUnderOldId compare this held state with what Qt reports
 * now. A reader has to exist before the events it should hear, and only one can be heard at a
 * time.
 */
#include "support/HeldReader.h"

#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testsupport {

namespace {

// The update handler is a plain function, so hear reaches the reader only through this pointer. A
// second reader replaces the first, and destroying either one clears the pointer.
HeldReader* g_reader = nullptr;

// Returns null when there is no platform integration or it offers no accessibility, and the
// callers then skip switching it on or off.
QPlatformAccessibility* bridge()
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    return platform ? platform->accessibility() : nullptr;
}

// Gives "<class> <name>", with "?" as the class when the interface has no object. The same text is
// used in m_told and in both reports.
QString describe(QAccessibleInterface* iface)
{
    QObject* object = iface->object();
    return QStringLiteral("%1 %2").arg(object ? QString::fromLatin1(object->metaObject()->className())
                                              : QStringLiteral("?"),
                                       iface->text(QAccessible::Name));
}

// What a reader says of one object in a review of the window.
QString spoken(QAccessibleInterface* iface)
{
    // Builds the name, then appends the text content when it is not already part of it. A name
    // "Phone" with text "123" gives "Phone 123", while a name "Total 5" with text "5" stays "Total
    // 5".
    QString said = iface->text(QAccessible::Name);
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        const QString value = text->text(0, text->characterCount());
        if (!value.isEmpty() && !said.contains(value))
            said += (said.isEmpty() ? QString() : QStringLiteral(" ")) + value;
    }
    return said;
}

} // namespace

HeldReader::HeldReader()
{
    g_reader = this;
    if (QPlatformAccessibility* b = bridge())
        b->setActive(true);
    // The previous handler is kept only to be restored later; hear does not forward to it, so it
    // gets no events while this reader lives.
    m_before = QAccessible::installUpdateHandler(&HeldReader::hear);
}

HeldReader::~HeldReader()
{
    QAccessible::installUpdateHandler(m_before);
    if (QPlatformAccessibility* b = bridge())
        b->setActive(false);
    g_reader = nullptr;
}

void HeldReader::hear(QAccessibleEvent* event)
{
    HeldReader* reader = g_reader;
    if (!reader)
        return;
    const QAccessible::Event type = event->type();
    if (type != QAccessible::ObjectShow && type != QAccessible::ObjectHide && type != QAccessible::ObjectDestroyed)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface)
        return;
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    // Removing the entry means an id that is later reused is met afresh instead of taking over
    // stale state.
    if (type == QAccessible::ObjectDestroyed) {
        reader->m_held.remove(id);
        return;
    }
    const bool showing = type == QAccessible::ObjectShow;
    // Every show and hide event is recorded, including one for an object that has not been met
    // yet.
    reader->m_told << (showing ? QStringLiteral("+") : QStringLiteral("-")) + describe(iface);
    // The client library changes only the state it holds; an object not
    // met yet is read when it is.
    auto it = reader->m_held.find(id);
    // On a first meeting through an event, "showing" is read from the object's current invisible
    // flag, not from the event, while toldHidden follows the event.
    if (it == reader->m_held.end()) {
        Held held;
        held.object = iface->object();
        held.what = describe(iface);
        held.toldHidden = !showing;
        held.showing = !iface->state().invisible;
        held.visible = held.showing;
        reader->m_held.insert(id, held);
        return;
    }
    // For an object already held, only showing and toldHidden change; visible keeps the value it
    // was first read with.
    it->showing = showing;
    it->toldHidden = !showing;
}

HeldReader::Held& HeldReader::meet(QAccessibleInterface* iface)
{
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    auto it = m_held.find(id);
    if (it != m_held.end())
        return *it;
    Held held;
    const QAccessible::State state = iface->state();
    // On a first meeting both invisible and offscreen count. After that, the entry is returned
    // unchanged even if Qt's state has moved on.
    held.showing = !state.invisible && !state.offscreen;
    held.visible = held.showing;
    held.object = iface->object();
    held.what = describe(iface);
    return *m_held.insert(id, held);
}

void HeldReader::walk(QAccessibleInterface* iface, int depth, QStringList* said)
{
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const Held& held = meet(iface);
    // When collecting, a subtree under an object held as not showing or not visible is skipped
    // whole. look passes null instead, so every reachable object is met.
    if (said && !(held.showing && held.visible))
        return;
    if (said) {
        const QString words = spoken(iface);
        if (!words.isEmpty())
            said->append(words);
    }
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        walk(iface->child(i), depth + 1, said);
}

void HeldReader::look(QWidget* window)
{
    walk(QAccessible::queryAccessibleInterface(window), 0, nullptr);
}

QStringList HeldReader::readable(QWidget* window)
{
    QStringList said;
    walk(QAccessible::queryAccessibleInterface(window), 0, &said);
    return said;
}

QStringList HeldReader::readableAfresh(QWidget* window)
{
    HeldReader* reader = g_reader;
    QHash<QAccessible::Id, Held> none;
    QStringList said;
    if (reader) {
        // The held map is swapped for an empty one so every object is met from its current state,
        // and then swapped back so the reader's own state is untouched. Entries made during the
        // read are discarded, and with no live reader the list is empty.
        std::swap(reader->m_held, none);
        said = reader->readable(window);
        std::swap(reader->m_held, none);
    }
    return said;
}

QStringList HeldReader::leftHidden() const
{
    QStringList out;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(it->object.data());
        // Only entries told hidden whose object is a widget still visible, and whose interface
        // under the held id still exists and is not invisible, are reported.
        if (!it->toldHidden || !widget || !widget->isVisible())
            continue;
        QAccessibleInterface* iface = QAccessible::accessibleInterface(it.key());
        if (iface && iface->isValid() && !iface->state().invisible)
            out << it->what;
    }
    // Sorted so the result does not depend on the hash order.
    out.sort();
    return out;
}

QStringList HeldReader::toldUnderOldId() const
{
    QStringList out;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        if (!it->object)
            continue;
        QAccessibleInterface* now = QAccessible::queryAccessibleInterface(it->object);
        // A different id means Qt now knows the object under a new interface, while the reader
        // still holds the old one.
        if (now && QAccessible::uniqueId(now) != it.key())
            out << it->what;
    }
    out.sort();
    return out;
}

} // namespace testsupport
