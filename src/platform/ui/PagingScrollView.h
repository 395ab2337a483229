#pragma once
#include <QPoint>
#include <QSize>
#include <QWidget>

// A horizontal scroll view that moves by whole pages of its own width.
// Subviews go on contentView() at fixed positions (page i at x = i * width);
// the content is contentSize() large (never smaller than the view). There
// are no scroll indicators. Dragging with the mouse scrolls and, with paging
// on, settles on a page when released.
class PagingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);

    QWidget* contentView() const { return m_content; }

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging);

    // Clamped to the content.
    QPoint contentOffset() const { return m_offset; }
    void setContentOffset(const QPoint& offset);

    int pageCount() const;
    int currentPage() const;
    // Jumps to the page (clamped to the pages there are).
    void scrollToPage(int page);

signals:
    void currentPageChanged(int page);
    // A drag has come to rest.
    void didEndDecelerating();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint maxOffset() const;
    void updateContent();
    void updateSnapPoints();

    QWidget* m_content;
    QSize m_contentSize;
    QPoint m_offset;
    bool m_paging = false;
    int m_lastPage = 0;
};
