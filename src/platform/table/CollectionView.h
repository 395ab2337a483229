#pragma once
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/table/TableViewDataSource.h"

class CollectionView;
class CollectionRow;
class TableView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItems(CollectionView* view) = 0;
    // The item's widget; the view owns it from then on. Asked for only when
    // the item comes near the screen.
    virtual QWidget* cellForItem(CollectionView* view, int index) = 0;
};

// A vertically scrolling grid of equally sized items in a flow layout:
// as many items to a row as fit with at least the inter-item spacing, the
// spare width shared out between them, rows the line spacing apart. Drag or
// wheel to scroll; a tap on an item reports its index, and a screen reader
// may press an item as a button.
//
// The grid is a list of rows (a TableView), so only the rows in or near the
// screen have widgets, and an item's widget lives only while its row does.
// An item that leaves the screen is kept for reuse when it was given a
// reuse identifier; any other goes.
class CollectionView : public QWidget, private TableViewDataSource {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* dataSource) { m_dataSource = dataSource; }
    void setDidSelectItem(std::function<void(int index)> callback) { m_didSelect = std::move(callback); }

    QSize itemSize() const { return m_itemSize; }
    void setItemSize(const QSize& size);
    void setMinimumInteritemSpacing(int spacing);
    void setMinimumLineSpacing(int spacing);

    // A cell kept under `identifier` after it left the screen, or nullptr;
    // call it from cellForItem() only. The data source resets what it takes.
    QWidget* dequeueReusableCell(const QString& identifier);
    // Cells are kept for reuse under the identifier they were made with.
    static void setReuseIdentifier(QWidget* cell, const QString& identifier);

    void reloadData();
    int numberOfItems() const { return m_itemCount; }
    // The item's widget while it is in or near view, else null.
    QWidget* cellForItem(int index) const;
    QRect frameForItem(int index) const; // content coordinates
    // Scrolls so that the item is in view.
    void scrollToItem(int index);
    // Item widgets that exist now, on screen or about to be.
    int liveCellCount() const { return int(m_live.size()); }

    // The rows underneath: scrolling, content offset and size.
    TableView* tableView() const { return m_table; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CollectionRow;

    int itemsPerRow() const;
    int rowCount() const;
    void relayout();
    void tapItem(int index);
    void fillRow(CollectionRow* row, int rowIndex);
    void releaseItem(QWidget* item);

    // The table's data source: rows of items.
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

    TableView* m_table;
    CollectionViewDataSource* m_dataSource = nullptr;
    std::function<void(int)> m_didSelect;
    QSize m_itemSize{100, 100};
    int m_interitemSpacing = 10;
    int m_lineSpacing = 10;
    int m_itemCount = 0;
    int m_perRow = 1;
    QHash<int, QPointer<QWidget>> m_live; // index -> widget, for items in live rows
    QHash<QString, std::vector<QPointer<QWidget>>> m_pool;
    int m_peakLive = 0;
};
