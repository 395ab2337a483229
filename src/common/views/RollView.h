#pragma once
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/Scheduler.h"

class QAbstractButton;
class RollPageControl;

// Told which picture was tapped (1-based).
class CycleScrollViewDelegate {
public:
    virtual ~CycleScrollViewDelegate() = default;
    virtual void pageViewClicked(int index) = 0;
};

// A picture carousel: three pages (previous, current, next) on a strip three
// pages long, always brought back to the middle one, so it turns forever in
// either direction. Untouched it steps every 3 seconds, backwards until the
// user drags forwards. Horizontal or vertical; one dot per picture.
class RollView : public QWidget {
    Q_OBJECT
public:
    enum Direction { Vertical = 0, Horizontal = 1 };

    // An empty picture list shows a blank view that never turns.
    RollView(const QRect& frame, int direction, const QList<QPixmap>& pictures, QWidget* parent = nullptr);

    // Not owned; may be null.
    void setDelegate(CycleScrollViewDelegate* delegate) { m_delegate = delegate; }

    int pictureCount() const { return int(m_pictures.size()); }
    int currentIndex() const { return m_index; } // 1-based; 0 without pictures
    int currentDot() const;
    int dotCount() const;
    int direction() const { return m_direction; }
    int autoScrollSense() const { return m_sense; }
    // The pictures on the three pages, previous first.
    QList<QPixmap> picturesOnShow() const;

    // The strip's offset along the scroll direction (0, one page, two pages
    // at rest). Setting it is what a drag or the timer does.
    int contentOffset() const { return m_offset; }
    void setContentOffset(int offset);
    int pageExtent() const;
    // Scrolls to page 0, 1 or 2 (the turn is immediate).
    void scrollToPage(int page);

    // As a tap on the picture shown.
    void tapCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPages();
    void placeStrip();
    void tick();
    QPixmap pictureAt(int index) const; // 1-based, wrapping

    QList<QPixmap> m_pictures;
    int m_direction;
    int m_index = 0;
    int m_dot = 0;
    int m_sense = -1;
    int m_ticks = 0;
    int m_offset = 0;
    int m_lastOffset = 0;
    CycleScrollViewDelegate* m_delegate = nullptr;
    QWidget* m_strip;
    QList<QAbstractButton*> m_pages;
    RollPageControl* m_pageControl;
    Scheduler::TimerId m_timer = 0;
    // A drag in progress.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_pressOffset = 0;
};
