#include "platform/table/CollectionView.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace {
const char* const kReuseIdentifier = "collectionReuseIdentifier";
constexpr int kDragThreshold = 6;
} // namespace

CollectionView::CollectionView(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // Opaque, in the view's window colour: nothing of what lay above may stay behind.
    m_content->setAutoFillBackground(true);
    setWidget(m_content);
}

CollectionView::~CollectionView()
{
    m_dataSource = nullptr;
}

void CollectionView::setItemSize(const QSize& size)
{
    m_itemSize = size;
    layoutItems();
}

void CollectionView::setMinimumInteritemSpacing(int spacing)
{
    m_interitemSpacing = spacing;
    layoutItems();
}

void CollectionView::setMinimumLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    layoutItems();
}

void CollectionView::setReuseIdentifier(QWidget* cell, const QString& identifier)
{
    if (cell)
        cell->setProperty(kReuseIdentifier, identifier);
}

QWidget* CollectionView::dequeueReusableCell(const QString& identifier)
{
    QList<QPointer<QWidget>>& queue = m_reuse[identifier];
    while (!queue.isEmpty()) {
        if (QWidget* cell = queue.takeFirst())
            return cell;
    }
    return nullptr;
}

void CollectionView::reloadData()
{
    // Cells of the last load wait for reuse; those not taken again go.
    m_reuse.clear();
    for (const QPointer<QWidget>& cell : std::as_const(m_cells)) {
        if (cell)
            m_reuse[cell->property(kReuseIdentifier).toString()].append(cell);
    }
    m_cells.clear();
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfItems(this)) : 0;
    for (int i = 0; i < count; ++i) {
        QWidget* cell = m_dataSource->cellForItem(this, i);
        if (!cell)
            cell = new QWidget;
        cell->setParent(m_content);
        cell->installEventFilter(this);
        cell->show();
        m_cells.append(cell);
    }
    for (const QList<QPointer<QWidget>>& queue : std::as_const(m_reuse)) {
        for (const QPointer<QWidget>& cell : queue) {
            if (cell) {
                cell->hide();
                cell->deleteLater();
            }
        }
    }
    m_reuse.clear();
    layoutItems();
}

QRect CollectionView::frameForItem(int index) const
{
    const int width = viewport()->width();
    const int w = m_itemSize.width();
    const int perRow = std::max(1, (width + m_interitemSpacing) / std::max(1, w + m_interitemSpacing));
    const int row = index / perRow;
    const int column = index % perRow;
    // The spare width goes into the gaps, the outer items at the edges.
    const int gap = perRow > 1 ? (width - perRow * w) / (perRow - 1) : 0;
    const int x = perRow > 1 ? column * (w + gap) : (width - w) / 2;
    return QRect(x, row * (m_itemSize.height() + m_lineSpacing), w, m_itemSize.height());
}

void CollectionView::layoutItems()
{
    int bottom = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRect frame = frameForItem(i);
        if (m_cells.at(i))
            m_cells.at(i)->setGeometry(frame);
        bottom = std::max(bottom, frame.bottom() + 1);
    }
    m_content->resize(viewport()->width(), std::max(bottom, viewport()->height()));
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutItems();
}

bool CollectionView::eventFilter(QObject* watched, QEvent* event)
{
    auto* cell = qobject_cast<QWidget*>(watched);
    const int index = m_cells.indexOf(cell);
    if (index < 0)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = cell;
        m_pressPoint = mouse->globalPosition().toPoint();
        m_pressScroll = verticalScrollBar()->value();
        m_dragging = false;
        return true;
    }
    case QEvent::MouseMove: {
        if (m_pressed != cell)
            break;
        const QPoint delta = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressPoint;
        if (!m_dragging && delta.manhattanLength() < kDragThreshold)
            return true;
        m_dragging = true;
        verticalScrollBar()->setValue(m_pressScroll - delta.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_pressed != cell)
            break;
        m_pressed = nullptr;
        if (!m_dragging && m_didSelect) {
            auto callback = m_didSelect;
            callback(index);
        }
        m_dragging = false;
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
