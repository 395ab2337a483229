// Moving within lists and grids: Tab walks a list's rows, bringing in the
// ones scrolled away, and the arrows go by row or by position.
#include "platform/ui/KeyboardNavigation.h"

#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigationShared.h"

#include <QApplication>

namespace {

// Set by markGrid() and read by gridOf().
const char* const kGridProperty = "_keyboardGrid";

// The widget of `w`'s row: the direct child of the table's content.
QWidget* rowOf(QWidget* w, QWidget* content)
{
    // Null when `content` is not an ancestor of `w`.
    while (w && w->parentWidget() != content)
        w = w->parentWidget();
    return w;
}

QRect rectIn(QWidget* w, QWidget* ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

QWidget* gridOf(QWidget* w)
{
    // Starts at the parent, so a marked container is never its own grid.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (p->property(kGridProperty).toBool() || p->inherits("CollectionView"))
            return p;
    }
    return nullptr;
}

// Scores each other stop of the grid's clipped chain: distance along the key's direction is
// primary; for Up and Down the horizontal offset of centres is secondary.
QWidget* nearestInDirection(QWidget* grid, QWidget* from, int key)
{
    const QRect f = rectIn(from, grid);
    QWidget* best = nullptr;
    int bestPrimary = 0;
    int bestSecondary = 0;
    for (QWidget* w : KeyboardNavigation::focusChain(grid)) {
        if (w == from)
            continue;
        const QRect r = rectIn(w, grid);
        int primary = 0;
        int secondary = 0;
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Left and Right take only stops overlapping `from` vertically, measured between
            // centres.
            const bool sameLine = r.top() < f.bottom() && r.bottom() > f.top();
            const int dx = key == Qt::Key_Right ? r.center().x() - f.center().x() : f.center().x() - r.center().x();
            if (!sameLine || dx <= 0)
                continue;
            primary = dx;
            break;
        }
        default: {
            // Down measures from the centre of `from` to a stop's top, Up from a stop's bottom to
            // that centre, so a stop must lie past the centre.
            const int dy = key == Qt::Key_Down ? r.top() - f.center().y() : f.center().y() - r.bottom();
            if (dy <= 0)
                continue;
            primary = dy;
            secondary = qAbs(r.center().x() - f.center().x());
            break;
        }
        }
        // Rows of a grid are compared by line, then by how far across.
        if (!best || primary < bestPrimary - f.height() / 2
            || (qAbs(primary - bestPrimary) <= f.height() / 2 && secondary < bestSecondary)) {
            // Primaries within half the height of `from` count as one line. With height 40: best
            // at 100, across 50; a stop at 110, across 0, is within 20 and nearer across, so it
            // wins; one at 70, under 80, wins outright.
            best = w;
            bestPrimary = primary;
            bestSecondary = secondary;
        }
    }
    return best;
}

} // namespace

namespace keyboardnav {

TableView* tableOf(QWidget* w)
{
    // Only the nearest TableView counts: a widget in it but outside its contentView gives null,
    // with no outer table tried.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* table = qobject_cast<TableView*>(p))
            return table->contentView()->isAncestorOf(w) ? table : nullptr;
    }
    return nullptr;
}

// Without `nextRow` the first round tries the chain neighbour of `from`; later rounds, and all
// with `nextRow`, compare stops by position to `from` or its row, calling revealMore() between
// rounds until a stop is found, revealMore() returns false or 1000 rounds pass.
QWidget* seekInTable(TableView* table, QWidget* from, bool forward, bool nextRow)
{
    QWidget* content = table->contentView();
    QWidget* fromRow = rowOf(from, content);
    const std::optional<IndexPath> fromIndex = table->indexPathForCell(fromRow);
    const QRect anchor = rectIn(nextRow && fromRow ? fromRow : from, content);
    // By row the chain neighbour could sit in the same row, so that pass is skipped.
    bool firstPass = !nextRow;
    for (int guard = 0; guard < 1000; ++guard) {
        const QList<QWidget*> chain = KeyboardNavigation::focusChain(table);
        if (firstPass) {
            const int i = chain.indexOf(from);
            const int j = i + (forward ? 1 : -1);
            if (i >= 0 && j >= 0 && j < chain.size())
                return chain.at(j);
        } else {
            QWidget* best = nullptr;
            int bestTop = 0;
            // A reused row widget may show another record by now.
            const bool fromStays = table->indexPathForCell(fromRow) == fromIndex;
            for (QWidget* w : chain) {
                QWidget* row = rowOf(w, content);
                if (!row || (fromStays && (w == from || (nextRow && row == fromRow))))
                    continue;
                const QRect r = rectIn(nextRow ? row : w, content);
                // Reading order: by top, and on an equal top by left.
                const bool after = r.top() != anchor.top() ? r.top() > anchor.top() : r.left() > anchor.left();
                if (forward && after) {
                    // The first control after it; by row, the first of the nearest row.
                    if (!nextRow)
                        return w;
                    if (!best || r.top() < bestTop) {
                        best = w;
                        bestTop = r.top();
                    }
                } else if (!forward && !after && r.topLeft() != anchor.topLeft()) {
                    // The last control before it; by row, the first of the nearest row above.
                    if (!nextRow || !best || r.top() > bestTop) {
                        best = w;
                        bestTop = r.top();
                    }
                }
            }
            if (best)
                return best;
        }
        // After revealing, `from` may have scrolled out of the chain, so only position is used.
        firstPass = false;
        if (!table->revealMore(forward))
            return nullptr;
    }
    return nullptr;
}

} // namespace keyboardnav

using namespace keyboardnav;

void KeyboardNavigation::markGrid(QWidget* container)
{
    if (container)
        container->setProperty(kGridProperty, true);
}

bool KeyboardNavigation::moveByArrow(int key)
{
    QWidget* current = QApplication::focusWidget();
    if (!current)
        return false;
    if (QWidget* grid = gridOf(current)) {
        if (QWidget* w = nearestInDirection(grid, current, key)) {
            giveFocus(w);
            return true;
        }
        // Left and Right end in a grid even with no neighbour; Up and Down fall through to a list
        // the grid lies in.
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            return true;
    }
    TableView* table = tableOf(current);
    if (!table)
        return false;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (QWidget* w = seekInTable(table, current, key == Qt::Key_Down, true))
            giveFocus(w);
        // At either end the focus stays, but the key is still taken.
        return true;
    }
    // Left and right stay within the row.
    QWidget* row = rowOf(current, table->contentView());
    QList<QWidget*> inRow = focusChain(row);
    // The row itself leads when it is a stop.
    if (isFocusable(row))
        inRow.prepend(row);
    const int i = inRow.indexOf(current);
    const int j = i + (key == Qt::Key_Right ? 1 : -1);
    if (i >= 0 && j >= 0 && j < inRow.size())
        giveFocus(inRow.at(j));
    return true;
}
