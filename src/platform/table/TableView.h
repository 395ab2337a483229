#pragma once
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/table/IndexPath.h"
#include "platform/table/TableCellPool.h"
#include "platform/table/TableRowHeights.h"
#include "platform/table/TableViewDataSource.h"

class QScroller;
class RefreshComponent;
class RefreshHeader;
class RefreshAutoFooter;
class TableViewCell;

// A phone-like list: sections of rows from a data source, a table header and
// footer view, a pull-down refresh header and a load-more footer, kinetic
// scrolling by mouse drag with overshoot.
//
// Content offsets follow the phone convention: y is the distance of the
// visible top from the content's top, -adjustedInsetTop() when at rest at the
// top, negative while pulled down.
//
// Only rows in or near the visible part have widgets. Heights are asked of
// the data source once per row (again when the width changes) and kept, so
// a list of any length is laid out from numbers alone. A row that leaves
// the screen is kept for reuse when it is a TableViewCell with a reuse
// identifier (see dequeueReusableCell()); any other row widget stays with
// its row, hidden while away, until the next reload. appendRows() adds rows
// at the end of a section without touching the rows already there.
class TableView : public QWidget {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* dataSource() const { return m_dataSource; }

    void setDidSelectRow(std::function<void(const IndexPath&)> callback);
    void setDidScroll(std::function<void()> callback) { m_didScroll = std::move(callback); }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }

    // The views take their current height; the table owns them. A replaced
    // view is hidden and stays with the table.
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const { return m_tableHeader.view; }
    void setTableFooterView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter.view; }

    // A row kept under `identifier` after it left the screen, already reset
    // with prepareForReuse(), or nullptr: the data source then makes a new
    // row and gives it the identifier. Call it from cellForRow() only.
    //
    //     auto* cell = static_cast<StoreCell*>(table->dequeueReusableCell(kStoreCell));
    //     if (!cell) { cell = new StoreCell; cell->setReuseIdentifier(kStoreCell); }
    //     cell->setStore(m_stores.at(indexPath.row)); // every field, every time
    TableViewCell* dequeueReusableCell(const QString& identifier);
    // With a factory registered, dequeueReusableCell() never answers null:
    // it makes a row (and gives it the identifier) when none is kept.
    void registerCell(const QString& identifier, std::function<TableViewCell*()> factory);

    // Every row is asked for again. A row keeps its widget where the data
    // source reuses it, and a focused row keeps the focus without a reader
    // hearing the reload: only a new name of the focused row is told.
    void reloadData();
    // The data source already answers `count` more rows in `section`.
    void appendRows(int section, int count);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    int totalRowCount() const { return m_totalRows; }
    // The row's widget while the row is in or near view, else null: scroll
    // the row into view first (rectForRow() and setContentOffset()).
    QWidget* cellForRow(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const QWidget* cell) const;
    QRect rectForRow(const IndexPath& indexPath) const; // content coordinates
    // The rows that have widgets now, in order.
    QList<IndexPath> indexPathsForVisibleRows() const;
    // What a tap on the row does: select it and tell the didSelect callback.
    // Rows of a table with a didSelect callback offer this as their press
    // action to screen readers.
    void tapRow(const IndexPath& indexPath);
    // From the section's header to the end of its footer; empty when out of range.
    QRect rectForSection(int section) const;
    // Brings the section's header to the top, as far as the content allows.
    void scrollToSection(int section);

    // The keyboard: a widget of the content that takes the focus while the
    // keyboard is in use is scrolled wholly on screen. A row that holds the focus passes it on
    // when it is reused: to the same row after a reload, to the nearest row
    // on screen when it is scrolled away.
    void scrollToShow(QWidget* widget);
    // Scrolls most of a screen on (back) to bring rows in for the keyboard;
    // false when the list is already at that end. The focused row may leave
    // and then keeps nobody focused: the caller focuses what it found.
    bool revealMore(bool forward);
    // The page keys: the focus goes from the focused row to the row about a
    // screen further on (back), or to the first or last row, skipping rows
    // with nothing to focus; the list scrolls to show it. False when the
    // focus is on no row of this list or there is no row to go to.
    enum class RowStep { PageUp, PageDown, First, Last };
    bool stepRowFocus(RowStep step);

    void selectRow(const IndexPath& indexPath);
    void deselectRow(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }

    QPointF contentOffset() const { return QPointF(0, m_offsetY); }
    void setContentOffset(const QPointF& offset, bool animated = false);
    void scrollToTop(bool animated = false);
    QSize contentSize() const { return QSize(width(), m_contentHeight); }

    // The screen's own insets (top and bottom are used).
    QMargins contentInset() const { return m_contentInset; }
    void setContentInset(const QMargins& inset);
    // With what the refresh header and footer add.
    int adjustedInsetTop() const;
    int adjustedInsetBottom() const;
    qreal minimumOffsetY() const;
    qreal maximumOffsetY() const;

    void setRefreshHeader(RefreshHeader* header);
    RefreshHeader* refreshHeader() const;
    void setRefreshFooter(RefreshAutoFooter* footer);
    RefreshAutoFooter* refreshFooter() const;

    QWidget* contentView() const { return m_content; }
    QScroller* scroller() const;

    // Dragging as a finger would: the scroller drives these, tests may too.
    bool isDragging() const { return m_dragging; }
    void beginDragging();
    void dragTo(qreal offsetY);
    void endDragging();
    // Pulls the list down by `distance` beyond its top and lets go.
    void simulatePull(qreal distance);

    // Called by refresh components.
    void setRefreshInsetTop(int inset);
    void refreshComponentsChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> view;
        int y = 0;
        int height = 0;
    };
    struct Section {
        Item header;
        Item footer;
        int rowsTop = 0; // content y of the first row
        TableRowHeights heights;
        // Rows with a widget: those in the window, and kept rows.
        QHash<int, QPointer<QWidget>> views;
        // The rows in the window: [liveFirst, liveEnd).
        int liveFirst = 0;
        int liveEnd = 0;
        int rowCount() const { return heights.count(); }
        int rowsHeight() const { return heights.total(); }
        int rowTop(int row) const { return rowsTop + heights.top(row); }
        int rowHeight(int row) const { return heights.height(row); }
    };

    void reloadRows();
    int askHeight(const IndexPath& indexPath);
    void measureRows(Section& section, int sectionIndex, int from);
    Item makeSupplementary(QWidget* view, int height);
    void adopt(QWidget* view);
    void forget(QObject* object);
    void place(QWidget* view, int y, int height);
    void layoutAll();
    void layoutSectionsFrom(int section);
    void contentHeightChanged();
    void updatePositions();
    void updateVisibleRows();
    void showRow(int section, int row);
    void retireRow(int section, int row);
    void detachRow(Section& section, int row);
    void recycle(TableViewCell* cell);
    void makePressable(QWidget* view);
    std::optional<IndexPath> takeRowFocus(int section = -1, int row = -1);
    void focusRow(const IndexPath& indexPath);
    // The row that stands nearest `indexPath` now that the list has changed:
    // itself, or the last one before it when it is gone.
    std::optional<IndexPath> nearestRow(const IndexPath& indexPath) const;
    // The row after (before) `indexPath` across sections, if any.
    std::optional<IndexPath> adjacentRow(const IndexPath& indexPath, bool forward) const;
    // The row at content height `y`; the first or last row past the ends.
    std::optional<IndexPath> rowAtY(int y) const;
    // Scrolls to the very end, where a load-more footer starts.
    void revealEnd();
    void passFocusOn(const IndexPath& lost);
    bool isLive(const IndexPath& indexPath) const;
    void clampOffset();
    void applyOffset(qreal y);
    void notifyOffsetChanged();
    void notifyEndDragging();
    void stopKinetic();
    void scrollerStateChanged(int state);

    TableViewDataSource* m_dataSource = nullptr;
    std::function<void(const IndexPath&)> m_didSelect;
    std::function<void()> m_didScroll;
    int m_rowHeight = 44;

    QWidget* m_content;
    Item m_tableHeader;
    Item m_tableFooter;
    std::vector<Section> m_sections;
    int m_totalRows = 0;
    int m_contentHeight = 0;
    int m_measuredWidth = -1;
    QSet<QWidget*> m_adopted;
    QHash<const QWidget*, IndexPath> m_rowOf;
    // During a reload: the widget each row had before (by section << 32 |
    // row), handed out again for the same row, so that a widget a reader
    // or the keyboard holds goes on showing the same place.
    QHash<quint64, QPointer<TableViewCell>> m_before;
    QPointer<TableViewCell> m_preferred;
    // The row widget losing the focus by scrolling away, and where it waits
    // while the rows coming in are made.
    QPointer<TableViewCell> m_focusLeaving;
    QPointer<TableViewCell> m_aside;
    TableCellPool m_pool;
    int m_liveRows = 0;
    int m_peakLiveRows = 0;
    bool m_updatingRows = false;
    bool m_rowsDirty = false;

    qreal m_offsetY = 0;
    QMargins m_contentInset;
    int m_refreshInsetTop = 0;
    QPointer<RefreshComponent> m_header;
    QPointer<RefreshComponent> m_footer;

    bool m_dragging = false;
    bool m_inScrollEvent = false;
    bool m_dragSincePress = false;
    QPointer<QWidget> m_pressedRow;
    bool m_revealing = false;
    std::optional<IndexPath> m_selected;
};
