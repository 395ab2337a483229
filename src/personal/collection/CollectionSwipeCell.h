#pragma once
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <functional>

#include "common/lists/CollectionCell.h"

class QPushButton;

// A favourite's row: the store row of the favourites, whose "删除" button
// slides in with a swipe to the left (a swipe to the right puts it away).
// On a desktop a right-click offers "删除" too, and so does the Delete key
// on a focused row. The delete button is always there for a screen reader.
class CollectionSwipeCell : public CollectionCell {
    Q_OBJECT
public:
    static constexpr int kDeleteWidth = 80;

    explicit CollectionSwipeCell(QWidget* parent = nullptr);

    // Runs when the user confirms the delete of this row.
    void setDeleteBlock(std::function<void()> block) { m_deleteBlock = std::move(block); }

    bool isShowingDelete() const { return m_showingDelete; }
    // The list's tap on this row: true when the row keeps it, the tap being
    // the end of a swipe or putting the delete button away.
    bool takeTap();
    void setShowingDelete(bool showing);
    QPushButton* deleteButton() const { return m_deleteButton; }
    // The right-click menu while it is open.
    QMenu* contextMenu() const { return m_menu; }

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirmDelete();
    void placeDeleteButton();

    QPushButton* m_deleteButton;
    QPointer<QMenu> m_menu;
    QPointer<QWindow> m_watched;
    bool m_showingDelete = false;
    bool m_tracking = false;
    bool m_swiped = false;
    QPointF m_pressAt;
    std::function<void()> m_deleteBlock;
};
