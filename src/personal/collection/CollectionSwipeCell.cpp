/*
 * Gives a favourites row a delete action, reached by a sideways swipe, a right-click menu or the
 * Delete or Backspace key. The list's scroller takes drags first, so the row filters mouse events
 * on its top-level window while it is shown. A left press inside the row starts tracking, and a
 * mostly horizontal drag of 30 or more shows or hides the delete button. The button, the menu and
 * the keys all end in confirmDelete, which hides the button before running the delete block.
 */
#include "personal/collection/CollectionSwipeCell.h"

#include "core/shell/Brand.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace {
const QString kDelete = QStringLiteral("删除");
// A drag this far sideways, and more sideways than down, is a swipe.
constexpr qreal kSwipeDistance = 30;
} // namespace

CollectionSwipeCell::CollectionSwipeCell(QWidget* parent)
    : CollectionCell(parent)
    , m_deleteButton(new QPushButton(kDelete, this))
{
    setFocusPolicy(Qt::ClickFocus);
    m_deleteButton->setAccessibleName(kDelete);
    m_deleteButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                 " font-size: 16px; }")
                                      .arg(Brand::color().name()));
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { confirmDelete(); });
    placeDeleteButton();
}

void CollectionSwipeCell::setShowingDelete(bool showing)
{
    m_showingDelete = showing;
    placeDeleteButton();
}

void CollectionSwipeCell::placeDeleteButton()
{
    // Put away, the button waits just right of the row, out of sight.
    const int x = m_showingDelete ? width() - kDeleteWidth : width();
    m_deleteButton->setGeometry(x, 0, kDeleteWidth, height());
    m_deleteButton->raise();
}

bool CollectionSwipeCell::takeTap()
{
    // The tap that ends a swipe is swallowed once and the flag cleared, so the next tap goes
    // through.
    if (m_swiped) {
        m_swiped = false;
        return true;
    }
    if (m_showingDelete) {
        setShowingDelete(false);
        return true;
    }
    return false;
}

void CollectionSwipeCell::prepareForReuse()
{
    CollectionCell::prepareForReuse();
    // The block holds the previous item's id; clearing it means a reused row deletes nothing until
    // setDeleteBlock runs again.
    m_deleteBlock = nullptr;
    m_tracking = false;
    m_swiped = false;
    if (m_menu)
        m_menu->close();
    setShowingDelete(false);
}

void CollectionSwipeCell::confirmDelete()
{
    setShowingDelete(false);
    if (m_deleteBlock) {
        // A copy is run so the callable stays alive even if running it clears or replaces
        // m_deleteBlock.
        auto block = m_deleteBlock;
        block();
    }
}

void CollectionSwipeCell::resizeEvent(QResizeEvent* event)
{
    CollectionCell::resizeEvent(event);
    placeDeleteButton();
}

void CollectionSwipeCell::showEvent(QShowEvent* event)
{
    CollectionCell::showEvent(event);
    // The list's scroller takes the drags of its rows before they do, so the
    // row watches the window's own mouse events for a sideways swipe.
    if (QWindow* handle = window()->windowHandle(); handle != m_watched) {
        // The window can differ between shows, so the filter moves to the new handle and is never
        // installed twice.
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = handle;
        if (m_watched)
            m_watched->installEventFilter(this);
    }
}

void CollectionSwipeCell::hideEvent(QHideEvent* event)
{
    CollectionCell::hideEvent(event);
    // While hidden the row stops watching, so drags elsewhere cannot start a swipe here.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
    m_tracking = false;
}

bool CollectionSwipeCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched)
        return CollectionCell::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // The press arrives in window coordinates; mapping it into the row lets rect() test the
        // row's own area.
        const QPointF at = mapFrom(window(), press->position());
        // Only a left press in a visible row starts tracking, and every press clears m_swiped, so
        // an old swipe never swallows a later tap.
        m_tracking = press->button() == Qt::LeftButton && rect().contains(at.toPoint()) && isVisible();
        m_pressAt = at;
        m_swiped = false;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            break;
        const QPointF moved = mapFrom(window(), static_cast<QMouseEvent*>(event)->position()) - m_pressAt;
        // A move of (-40, 10) shows the button, (35, -5) hides it, and (-20, 0) or (-40, 50)
        // changes nothing. Tracking stops at the first swipe, so one drag toggles the button once.
        if (qAbs(moved.x()) >= kSwipeDistance && qAbs(moved.x()) > qAbs(moved.y())) {
            m_tracking = false;
            m_swiped = true;
            setShowingDelete(moved.x() < 0);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_tracking = false;
        break;
    default:
        break;
    }
    // Always false, so the window and the list still receive every event.
    return false;
}

void CollectionSwipeCell::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menu)
        m_menu->close();
    // Any earlier menu is closed first; WA_DeleteOnClose frees each menu on closing, after which
    // the QPointer reads null.
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = m_menu->addAction(kDelete);
    connect(remove, &QAction::triggered, this, [this] { confirmDelete(); });
    m_menu->popup(event->globalPos());
    event->accept();
}

void CollectionSwipeCell::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        confirmDelete();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_showingDelete) {
        setShowingDelete(false);
        event->accept();
        return;
    }
    CollectionCell::keyPressEvent(event);
}
