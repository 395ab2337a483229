#include "platform/ui/ReadingOrder.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QWidget>
#include <algorithm>

namespace {

struct Entry {
    QWidget* widget;
    QRect rect; // in the root's coordinates
    QRect clip;
    int z;
};

// Top to bottom in lines (an entry that starts above the middle of a line's
// first entry joins it), left to right within a line; of two entries at the
// same place the one drawn on top comes first.
void sortReadingOrder(QList<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QList<Entry> ordered;
    int start = 0;
    while (start < entries.size()) {
        const int middle = entries[start].rect.center().y();
        int end = start + 1;
        while (end < entries.size() && entries[end].rect.top() < middle)
            ++end;
        QList<Entry> line = entries.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(), [](const Entry& a, const Entry& b) {
            return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left() : a.z > b.z;
        });
        ordered << line;
        start = end;
    }
    entries = ordered;
}

void collect(const ReadingOrder& order, QWidget* parent, const QRect& parentRect, const QRect& parentClip,
             QList<QWidget*>& out)
{
    QList<Entry> entries;
    const QObjectList& children = parent->children();
    for (int i = 0; i < children.size(); ++i) {
        auto* w = qobject_cast<QWidget*>(children.at(i));
        // What readers are kept from (a list under search results, a screen
        // under a menu) is out of the keys' way as well.
        if (!w || w->isWindow() || w->isHidden() || order.skip.contains(w) || Accessibility::isHiddenFromReaders(w))
            continue;
        const QRect rect = w->geometry().translated(parentRect.topLeft());
        const QRect clip = rect & parentClip;
        if (order.clipped && clip.isEmpty())
            continue;
        entries << Entry{w, rect, order.clipped ? clip : rect, i};
    }
    sortReadingOrder(entries);
    for (const Entry& e : entries) {
        if (e.widget == order.leaf) {
            out << e.widget;
            continue;
        }
        if (KeyboardNavigation::isFocusable(e.widget))
            out << e.widget;
        // A page, a button or a field keeps its insides to itself; a list or
        // a row that is a control may hold controls.
        if (e.widget->inherits("QWebEngineView") || qobject_cast<QAbstractButton*>(e.widget)
            || ((e.widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractScrollArea*>(e.widget)
                && !Accessibility::isControl(e.widget)))
            continue;
        collect(order, e.widget, e.rect, e.clip, out);
    }
}

} // namespace

QList<QWidget*> ReadingOrder::controlsUnder(QWidget* root) const
{
    QList<QWidget*> out;
    if (root)
        collect(*this, root, root->rect(), root->rect(), out);
    return out;
}
