#include "personal/collection/CollectionSwipeCell.h"

#include "core/shell/Brand.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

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

void CollectionSwipeCell::prepareForReuse()
{
    CollectionCell::prepareForReuse();
    m_deleteBlock = nullptr;
    m_tracking = false;
    if (m_menu)
        m_menu->close();
    setShowingDelete(false);
}

void CollectionSwipeCell::confirmDelete()
{
    setShowingDelete(false);
    if (m_deleteBlock) {
        auto block = m_deleteBlock;
        block();
    }
}

void CollectionSwipeCell::resizeEvent(QResizeEvent* event)
{
    CollectionCell::resizeEvent(event);
    placeDeleteButton();
}

void CollectionSwipeCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_tracking = true;
        m_pressAt = event->position();
    }
    CollectionCell::mousePressEvent(event);
}

void CollectionSwipeCell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking) {
        const QPointF moved = event->position() - m_pressAt;
        if (qAbs(moved.x()) >= kSwipeDistance && qAbs(moved.x()) > qAbs(moved.y())) {
            m_tracking = false;
            setShowingDelete(moved.x() < 0);
        }
    }
    CollectionCell::mouseMoveEvent(event);
}

void CollectionSwipeCell::mouseReleaseEvent(QMouseEvent* event)
{
    m_tracking = false;
    CollectionCell::mouseReleaseEvent(event);
}

void CollectionSwipeCell::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menu)
        m_menu->close();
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
