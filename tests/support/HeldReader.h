#pragma once
#include <QAccessible>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// A screen reader as far as what it is told goes. While it lives,
// accessibility is on, as with a reader attached, and it hears every event
// Qt sends to the platform's bridge. It holds each object's state as the
// AT-SPI client library holds it: read once, when the reader first meets the
// object, then changed only by the events that name it ("showing" from
// ObjectShow and ObjectHide; nothing ever tells it "visible" again).
class HeldReader {
public:
    HeldReader();
    ~HeldReader();
    HeldReader(const HeldReader&) = delete;
    HeldReader& operator=(const HeldReader&) = delete;

    // Walks the window as a reader reviewing it does, meeting what it
    // reaches (a reader looks while an overlay is up, too).
    void look(QWidget* window);
    // The names and texts a reader reviewing the whole window now speaks:
    // only objects it holds as showing and visible, and what is under them.
    QStringList readable(QWidget* window);
    // The same read afresh, as a reader that has just started would.
    static QStringList readableAfresh(QWidget* window);

    // Objects told "showing" false and not told "showing" true since, that
    // are on screen for readers now: each as "<class> <name>".
    QStringList leftHidden() const;
    // Objects told of under an id that is no longer theirs: a reader holds
    // one object, Qt tells of another.
    QStringList toldUnderOldId() const;
    // The "showing" events told so far, in order ("+<class> <name>" or "-...").
    QStringList showingEvents() const { return m_told; }

private:
    struct Held {
        bool showing = true;
        bool visible = true;
        bool toldHidden = false;
        QPointer<QObject> object;
        QString what;
    };
    static void hear(QAccessibleEvent* event);
    Held& meet(QAccessibleInterface* iface);
    void walk(QAccessibleInterface* iface, int depth, QStringList* spoken);

    QHash<QAccessible::Id, Held> m_held;
    QStringList m_told;
    QAccessible::UpdateHandler m_before = nullptr;
};

} // namespace testsupport
