#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Scheduler.h"

class QLabel;
class QVariantAnimation;

// An endless carousel: pictures from web addresses (with page dots) or, in
// text mode, one line of text per item (a ticker). It moves on by itself
// every autoScrollTimeInterval() seconds on the Scheduler, horizontally or
// vertically, wrapping from the last item to the first; a swipe moves one
// item, a tap reports the item shown. The current item changes at once; the
// slide itself is only drawn. For a screen reader the pictures are buttons
// named after the banner's accessible name and their place (set the name
// before the pictures).
class CycleBannerView : public QWidget {
    Q_OBJECT
public:
    enum class ScrollDirection { Horizontal, Vertical };

    explicit CycleBannerView(QWidget* parent = nullptr);

    // Picture mode; an empty or unusable address shows the placeholder.
    void setImageURLStringsGroup(const QStringList& urls);
    QStringList imageURLStringsGroup() const { return m_urls; }
    // Text mode: no pictures, no page dots.
    void setTitlesGroup(const QStringList& titles);
    QStringList titlesGroup() const { return m_titles; }
    // What a screen reader hears for each picture: the name given for its
    // place, else the view's name and the place ("热门活动1"). Set before
    // the pictures.
    void setItemNames(const QStringList& names) { m_itemNames = names; }
    bool onlyDisplayText() const { return m_textMode; }

    int itemCount() const;
    // The item shown now (0 when there is none).
    int currentIndex() const { return m_index; }
    // Jumps to the item (clamped) and restarts the automatic scrolling.
    void scrollToIndex(int index);

    QPixmap placeholderImage() const { return m_placeholder; }
    void setPlaceholderImage(const QPixmap& image);

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool autoScroll);
    double autoScrollTimeInterval() const { return m_interval; }
    void setAutoScrollTimeInterval(double seconds);
    // True while a timer is moving the items (two or more items).
    bool isAutoScrolling() const;

    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction);

    // Page dots, centred under the pictures.
    void setCurrentPageDotImage(const QPixmap& image);
    void setPageDotImage(const QPixmap& image);
    bool isPageControlShown() const;

    // Text mode looks; the title line sits at the bottom of each item.
    void setTitleLabelHeight(int height);
    int titleLabelHeight() const { return m_titleHeight; }
    void setTitleLabelTextFont(const QFont& font);
    void setTitleLabelTextColor(const QColor& color);
    void setTitleLabelBackgroundColor(const QColor& color);

    // Told the index of the item tapped.
    void setClickItemOperationBlock(std::function<void(int index)> block) { m_clickBlock = std::move(block); }
    // Told the index of each item that comes into view.
    void setItemDidScrollOperationBlock(std::function<void(int index)> block) { m_scrollBlock = std::move(block); }

    // The view showing item i (an ImageView in picture mode, a QLabel in text mode).
    QWidget* itemView(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class PageDots;

    void rebuild();
    void applyTitleLook(QLabel* label) const;
    void layoutItems();
    void moveTo(int index, bool forward, bool animated);
    void restartTimer();
    void click(int index);
    void stopTimer();
    void step();

    QStringList m_urls;
    QStringList m_titles;
    QStringList m_itemNames;
    bool m_textMode = false;
    std::vector<QWidget*> m_items;
    int m_index = 0;
    // Item position drawn, fractional while sliding.
    double m_position = 0;
    QVariantAnimation* m_slide;

    QPixmap m_placeholder;
    bool m_autoScroll = true;
    double m_interval = 2.0;
    Scheduler::TimerId m_timer = 0;
    ScrollDirection m_direction = ScrollDirection::Horizontal;

    PageDots* m_dots;
    int m_titleHeight = 30;
    QFont m_titleFont;
    QColor m_titleColor = Qt::white;
    QColor m_titleBackground = QColor(0, 0, 0, 128);

    bool m_pressed = false;
    QPointF m_pressPos;

    std::function<void(int)> m_clickBlock;
    std::function<void(int)> m_scrollBlock;
};
