/*
 * Draws the bar above a navigation stack and fills it from whichever NavigationItem display() was
 * last given. display(), the tint and title-colour setters, and the item's changed signal all run
 * rebuild(). rebuild() clears the bar's own buttons and parks item-owned views with the item's
 * host widget. It then makes fresh tool buttons, a back button or adopted custom views, and calls
 * layoutContents(). layoutContents() places everything in the 44-pixel strip under the status
 * strip: left widgets from the left, right widgets from the right, and the title centred and
 * clamped between them. A bar that is not visible defers layout until showEvent, and paintEvent
 * draws either the background image or the tint fill.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Accessibility.h"

#include "platform/ui/Images.h"
#include "platform/ui/NavigationItem.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// In pixels: kMargin is the gap at the bar's edges and between the outer buttons and the title;
// kSpacing is the gap between neighbouring buttons.
constexpr int kMargin = 8;
constexpr int kSpacing = 8;

// Returns owner itself if it is a widget, else its nearest widget ancestor; null when owner is
// null or has no widget ancestor, in which case parked views are left without a parent.
QWidget* hostFor(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    }
    return nullptr;
}

QSize wantedSize(QWidget* w)
{
    // A view whose size was set explicitly (WA_Resized) keeps it; otherwise it takes its size
    // hint, and an invalid -1 x -1 hint becomes 0 x 0 through expandedTo.
    return w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint().expandedTo(QSize(0, 0));
}

QString buttonSheet(const QColor& color, bool bold)
{
    // QColor::name gives #rrggbb, so any alpha in the tint is dropped from the button text colour.
    return QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                          "font-size: 16px; font-weight: %2; padding: 0 2px; }"
                          "QToolButton:disabled { color: rgba(0,0,0,60); }")
        .arg(color.name(), bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

} // namespace

NavigationBar::Appearance& NavigationBar::appearance()
{
    // A single process-wide Appearance, changed through the returned reference; bars copy it only
    // in their constructor, so edits reach only bars built afterwards.
    static Appearance defaults;
    return defaults;
}

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_translucent(appearance().translucent)
    , m_barTint(appearance().barTintColor)
    , m_tint(appearance().tintColor)
    , m_titleColor(appearance().titleTextColor)
    , m_titleLabel(new QLabel(this))
{
    setFixedHeight(kHeight);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_titleLabel->font();
    font.setPixelSize(17);
    font.setBold(true);
    m_titleLabel->setFont(font);
    // Placed by layoutContents: shown unsized, the label would measure its
    // empty text and load the bold face for nothing.
    m_titleLabel->resize(0, kBarHeight);
    // Readers hear the whole title, however the bar elides it.
    Accessibility::makeHeading(m_titleLabel);
    // With no item yet, this shows an empty title and lays out, or marks layout pending while
    // hidden.
    rebuild();
}

QWidget* NavigationBar::titleHeading() const
{
    // A title view, an empty accessible name (no item or an untitled one), a hidden bar or a
    // hidden label each yield null.
    if (m_titleView || !isVisible() || m_titleLabel->isHidden() || m_titleLabel->accessibleName().isEmpty())
        return nullptr;
    return m_titleLabel;
}

void NavigationBar::setTranslucent(bool translucent)
{
    // The early return keeps translucencyChanged to real changes; the controller relays its
    // screens on that signal.
    if (m_translucent == translucent)
        return;
    m_translucent = translucent;
    update();
    emit translucencyChanged();
}

void NavigationBar::setBarTintColor(const QColor& color)
{
    // The bar tint is only painted, so a repaint is enough; the tint and title colours are baked
    // into buttons and the palette, so their setters rebuild.
    m_barTint = color;
    update();
}

void NavigationBar::setTintColor(const QColor& color)
{
    m_tint = color;
    rebuild();
}

void NavigationBar::setTitleTextColor(const QColor& color)
{
    m_titleColor = color;
    rebuild();
}

void NavigationBar::setBackgroundImage(const QPixmap& image)
{
    m_background = image;
    update();
}

void NavigationBar::setShadowImage(const QPixmap& image)
{
    m_shadow = image;
    update();
}

QAbstractButton* NavigationBar::backButton() const
{
    return m_backButton;
}

QString NavigationBar::titleText() const
{
    // This is the item's full title, not the possibly elided label text.
    return (m_item && !m_titleView) ? m_item->title() : QString();
}

QList<QWidget*> NavigationBar::leftWidgets() const
{
    QList<QWidget*> out;
    // QPointer entries turn null once their widget is deleted, so only live widgets are returned.
    for (const auto& w : m_left) {
        if (w)
            out << w;
    }
    return out;
}

QList<QWidget*> NavigationBar::rightWidgets() const
{
    QList<QWidget*> out;
    for (const auto& w : m_right) {
        if (w)
            out << w;
    }
    return out;
}

void NavigationBar::display(NavigationItem* item, bool canGoBack, const QString& backTitle)
{
    if (m_item != item) {
        // Runs before m_item changes so that hostFor sees the old item and its views are parked
        // with the old item's host.
        clearContents();
        // Drops the changed-to-rebuild connection made in rebuild, so the old item no longer
        // drives this bar.
        if (m_item)
            disconnect(m_item, nullptr, this, nullptr);
        m_item = item;
    }
    m_canGoBack = canGoBack;
    m_backTitle = backTitle;
    rebuild();
}

void NavigationBar::clearContents()
{
    QWidget* host = hostFor(m_item);
    QList<QWidget*> parked;
    for (const auto& w : m_custom) {
        if (!w)
            continue;
        // A view that belongs to an item waits, hidden, with the item's screen.
        w->hide();
        w->setParent(host);
        parked << w;
    }
    m_custom.clear();
    m_titleView.clear();
    // Only the bar's own buttons go; an item's custom view stands in the
    // lists too and must outlive every rebuild.
    auto drop = [&parked](QList<QPointer<QWidget>>& list) {
        for (const auto& w : list) {
            // makeButton returns custom views as they are, so the same widgets can sit in m_custom
            // and in the side lists.
            if (w && !parked.contains(w.data())) {
                w->hide();
                w->deleteLater(); // may be the button whose tap is running
            }
        }
        list.clear();
    };
    drop(m_left);
    drop(m_right);
    // backTapped leads through the controller's pop back into rebuild, so this can run inside the
    // back button's own click; deleteLater waits until that returns.
    if (m_backButton) {
        m_backButton->hide();
        m_backButton->deleteLater();
    }
    m_backButton.clear();
}

void NavigationBar::adoptCustom(QWidget* view)
{
    // Reparenting pulls the view back from wherever clearContents parked it; listing it in
    // m_custom makes the next clear park it instead of deleting it.
    view->setParent(this);
    view->resize(wantedSize(view));
    view->show();
    m_custom << view;
}

QWidget* NavigationBar::makeButton(BarButtonItem* item)
{
    if (item->customView()) {
        QWidget* view = item->customView();
        adoptCustom(view);
        return view;
    }
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // Done-style items get bold text; every other style is normal weight.
    button->setStyleSheet(buttonSheet(m_tint, item->style() == BarButtonItem::Style::Done));
    if (!item->imageName().isEmpty()) {
        const QPixmap image = Images::named(item->imageName());
        // An image that fails to load leaves the button without an icon; the icon is tinted and
        // sized to the image's device-independent size.
        if (!image.isNull()) {
            button->setIcon(QIcon(Images::tinted(image, m_tint)));
            button->setIconSize(image.deviceIndependentSize().toSize());
        }
    }
    if (!item->title().isEmpty()) {
        button->setText(item->title());
        // Text only without an image, text beside the icon with one; an untitled button shows only
        // its icon, or nothing if the image also failed.
        button->setToolButtonStyle(item->imageName().isEmpty() ? Qt::ToolButtonTextOnly
                                                               : Qt::ToolButtonTextBesideIcon);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setAccessibleName(item->accessibleName());
    button->setEnabled(item->isEnabled());
    // Items replaced on the NavigationItem are deleted later, so a click that comes after that
    // finds the guard null and does nothing.
    QPointer<BarButtonItem> guard(item);
    connect(button, &QToolButton::clicked, this, [guard] {
        if (guard)
            guard->trigger();
    });
    const QSize hint = button->sizeHint();
    // At least 30 pixels wide and the full bar height, since layoutContents places by these sizes;
    // a hint 22 wide gives 30 x 44.
    button->resize(qMax(hint.width(), 30), kBarHeight);
    button->show();
    return button;
}

void NavigationBar::rebuild()
{
    clearContents();
    QPalette p = m_titleLabel->palette();
    p.setColor(QPalette::WindowText, m_titleColor);
    m_titleLabel->setPalette(p);

    if (!m_item) {
        m_titleLabel->setAccessibleName(QString());
        m_titleLabel->clear();
        m_titleLabel->show();
        layoutContents();
        return;
    }
    // UniqueConnection keeps repeated rebuilds for the same item from stacking connections;
    // display removes it when the item is replaced.
    connect(m_item, &NavigationItem::changed, this, &NavigationBar::rebuild, Qt::UniqueConnection);

    if (QWidget* view = m_item->titleView()) {
        adoptCustom(view);
        m_titleView = view;
        m_titleLabel->hide();
    } else {
        m_titleLabel->setText(m_item->title());
        m_titleLabel->setAccessibleName(m_item->title());
        m_titleLabel->show();
    }

    const QList<BarButtonItem*> left = m_item->leftBarButtonItems();
    // The item's own left buttons take precedence; the back button appears only with a screen
    // beneath and when the item does not hide it.
    if (!left.isEmpty()) {
        for (BarButtonItem* item : left)
            m_left << makeButton(item);
    } else if (m_canGoBack && !m_item->hidesBackButton()) {
        auto* back = new QToolButton(this);
        back->setAutoRaise(true);
        back->setFocusPolicy(Qt::TabFocus);
        back->setStyleSheet(buttonSheet(m_tint, false));
        const QPixmap arrow = Images::named(QStringLiteral("nav_back"));
        if (!arrow.isNull()) {
            back->setIcon(QIcon(Images::tinted(arrow, m_tint)));
            back->setIconSize(arrow.deviceIndependentSize().toSize());
        }
        back->setText(m_backTitle);
        // An empty back title leaves just the arrow; the accessible name stays fixed whatever the
        // title.
        back->setToolButtonStyle(m_backTitle.isEmpty() ? Qt::ToolButtonIconOnly
                                                       : Qt::ToolButtonTextBesideIcon);
        back->setAccessibleName(QStringLiteral("返回"));
        connect(back, &QToolButton::clicked, this, &NavigationBar::backTapped);
        // Back button is at least 44 pixels wide and is placed flush at x 0, with no margin.
        back->resize(qMax(back->sizeHint().width(), 44), kBarHeight);
        back->show();
        m_backButton = back;
    }

    for (BarButtonItem* item : m_item->rightBarButtonItems())
        m_right << makeButton(item);
    layoutContents();
}

void NavigationBar::layoutContents()
{
    // Laid out when shown: a bar hidden before it is ever drawn (a screen
    // with a bar of its own) measures no title.
    if (!isVisible()) {
        // showEvent checks this flag and lays out then.
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    const int top = kStatusHeight;
    // Centres a widget of height h in the bar below the status strip: a 30-pixel button gives 20 +
    // (44 - 30) / 2 = 27.
    auto centreY = [&](int h) { return top + (kBarHeight - h) / 2; };

    int leftEdge = 0;
    if (m_backButton) {
        m_backButton->move(0, centreY(m_backButton->height()));
        leftEdge = m_backButton->width();
    } else {
        int x = kMargin;
        for (const auto& w : m_left) {
            if (!w)
                continue;
            w->move(x, centreY(w->height()));
            x += w->width() + kSpacing;
        }
        // x ends one kSpacing past the last widget, so subtracting it gives that widget's right
        // edge: two 30-wide buttons give x = 8 + 38 + 38 = 84 and leftEdge 76; with no left
        // widgets x stays kMargin and leftEdge is 0.
        leftEdge = x - (m_left.isEmpty() ? kMargin : kSpacing);
    }

    int x = width() - kMargin;
    for (const auto& w : m_right) {
        if (!w)
            continue;
        x -= w->width();
        w->move(x, centreY(w->height()));
        x -= kSpacing;
    }
    // x ends one kSpacing left of the leftmost right widget, so adding it back gives that widget's
    // left edge: on a 375-wide bar, one 30-wide button sits at 337 and rightEdge is 337.
    const int rightEdge = m_right.isEmpty() ? width() : x + kSpacing;

    // The title is centred on the bar when it fits, else kept between the buttons.
    const int minX = leftEdge + kMargin;
    const int maxRight = rightEdge - kMargin;
    QWidget* title = m_titleView ? m_titleView.data() : m_titleLabel;
    const QString text = m_item ? m_item->title() : QString();
    const QFontMetrics metrics(m_titleLabel->font());
    // A text title is measured in the label font with 4 pixels of slack and given the full bar
    // height; a title view keeps its own size.
    QSize size = m_titleView ? m_titleView->size() : QSize(metrics.horizontalAdvance(text) + 4, kBarHeight);
    // The width is capped by the room between the buttons and never goes below zero.
    size.setWidth(qMin(size.width(), qMax(0, maxRight - minX)));
    if (!m_titleView)
        m_titleLabel->setText(metrics.elidedText(text, Qt::ElideRight, size.width()));
    size.setHeight(qMin(size.height(), kBarHeight));
    int tx = (width() - size.width()) / 2;
    // With minX 84 and maxRight 329 on a 375-wide bar, a 100-wide title stays centred at 137; a
    // 300-wide title is cut to 245 and moved from 65 to 84. The qMax keeps the upper bound from
    // falling below minX.
    tx = qBound(minX, tx, qMax(minX, maxRight - size.width()));
    title->setGeometry(tx, centreY(size.height()), size.width(), size.height());
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize re-places the buttons and title for the new width.
    layoutContents();
}

void NavigationBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on a layout skipped while the bar was hidden.
    if (m_layoutPending)
        layoutContents();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A background image replaces the tint entirely; the shadow image is drawn only on top of a
    // background image.
    if (!m_background.isNull()) {
        painter.drawPixmap(rect(), m_background);
        if (!m_shadow.isNull()) {
            // The shadow takes its device-independent height, at least 1 pixel, stretched across
            // the bottom edge.
            const int h = qMax(1, qRound(m_shadow.deviceIndependentSize().height()));
            painter.drawPixmap(QRect(0, height() - h, width(), h), m_shadow);
        }
        return;
    }
    QColor fill = m_barTint;
    // A translucent bar keeps the tint's colour but replaces its alpha with 240.
    if (m_translucent)
        fill.setAlpha(240);
    painter.fillRect(rect(), fill);
    // One-pixel hairline along the bottom edge, drawn only when there is no background image.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 60));
}

