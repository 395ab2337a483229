#include "platform/ui/NavigationController.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationItem.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kMargin = 8;
constexpr int kSpacing = 8;
constexpr int kSlideMs = 250;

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
    return w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint().expandedTo(QSize(0, 0));
}

QString buttonSheet(const QColor& color, bool bold)
{
    return QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                          "font-size: 16px; font-weight: %2; padding: 0 2px; }"
                          "QToolButton:disabled { color: rgba(0,0,0,60); }")
        .arg(color.name(), bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

} // namespace

// ---- NavigationBar ----

NavigationBar::Appearance& NavigationBar::appearance()
{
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
    rebuild();
}

void NavigationBar::setTranslucent(bool translucent)
{
    if (m_translucent == translucent)
        return;
    m_translucent = translucent;
    update();
    emit translucencyChanged();
}

void NavigationBar::setBarTintColor(const QColor& color)
{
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
    return (m_item && !m_titleView) ? m_item->title() : QString();
}

QList<QWidget*> NavigationBar::leftWidgets() const
{
    QList<QWidget*> out;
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
        clearContents();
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
            if (w && !parked.contains(w.data())) {
                w->hide();
                w->deleteLater(); // may be the button whose tap is running
            }
        }
        list.clear();
    };
    drop(m_left);
    drop(m_right);
    if (m_backButton) {
        m_backButton->hide();
        m_backButton->deleteLater();
    }
    m_backButton.clear();
}

void NavigationBar::adoptCustom(QWidget* view)
{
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
    button->setStyleSheet(buttonSheet(m_tint, item->style() == BarButtonItem::Style::Done));
    if (!item->imageName().isEmpty()) {
        const QPixmap image = Images::named(item->imageName());
        if (!image.isNull()) {
            button->setIcon(QIcon(Images::tinted(image, m_tint)));
            button->setIconSize(image.deviceIndependentSize().toSize());
        }
    }
    if (!item->title().isEmpty()) {
        button->setText(item->title());
        button->setToolButtonStyle(item->imageName().isEmpty() ? Qt::ToolButtonTextOnly
                                                               : Qt::ToolButtonTextBesideIcon);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setAccessibleName(item->accessibleName());
    button->setEnabled(item->isEnabled());
    QPointer<BarButtonItem> guard(item);
    connect(button, &QToolButton::clicked, this, [guard] {
        if (guard)
            guard->trigger();
    });
    const QSize hint = button->sizeHint();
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
        m_titleLabel->clear();
        m_titleLabel->show();
        layoutContents();
        return;
    }
    connect(m_item, &NavigationItem::changed, this, &NavigationBar::rebuild, Qt::UniqueConnection);

    if (QWidget* view = m_item->titleView()) {
        adoptCustom(view);
        m_titleView = view;
        m_titleLabel->hide();
    } else {
        m_titleLabel->setText(m_item->title());
        m_titleLabel->show();
    }

    const QList<BarButtonItem*> left = m_item->leftBarButtonItems();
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
        back->setToolButtonStyle(m_backTitle.isEmpty() ? Qt::ToolButtonIconOnly
                                                       : Qt::ToolButtonTextBesideIcon);
        back->setAccessibleName(QStringLiteral("返回"));
        connect(back, &QToolButton::clicked, this, &NavigationBar::backTapped);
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
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    const int top = kStatusHeight;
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
    const int rightEdge = m_right.isEmpty() ? width() : x + kSpacing;

    // The title is centred on the bar when it fits, else kept between the buttons.
    const int minX = leftEdge + kMargin;
    const int maxRight = rightEdge - kMargin;
    QWidget* title = m_titleView ? m_titleView.data() : m_titleLabel;
    const QString text = m_item ? m_item->title() : QString();
    const QFontMetrics metrics(m_titleLabel->font());
    QSize size = m_titleView ? m_titleView->size() : QSize(metrics.horizontalAdvance(text) + 4, kBarHeight);
    size.setWidth(qMin(size.width(), qMax(0, maxRight - minX)));
    if (!m_titleView)
        m_titleLabel->setText(metrics.elidedText(text, Qt::ElideRight, size.width()));
    size.setHeight(qMin(size.height(), kBarHeight));
    int tx = (width() - size.width()) / 2;
    tx = qBound(minX, tx, qMax(minX, maxRight - size.width()));
    title->setGeometry(tx, centreY(size.height()), size.width(), size.height());
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContents();
}

void NavigationBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_layoutPending)
        layoutContents();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull()) {
        painter.drawPixmap(rect(), m_background);
        if (!m_shadow.isNull()) {
            const int h = qMax(1, qRound(m_shadow.deviceIndependentSize().height()));
            painter.drawPixmap(QRect(0, height() - h, width(), h), m_shadow);
        }
        return;
    }
    QColor fill = m_barTint;
    if (m_translucent)
        fill.setAlpha(240);
    painter.fillRect(rect(), fill);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 60));
}

// ---- NavigationController ----

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent)
    , m_bar(new NavigationBar(this))
{
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    connect(m_bar, &NavigationBar::translucencyChanged, this, &NavigationController::layoutChildren);
    if (rootViewController) {
        adopt(rootViewController);
        m_stack << rootViewController;
    }
    layoutChildren();
    showOnlyTop();
    updateBar();
}

NavigationController::~NavigationController()
{
    stopSlide();
    // Children go with the widget; their destroyed signals must not reach us.
    for (ViewController* vc : m_stack)
        disconnect(vc, nullptr, this, nullptr);
}

void NavigationController::adopt(ViewController* vc)
{
    if (vc->parentWidget() != this)
        vc->setParent(this);
    setParentViewController(vc, this);
    connect(vc, &QObject::destroyed, this, &NavigationController::childDestroyed);
    connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::updateBar);
}

void NavigationController::detach(ViewController* vc)
{
    m_focusBefore.remove(vc);
    disconnect(vc, nullptr, this, nullptr);
    disconnect(vc->navigationItem(), nullptr, this, nullptr);
    setParentViewController(vc, nullptr);
    vc->hide();
    vc->deleteLater();
}

void NavigationController::childDestroyed(QObject* object)
{
    if (m_slide && m_slide->targetObject() == object) {
        QPropertyAnimation* animation = m_slide;
        m_slide.clear();
        animation->stop();
    }
    for (int i = 0; i < m_stack.size(); ++i) {
        if (static_cast<QObject*>(m_stack[i]) == object) {
            m_focusBefore.remove(m_stack[i]);
            m_stack.removeAt(i);
            showOnlyTop();
            updateBar();
            return;
        }
    }
}

void NavigationController::pushViewController(ViewController* vc, bool animated)
{
    if (!vc || m_stack.contains(vc))
        return;
    stopSlide();
    ViewController* old = topViewController();
    const bool focusHere = takeFocusFrom(old);
    adopt(vc);
    m_stack << vc;
    layoutChildren();
    const bool onScreen = isOnScreen();
    if (onScreen)
        vc->loadViewIfNeeded();
    showOnlyTop();
    updateBar();
    if (onScreen) {
        transition(old, vc, animated);
        if (animated && isVisible() && m_stack.contains(vc))
            slide(vc, width());
    } else {
        settleOffscreen(old);
    }
    if (focusHere && m_stack.contains(vc) && KeyboardNavigation::keyboardInUse()) {
        // Once the key that opened it is done with, so that a screen reader
        // hears the new screen's control last; a screen whose controls come
        // with a reply (the bill's field) gets it when they come.
        QTimer::singleShot(0, vc, [vc] {
            if (!QApplication::focusWidget())
                KeyboardNavigation::focusFirstInWhenReady(vc);
        });
    }
}

bool NavigationController::takeFocusFrom(ViewController* vc)
{
    QWidget* focus = QApplication::focusWidget();
    auto here = [&](QWidget* w) { return vc && w && (vc->isAncestorOf(w) || m_bar->isAncestorOf(w)); };
    if (focus && !here(focus))
        return false;
    // Kept for the way back: the control pressed to leave, else the focus.
    QWidget* pressed = KeyboardNavigation::lastPressed();
    if (here(pressed) || here(focus))
        m_focusBefore.insert(vc, here(pressed) ? pressed : focus);
    // Cleared first, so that hiding the screen does not pass the focus to
    // whatever comes next in the window. Qt would tell readers that the
    // control has the focus as it loses it: a reader's next word is the
    // control that takes it next, as after Tab.
    if (focus) {
        Accessibility::UnheardEvents unheard([focus](const QAccessibleEvent& event) {
            return event.type() == QAccessible::Focus && event.object() == focus;
        });
        focus->clearFocus();
    }
    return true;
}

ViewController* NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    const QList<ViewController*> popped = popToViewController(m_stack[m_stack.size() - 2], animated);
    return popped.value(0);
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.isEmpty())
        return {};
    return popToViewController(m_stack.first(), animated);
}

void NavigationController::removeViewController(ViewController* vc)
{
    const int index = m_stack.indexOf(vc);
    if (index < 0 || index == m_stack.size() - 1)
        return;
    // Screens under the top are off screen and were told so already.
    m_stack.removeAt(index);
    detach(vc);
    updateBar();
}

QList<ViewController*> NavigationController::popToViewController(ViewController* vc, bool animated)
{
    const int index = m_stack.indexOf(vc);
    if (index < 0 || index == m_stack.size() - 1)
        return {};
    stopSlide();
    const QList<ViewController*> popped = m_stack.mid(index + 1);
    m_stack.resize(index + 1);
    ViewController* leaving = popped.last();
    const bool focusHere = takeFocusFrom(leaving);
    layoutChildren();
    showOnlyTop();
    leaving->show(); // still on screen while it is told it disappears
    leaving->raise();
    m_bar->raise();
    updateBar();
    if (isOnScreen())
        transition(leaving, vc, animated);
    else
        settleOffscreen(leaving);
    // Only the leaving top was told; screens under it were already off screen.
    for (ViewController* gone : popped)
        detach(gone);
    if (animated && isVisible() && isOnScreen() && m_stack.contains(vc))
        slide(vc, -width() / 3);
    if (focusHere && m_stack.contains(vc) && KeyboardNavigation::keyboardInUse()) {
        // Back where the user left: the control that opened the next screen.
        QPointer<QWidget> before = m_focusBefore.take(vc);
        if (before && before->isVisibleTo(vc) && before->isEnabled())
            KeyboardNavigation::giveFocus(before);
        else
            KeyboardNavigation::focusFirstIn(vc);
    }
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated);
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    layoutChildren();
}

int NavigationController::contentTop() const
{
    return (m_barHidden || m_bar->isTranslucent()) ? 0 : NavigationBar::kHeight;
}

void NavigationController::layoutChildren()
{
    stopSlide();
    m_bar->setGeometry(0, 0, width(), NavigationBar::kHeight);
    Accessibility::setVisibleToReaders(m_bar, !m_barHidden);
    const int top = contentTop();
    for (ViewController* vc : m_stack)
        vc->setGeometry(0, top, width(), qMax(0, height() - top));
    m_bar->raise();
}

void NavigationController::showOnlyTop()
{
    ViewController* top = topViewController();
    for (ViewController* vc : m_stack)
        Accessibility::setVisibleToReaders(vc, vc == top);
    if (top)
        top->raise();
    m_bar->raise();
}

void NavigationController::updateBar()
{
    ViewController* top = topViewController();
    if (!top) {
        m_bar->display(nullptr, false, QString());
        return;
    }
    QString backTitle;
    const bool canGoBack = m_stack.size() > 1;
    if (canGoBack) {
        ViewController* previous = m_stack[m_stack.size() - 2];
        BarButtonItem* back = previous->navigationItem()->backBarButtonItem();
        backTitle = back ? back->title() : previous->navigationItem()->title();
    }
    m_bar->display(top->navigationItem(), canGoBack, backTitle);
}

void NavigationController::slide(ViewController* vc, int fromX)
{
    const QPoint end = vc->pos();
    auto* animation = new QPropertyAnimation(vc, "pos", this);
    animation->setDuration(kSlideMs);
    animation->setStartValue(QPoint(fromX, end.y()));
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    m_slide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationController::stopSlide()
{
    if (m_slide) {
        QPropertyAnimation* animation = m_slide;
        m_slide.clear();
        auto* target = qobject_cast<QWidget*>(animation->targetObject());
        const QPoint end = animation->endValue().toPoint();
        animation->stop(); // deletes it
        if (target)
            target->move(end);
    }
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}
