/*
 * Lays out a grid of item widgets on top of a TableView. Each table row is a CollectionRow that
 * holds up to m_perRow items, with positions computed by frameForItem(). The data source gives the
 * item count and the item widgets. fillRow() parents each widget to its row and maps it by index
 * in m_live, and releaseItem() hides it and puts it back in a per-identifier pool for
 * dequeueReusableCell(). A tap comes in as a press recorded by the row, followed by the table's
 * row selection, which CollectionView turns into an item index for didSelect.
 */
#include "platform/table/CollectionView.h"

#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/Accessibility.h"

#include <QMouseEvent>
#include <algorithm>

namespace {
// Dynamic property names stored on the item widgets: their reuse identifier and the item index
// they currently show.
const char* const kReuseIdentifier = "collectionReuseIdentifier";
const char* const kItemIndex = "collectionItemIndex";
const QString kRowIdentifier = QStringLiteral("collectionRow");
} // namespace

// One row of the grid: the items from `first`, side by side. It remembers
// which item a press landed on, for the tap the table reports on release.
class CollectionRow : public TableViewCell {
public:
    explicit CollectionRow(CollectionView* grid) : m_grid(grid)
    {
        setSelectionStyle(SelectionStyle::None);
        setReuseIdentifier(kRowIdentifier);
    }

    int first = 0;
    std::vector<QPointer<QWidget>> items;
    // The index of the item under the last press, or -1 when the press missed every item.
    int pressed = -1;

    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        for (const QPointer<QWidget>& item : items) {
            // Items go back to the grid's pool, unless the grid is already gone.
            if (item && m_grid)
                m_grid->releaseItem(item);
        }
        items.clear();
        pressed = -1;
    }

    void placeItems()
    {
        if (!m_grid)
            return;
        for (int i = 0; i < int(items.size()); ++i) {
            // Items keep the grid's x positions but sit at the top of their own row.
            if (items[size_t(i)])
                items[size_t(i)]->setGeometry(QRect(m_grid->frameForItem(first + i).x(), 0, m_grid->m_itemSize.width(),
                                                    m_grid->m_itemSize.height()));
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressed = -1;
        const QPoint point = event->position().toPoint();
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[size_t(i)] && items[size_t(i)]->geometry().contains(point))
                pressed = first + i;
        }
        // The table tells a tap from a drag; it sees the press too.
        event->ignore();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        TableViewCell::resizeEvent(event);
        // Widths affect x positions, so a row that is resized places its items again.
        placeItems();
    }

private:
    QPointer<CollectionView> m_grid;
};

CollectionView::CollectionView(QWidget* parent)
    : QWidget(parent)
    , m_table(new TableView(this))
{
    m_table->setDataSource(this);
    m_table->setDidSelectRow([this](const IndexPath& indexPath) {
        // Every row is a CollectionRow, since cellForRow() builds only those. A press between
        // items leaves `pressed` at -1, and nothing is tapped.
        auto* row = static_cast<CollectionRow*>(m_table->cellForRow(indexPath));
        if (row && row->pressed >= 0)
            tapItem(row->pressed);
    });
}

CollectionView::~CollectionView()
{
    // Rows go first, while the grid they hand their items back to is whole.
    m_dataSource = nullptr;
    delete m_table;
    m_table = nullptr;
}

void CollectionView::setItemSize(const QSize& size)
{
    m_itemSize = size;
    relayout();
}

void CollectionView::setMinimumInteritemSpacing(int spacing)
{
    m_interitemSpacing = spacing;
    relayout();
}

void CollectionView::setMinimumLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    relayout();
}

void CollectionView::setReuseIdentifier(QWidget* cell, const QString& identifier)
{
    if (cell)
        cell->setProperty(kReuseIdentifier, identifier);
}

// Deleted widgets left in the pool are skipped. The result is nullptr when the identifier has
// never been pooled or nothing live is left in its pool.
QWidget* CollectionView::dequeueReusableCell(const QString& identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end())
        return nullptr;
    while (!it->empty()) {
        QPointer<QWidget> cell = it->back();
        it->pop_back();
        if (cell)
            return cell;
    }
    return nullptr;
}

void CollectionView::reloadData()
{
    // A negative count from the data source is treated as zero.
    m_itemCount = m_dataSource ? std::max(0, m_dataSource->numberOfItems(this)) : 0;
    m_perRow = itemsPerRow();
    if (m_table)
        m_table->reloadData();
}

QWidget* CollectionView::cellForItem(int index) const
{
    // Null for an index that is not currently on screen.
    return m_live.value(index);
}

int CollectionView::itemsPerRow() const
{
    const int w = m_itemSize.width();
    // Counts the items that fit when every gap but the last is added, with at least 1. For
    // example, width 330, item width 100 and spacing 10 give 340 / 110 = 3.
    return std::max(1, (width() + m_interitemSpacing) / std::max(1, w + m_interitemSpacing));
}

int CollectionView::rowCount() const
{
    // Rounds up, so 7 items at 3 to a row make 3 rows.
    return (m_itemCount + m_perRow - 1) / m_perRow;
}

QRect CollectionView::frameForItem(int index) const
{
    const int w = m_itemSize.width();
    const int row = index / m_perRow;
    const int column = index % m_perRow;
    // The spare width goes into the gaps, the outer items at the edges.
    const int gap = m_perRow > 1 ? (width() - m_perRow * w) / (m_perRow - 1) : 0;
    // For example, width 330, item width 100 and 3 to a row give a gap of 15, so column 2 starts
    // at 230 and ends flush at 330. A single item is centred instead.
    const int x = m_perRow > 1 ? column * (w + gap) : (width() - w) / 2;
    return QRect(x, row * (m_itemSize.height() + m_lineSpacing), w, m_itemSize.height());
}

void CollectionView::scrollToItem(int index)
{
    // Indexes outside the grid are ignored.
    if (index < 0 || index >= m_itemCount)
        return;
    const qreal y = frameForItem(index).y();
    // The item's top is clamped to the table's scroll range, so the last rows scroll only as far
    // as the content allows.
    m_table->setContentOffset(QPointF(0, qBound(m_table->minimumOffsetY(), y, m_table->maximumOffsetY())));
}

void CollectionView::relayout()
{
    if (!m_table)
        return;
    m_table->setGeometry(rect());
    // Heights, and maybe the items to a row, changed: the rows are made again.
    m_perRow = itemsPerRow();
    m_table->reloadData();
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change in how many items fit calls for rebuilding rows. Otherwise each row's own
    // resizeEvent moves its items.
    if (itemsPerRow() != m_perRow) {
        relayout();
        return;
    }
    m_table->setGeometry(rect());
}

void CollectionView::tapItem(int index)
{
    if (index < 0 || index >= m_itemCount || !m_didSelect)
        return;
    // A copy is called, so the callback may replace m_didSelect while it runs.
    auto callback = m_didSelect;
    callback(index);
}

void CollectionView::fillRow(CollectionRow* row, int rowIndex)
{
    row->first = rowIndex * m_perRow;
    const int end = std::min(m_itemCount, row->first + m_perRow);
    for (int i = row->first; i < end; ++i) {
        QWidget* item = m_dataSource ? m_dataSource->cellForItem(this, i) : nullptr;
        // A missing item becomes an empty widget, so the row keeps its slot and its index.
        if (!item)
            item = new QWidget;
        if (item->parentWidget() != row)
            item->setParent(row);
        item->setProperty(kItemIndex, i);
        if (!Accessibility::isControl(item)) {
            // The accessible action reads the index property when it is used, so it stays correct
            // after the widget is reused for another index.
            Accessibility::makeButton(item, QString(), [grid = QPointer<CollectionView>(this), cell = QPointer<QWidget>(item)] {
                if (grid && cell)
                    grid->tapItem(cell->property(kItemIndex).toInt());
            });
        }
        row->items.push_back(item);
        m_live.insert(i, item);
        item->show();
    }
    row->placeItems();
    // The largest number of items ever on screen at once, which sets how many widgets the pool
    // keeps.
    m_peakLive = std::max(m_peakLive, int(m_live.size()));
}

void CollectionView::releaseItem(QWidget* item)
{
    const int index = item->property(kItemIndex).toInt();
    // The index may already be mapped to a newer widget, which stays mapped.
    if (m_live.value(index) == item)
        m_live.remove(index);
    item->hide();
    const QString identifier = item->property(kReuseIdentifier).toString();
    std::vector<QPointer<QWidget>>& kept = m_pool[identifier];
    // Without an identifier, or beyond what the screen ever held, it goes.
    if (identifier.isEmpty() || int(kept.size()) > m_peakLive + m_perRow) {
        item->deleteLater();
        return;
    }
    kept.push_back(item);
}

int CollectionView::numberOfRows(TableView*, int)
{
    return rowCount();
}

QWidget* CollectionView::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* row = static_cast<CollectionRow*>(table->dequeueReusableCell(kRowIdentifier));
    if (!row)
        row = new CollectionRow(this);
    fillRow(row, indexPath.row);
    return row;
}

int CollectionView::heightForRow(TableView*, const IndexPath& indexPath)
{
    // The line spacing below every row but the last.
    return m_itemSize.height() + (indexPath.row + 1 < rowCount() ? m_lineSpacing : 0);
}
