/*
 * Implements the tab bar and its controller. TabBarItem is a button that paints an optional
 * background, an icon and a title centred as one block; TabBar owns the items, splits its width
 * evenly among them and reports taps by index. TabBarController keeps its child controllers and
 * the bar's items in step, stacks every child over the area above the bar and lets readers see
 * only the selected one. Hiding or showing the bar changes the layout at once and only animates a
 * picture or the bar's position.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <QPropertyAnimation>

namespace {
constexpr int kBarSlideMs = 200;
constexpr int kImageTitleGap = 2;
// Used as the selected tab's accessible description and as the announcement when a focused tab
// becomes selected.
const QString kSelectedWords = QStringLiteral("已选中");
} // namespace

// ---- TabBarItem ----

TabBarItem::TabBarItem(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    // The title font starts as the widget's own font at 12 px; setTitleFont replaces it whole.
    m_titleFont = font();
    m_titleFont.setPixelSize(12);
    // Tab reaches it; a tap does not take the focus from a field.
    setFocusPolicy(Qt::TabFocus);
    // Readers meet a tab that says whether it is the selected one.
    Accessibility::makeControl(this, Accessibility::Role::Tab, QString(), [this] { click(); });
    // setTitle sets both the button text, which paintEvent draws, and the accessible name.
    setTitle(title);
}

void TabBarItem::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    update();
}

void TabBarItem::setImageName(const QString& name)
{
    m_imageName = name;
    update();
}

void TabBarItem::setSelectedImageName(const QString& name)
{
    m_selectedImageName = name;
    update();
}

void TabBarItem::setTitlePositionAdjustment(const QPointF& offset)
{
    m_titleOffset = offset;
    update();
}

void TabBarItem::setBackgroundImageNames(const QString& selected, const QString& unselected)
{
    m_selectedBackground = selected;
    m_unselectedBackground = unselected;
    update();
}

void TabBarItem::setUnselectedTitleColor(const QColor& color)
{
    m_unselectedColor = color;
    update();
}

void TabBarItem::setSelectedTitleColor(const QColor& color)
{
    m_selectedColor = color;
    update();
}

void TabBarItem::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    update();
}

void TabBarItem::setSelected(bool selected)
{
    // The early return keeps TabBar::setSelectedIndex, which visits every item, from announcing or
    // repainting unchanged ones.
    if (m_selected == selected)
        return;
    m_selected = selected;
    Accessibility::setChecked(this, selected);
    setAccessibleDescription(selected ? kSelectedWords : QString());
    // Chosen by key, the focus stays here: the switch is told.
    if (selected && hasFocus())
        Accessibility::announce(this, kSelectedWords);
    update();
}

QSize TabBarItem::sizeHint() const
{
    return QSize(75, TabBar::kHeight);
}

void TabBarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString backgroundName = m_selected ? m_selectedBackground : m_unselectedBackground;
    if (!backgroundName.isEmpty()) {
        const QPixmap background = Images::named(backgroundName, size());
        if (!background.isNull())
            painter.drawPixmap(rect(), background);
    }

    // The selected image is used only when one is set; otherwise the plain image serves both
    // states.
    const QString imageName = (m_selected && !m_selectedImageName.isEmpty()) ? m_selectedImageName
                                                                             : m_imageName;
    const QPixmap image = Images::named(imageName);
    const QSize imageSize = image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize();
    // Laid out by the title's ink (Chinese glyphs come from a fallback font
    // taller than the title font's own metrics), the title's offset included,
    // so that the moved title still ends inside the bar.
    const QFontMetrics metrics(m_titleFont);
    const QRect ink = text().isEmpty() ? QRect() : metrics.tightBoundingRect(text());
    const int titleHeight = ink.height();
    const int gap = (imageSize.height() > 0 && titleHeight > 0) ? kImageTitleGap : 0;
    // The offset counts toward the block: a 30 px image, the 2 px gap, 12 px of ink and a 4 px
    // offset make 48, so a 50 px item puts the top at 1.
    const int block = imageSize.height() + gap + titleHeight + int(m_titleOffset.y());
    // Clamped so a block taller than the item starts at its top, not above it.
    const int top = std::max(0, (height() - block) / 2);
    if (!image.isNull())
        painter.drawPixmap(QPoint((width() - imageSize.width()) / 2, top), image);
    if (titleHeight > 0) {
        painter.setFont(m_titleFont);
        painter.setPen(m_selected ? m_selectedColor : m_unselectedColor);
        const qreal inkTop = top + imageSize.height() + gap + m_titleOffset.y();
        // ink.top() is negative for ink above the baseline, so subtracting it puts the baseline
        // where the ink's top lands at inkTop.
        const qreal baseline = inkTop - ink.top();
        const qreal x = m_titleOffset.x() + (width() - metrics.horizontalAdvance(text())) / 2.0;
        painter.drawText(QPointF(x, baseline), text());
    }
}

// ---- TabBar ----

TabBar::TabBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
}

void TabBar::setItemTitles(const QStringList& titles)
{
    // Every item is rebuilt, so per-item settings and the selection are lost; m_selected is -1
    // until the caller sets it.
    qDeleteAll(m_items);
    m_items.clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new TabBarItem(titles[i], this);
        connect(item, &QAbstractButton::clicked, this,
                [this, item] { emit itemTapped(int(m_items.indexOf(item))); });
        item->show();
        m_items << item;
    }
    m_selected = -1;
    layoutItems();
}

void TabBar::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    delete m_items.takeAt(index);
    layoutItems();
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    // An index outside the items, such as -1, leaves every item unselected.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void TabBar::setBackgroundImage(const QPixmap& image)
{
    m_background = image;
    update();
}

void TabBar::tapItem(int index)
{
    if (TabBarItem* item = m_items.value(index))
        item->click();
}

void TabBar::layoutItems()
{
    const int count = int(m_items.size());
    for (int i = 0; i < count; ++i) {
        // Edges come from integer division of the whole width, so widths differ by at most a pixel
        // and add up exactly: 320 over 3 gives edges 0, 106, 213, 320.
        const int x0 = width() * i / count;
        const int x1 = width() * (i + 1) / count;
        m_items[i]->setGeometry(x0, 0, x1 - x0, height());
    }
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void TabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull()) {
        painter.drawPixmap(rect(), m_background);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 50));
}

// ---- TabBarController ----

TabBarController::TabBarController(QWidget* parent)
    : ViewController(parent)
    , m_tabBar(new TabBar(this))
{
    connect(m_tabBar, &TabBar::itemTapped, this, &TabBarController::userTapped);
    layoutChildren();
}

TabBarController::~TabBarController()
{
    // Stopped first so a sliding picture is deleted and nothing moves the bar during teardown.
    stopBarAnimation();
    // Children are deleted by the base destructors after this one; disconnecting keeps their
    // destroyed signal from reaching childDestroyed on a half-destroyed controller.
    for (ViewController* vc : m_controllers)
        disconnect(vc, nullptr, this, nullptr);
}

void TabBarController::setViewControllers(const QList<ViewController*>& controllers)
{
    QList<ViewController*> list;
    // Null entries and duplicates are dropped, each controller keeping its first place.
    for (ViewController* vc : controllers) {
        if (vc && !list.contains(vc))
            list << vc;
    }
    const QList<ViewController*> old = m_controllers;
    // Taken before m_controllers changes, so the old selection can be kept or handed to the
    // transition.
    QPointer<ViewController> oldSelected = selectedViewController();

    m_controllers = list;
    // Only newcomers are adopted and connected, so a kept controller is never connected twice.
    for (ViewController* vc : list) {
        if (old.contains(vc))
            continue;
        if (vc->parentWidget() != this)
            vc->setParent(this);
        setParentViewController(vc, this);
        connect(vc, &QObject::destroyed, this, &TabBarController::childDestroyed);
    }
    QStringList titles;
    for (ViewController* vc : list)
        titles << vc->title();
    m_tabBar->setItemTitles(titles);

    // The old selection survives at its new index if it is still listed; otherwise the first tab
    // is selected, or none when the list is empty.
    const int keep = oldSelected ? int(list.indexOf(oldSelected.data())) : -1;
    m_selected = keep >= 0 ? keep : (list.isEmpty() ? -1 : 0);
    m_tabBar->setSelectedIndex(m_selected);
    ViewController* selected = selectedViewController();
    layoutChildren();
    showOnlySelected();
    if (selected != oldSelected.data()) {
        if (isOnScreen())
            transition(oldSelected, selected, false);
        else
            settleOffscreen(oldSelected);
    }
    // Dropped controllers are detached only after the transition away from one of them has been
    // started.
    for (ViewController* vc : old) {
        if (!list.contains(vc))
            detach(vc);
    }
}

void TabBarController::detach(ViewController* vc)
{
    // Disconnected first so its deferred deletion does not reach childDestroyed.
    disconnect(vc, nullptr, this, nullptr);
    setParentViewController(vc, nullptr);
    vc->hide();
    vc->deleteLater();
}

void TabBarController::childDestroyed(QObject* object)
{
    for (int i = 0; i < m_controllers.size(); ++i) {
        if (static_cast<QObject*>(m_controllers[i]) != object)
            continue;
        m_controllers.removeAt(i);
        m_tabBar->removeItem(i);
        // Losing the selected child selects the first tab; losing one before it shifts the index
        // down so the same controller stays selected.
        if (m_selected == i)
            m_selected = m_controllers.isEmpty() ? -1 : 0;
        else if (m_selected > i)
            --m_selected;
        m_tabBar->setSelectedIndex(m_selected);
        layoutChildren();
        showOnlySelected();
        return;
    }
}

void TabBarController::setSelectedIndex(int index)
{
    // Reselecting the current tab does nothing, so no transition runs.
    if (index < 0 || index >= m_controllers.size() || index == m_selected)
        return;
    ViewController* old = selectedViewController();
    m_selected = index;
    m_tabBar->setSelectedIndex(index);
    ViewController* selected = selectedViewController();
    if (isOnScreen())
        selected->loadViewIfNeeded();
    showOnlySelected();
    if (isOnScreen())
        transition(old, selected, false);
    else
        settleOffscreen(old);
}

void TabBarController::setSelectedViewController(ViewController* vc)
{
    const int index = int(m_controllers.indexOf(vc));
    if (index >= 0)
        setSelectedIndex(index);
}

bool TabBarController::shouldSelectViewController(ViewController* vc)
{
    return shouldSelect ? shouldSelect(vc) : true;
}

void TabBarController::didSelectViewController(ViewController* vc)
{
    if (didSelect)
        didSelect(vc);
}

void TabBarController::userTapped(int index)
{
    ViewController* vc = m_controllers.value(index);
    if (!vc || !shouldSelectViewController(vc))
        return;
    // setSelectedIndex runs transitions that may delete the controller; the guard keeps didSelect
    // from getting a dangling pointer.
    QPointer<ViewController> guard(vc);
    setSelectedIndex(index);
    if (guard)
        didSelectViewController(guard);
}

void TabBarController::setTabBarHidden(bool hidden, bool animated)
{
    if (m_tabBarHidden == hidden)
        return;
    stopBarAnimation();
    // The picture is taken before layoutChildren hides the real bar, and only when there is a
    // visible bar to slide away.
    const QPixmap snapshot = (hidden && animated && m_tabBar->isVisible()) ? m_tabBar->grab() : QPixmap();
    m_tabBarHidden = hidden;
    layoutChildren();
    if (!animated || !isVisible())
        return;
    // The state above is final; what follows is only drawn.
    const QPoint shown(0, height() - TabBar::kHeight);
    const QPoint gone(0, height());
    if (hidden) {
        if (snapshot.isNull())
            return;
        // The real bar is already hidden, so a mouse-transparent label showing its picture slides
        // down in its place; the animation is the label's child and the label deletes itself when
        // it finishes.
        auto* ghost = new QLabel(this);
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->setPixmap(snapshot);
        ghost->setGeometry(QRect(shown, QSize(width(), TabBar::kHeight)));
        ghost->show();
        ghost->raise();
        auto* animation = new QPropertyAnimation(ghost, "pos", ghost);
        animation->setDuration(kBarSlideMs);
        animation->setStartValue(shown);
        animation->setEndValue(gone);
        connect(animation, &QAbstractAnimation::finished, ghost, &QObject::deleteLater);
        m_barAnimation = animation;
        animation->start();
    } else {
        // Showing slides the real, already visible bar up from below the bottom edge.
        auto* animation = new QPropertyAnimation(m_tabBar, "pos", this);
        animation->setDuration(kBarSlideMs);
        animation->setStartValue(gone);
        animation->setEndValue(shown);
        m_barAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void TabBarController::stopBarAnimation()
{
    if (!m_barAnimation)
        return;
    QPropertyAnimation* animation = m_barAnimation;
    m_barAnimation.clear();
    // The target is read before stop(), which deletes a show animation; a stopped show snaps the
    // bar to its resting place, a stopped hide deletes the picture.
    QObject* target = animation->targetObject();
    animation->stop();
    if (target == m_tabBar)
        m_tabBar->move(0, height() - TabBar::kHeight);
    else if (target)
        target->deleteLater(); // the picture of a bar sliding away
}

void TabBarController::layoutChildren()
{
    // Any slide in progress is ended first so it cannot move the bar after the geometry set below.
    stopBarAnimation();
    const int barHeight = m_tabBarHidden ? 0 : TabBar::kHeight;
    for (ViewController* vc : m_controllers)
        vc->setGeometry(0, 0, width(), qMax(0, height() - barHeight));
    m_tabBar->setGeometry(0, height() - TabBar::kHeight, width(), TabBar::kHeight);
    m_tabBar->setVisible(!m_tabBarHidden);
    // All children share one area, so the bar is raised to stay on top of them.
    m_tabBar->raise();
}

void TabBarController::showOnlySelected()
{
    ViewController* selected = selectedViewController();
    for (ViewController* vc : m_controllers)
        Accessibility::setVisibleToReaders(vc, vc == selected);
    m_tabBar->raise();
}

void TabBarController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}
