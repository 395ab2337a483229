#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <functional>

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItems(CollectionView* view) = 0;
    // The item's widget; the view owns it from then on.
    virtual QWidget* cellForItem(CollectionView* view, int index) = 0;
};

// A vertically scrolling grid of equally sized items in a flow layout:
// as many items to a row as fit with at least the inter-item spacing, the
// spare width shared out between them, rows the line spacing apart. Drag or
// wheel to scroll; a tap on an item reports its index.
class CollectionView : public QScrollArea {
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

    // A cell of the last load kept under `identifier`, or nullptr; call it
    // from cellForItem() only.
    QWidget* dequeueReusableCell(const QString& identifier);
    // Cells are kept for reuse under the identifier they were made with.
    static void setReuseIdentifier(QWidget* cell, const QString& identifier);

    void reloadData();
    int numberOfItems() const { return int(m_cells.size()); }
    QWidget* cellForItem(int index) const { return m_cells.value(index); }
    QRect frameForItem(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();

    CollectionViewDataSource* m_dataSource = nullptr;
    std::function<void(int)> m_didSelect;
    QWidget* m_content;
    QSize m_itemSize{100, 100};
    int m_interitemSpacing = 10;
    int m_lineSpacing = 10;
    QList<QPointer<QWidget>> m_cells;
    QHash<QString, QList<QPointer<QWidget>>> m_reuse;

    QPointer<QWidget> m_pressed;
    QPoint m_pressPoint;
    int m_pressScroll = 0;
    bool m_dragging = false;
};
