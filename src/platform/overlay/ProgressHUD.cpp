/*
 * Draws a dark rounded box centred over its superview, holding a custom view, a word-wrapped
 * label, or both, and keeps that box laid out as text, font, mode or size change. show() and
 * hide() switch m_shown at once; the fade-in only animates a temporary opacity effect. Two
 * Scheduler timers are kept by id, one for a delayed hide and one for the reader notice, so that
 * hide(), show() and the destructor can cancel them. layoutBox() recomputes m_box after each
 * change, and paintEvent() fills m_box over the dimming that Overlay paints.
 */
#include "platform/overlay/ProgressHUD.h"

#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
constexpr int kMargin = 20;
constexpr int kPadding = 4; // between the custom view and the label
constexpr qreal kCornerRadius = 10;
// How long a tip gone from the screen still answers a reader (real time).
constexpr int kReaderGraceMs = 5000;
}

ProgressHUD::ProgressHUD(QWidget* view) : Overlay(view)
{
    // Qualified because the hide(bool) overloads hide the base name; this only makes the widget
    // invisible, without touching m_shown or calling wasHidden.
    QWidget::hide();
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet("color: white; background: transparent;");
    QFont font = m_label->font();
    font.setBold(true);
    font.setPixelSize(16);
    m_label->setFont(font);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();
    setAccessibleName(QStringLiteral("加载中"));
    // Nothing to see: only what a reader is told as it shows.
    m_readerNotice = new QWidget(this);
    m_readerNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts with the overlay's own name; setLabelText() keeps the two names in step afterwards.
    m_readerNotice->setAccessibleName(accessibleName());
    Accessibility::makeNotice(m_readerNotice);
    m_readerNotice->hide();
}

// Both timers are cancelled so that neither fires for this overlay once it is being destroyed.
ProgressHUD::~ProgressHUD()
{
    cancelPendingHide();
    cancelReaderNotice();
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    // A tip is read out as it shows.
    if (mode == Mode::Text)
        Accessibility::makeNotice(this);
    layoutBox();
}

void ProgressHUD::setCustomView(QWidget* view)
{
    // The old view is deleted only when a different one replaces it, so passing the same view
    // again keeps it, and passing nullptr deletes it. QPointer reads null if the view was deleted
    // elsewhere.
    if (m_customView && m_customView != view)
        delete m_customView.data();
    m_customView = view;
    if (view) {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    layoutBox();
}

void ProgressHUD::setLabelText(const QString& text)
{
    m_label->setText(text);
    // An empty text leaves both accessible names at their last non-empty value.
    if (!text.isEmpty()) {
        setAccessibleName(text);
        m_readerNotice->setAccessibleName(text);
    }
    layoutBox();
}

QString ProgressHUD::labelText() const { return m_label->text(); }

void ProgressHUD::setLabelFontSize(int pixelSize)
{
    QFont font = m_label->font();
    font.setPixelSize(pixelSize);
    m_label->setFont(font);
    layoutBox();
}

int ProgressHUD::labelFontSize() const { return m_label->font().pixelSize(); }

void ProgressHUD::setOpacity(qreal opacity)
{
    // Kept within 0..1 because paintEvent() scales it to an alpha: 1.5 becomes 1 (255), and the
    // default 0.8 gives 204.
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ProgressHUD::setDimBackground(bool dim)
{
    m_dim = dim;
    setDimColor(dim ? QColor(0, 0, 0, 90) : QColor(Qt::transparent));
}

void ProgressHUD::show(bool animated)
{
    cancelPendingHide();
    // Without a superview, or once removed, nothing happens and m_shown stays false.
    if (isRemoved() || !superview())
        return;
    m_shown = true;
    if (QWidget* view = superview())
        setGeometry(view->rect());
    layoutBox();
    raise();
    QWidget::show();
    // Told once per showing, while the wait lasts.
    if (m_mode == Mode::CustomView && !m_readerNotice->isVisibleTo(this) && !m_pendingNotice) {
        m_pendingNotice = Scheduler::instance().after(kReaderNoticeDelay, this, [this] {
            m_pendingNotice = 0;
            // Rechecked when the timer fires, because hide() or setMode() may have run during the
            // delay.
            if (m_shown && m_mode == Mode::CustomView) {
                m_readerNotice->setGeometry(m_box);
                m_readerNotice->show();
            }
        });
    }
    // m_fade reads null once the animation has stopped and deleted itself, so a show() during a
    // running fade does not start a second one.
    if (animated && !m_fade) {
        // Cosmetic only: the overlay counts as shown from here on.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0);
        setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        m_fade = fade;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void ProgressHUD::hide(bool animated)
{
    Q_UNUSED(animated); // the hiding is immediate; nothing waits on real time
    cancelPendingHide();
    if (!m_shown)
        return;
    m_shown = false;
    cancelReaderNotice();
    m_readerNotice->hide();
    // Stopping first deletes the animation (DeleteWhenStopped) before setGraphicsEffect(nullptr)
    // deletes the effect it animates.
    if (m_fade)
        m_fade->stop();
    setGraphicsEffect(nullptr);
    QWidget::hide();
    auto callback = wasHidden; // removal may free the owner of the callback
    // In the delayed-removal case, the callback below runs while the tip is still attached, and
    // removal follows kReaderGraceMs later on a real-time QTimer rather than on the Scheduler.
    if (m_removeOnHide) {
        // A reader busy elsewhere asks a tip for its words after it has
        // gone: the tip stays, hidden, a little while for it.
        if (m_mode == Mode::Text && QAccessible::isActive())
            QTimer::singleShot(kReaderGraceMs, this, [this] { removeFromSuperview(); });
        else
            removeFromSuperview();
    }
    if (callback)
        callback();
}

void ProgressHUD::hide(bool animated, double delaySeconds)
{
    cancelPendingHide();
    // Any earlier delayed hide is replaced. The id is cleared before hide() runs, so its
    // cancelPendingHide() does not cancel the timer that is already firing.
    m_pendingHide = Scheduler::instance().after(delaySeconds, this, [this, animated] {
        m_pendingHide = 0;
        hide(animated);
    });
}

void ProgressHUD::cancelPendingHide()
{
    if (m_pendingHide) {
        Scheduler::instance().cancel(m_pendingHide);
        m_pendingHide = 0;
    }
}

void ProgressHUD::cancelReaderNotice()
{
    if (m_pendingNotice) {
        Scheduler::instance().cancel(m_pendingNotice);
        m_pendingNotice = 0;
    }
}

QList<ProgressHUD*> ProgressHUD::visibleHUDs(QWidget* view)
{
    QList<ProgressHUD*> result;
    // An overlay can be attached to the view but hidden, so only those with m_shown set are kept.
    for (ProgressHUD* hud : Overlay::shownOn<ProgressHUD>(view)) {
        if (hud->isShown())
            result << hud;
    }
    return result;
}

void ProgressHUD::resizeEvent(QResizeEvent*)
{
    layoutBox();
}

void ProgressHUD::layoutBox()
{
    // Leaves two margins each side outside the box, with a floor of 40: a width of 320 gives 240.
    const int maxWidth = std::max(40, width() - 4 * kMargin);
    const bool hasLabel = !m_label->text().isEmpty();
    const bool hasCustom = m_mode == Mode::CustomView && m_customView;

    QSize labelSize;
    if (hasLabel) {
        const QFontMetrics metrics(m_label->font());
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, maxWidth, 10000), Qt::AlignCenter | Qt::TextWordWrap,
                                 m_label->text());
        // Two pixels wider than measured, capped at maxWidth: text measuring 300 wide against a
        // 240 limit wraps and stays 240.
        labelSize = QSize(std::min(maxWidth, bounds.width() + 2), bounds.height());
    }
    const QSize customSize = hasCustom ? m_customView->size() : QSize();

    int contentWidth = std::max(labelSize.width(), customSize.width());
    int contentHeight = labelSize.height() + customSize.height();
    if (hasLabel && hasCustom)
        contentHeight += kPadding;

    const int boxWidth = contentWidth + 2 * kMargin;
    const int boxHeight = contentHeight + 2 * kMargin;
    // Centred in the overlay. For example, a 100×20 label alone makes a 140×60 box, placed at (90,
    // 210) in a 320×480 overlay.
    m_box = QRect((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);

    int y = m_box.top() + kMargin;
    if (m_customView) {
        // In Text mode the custom view is hidden but kept, so switching back shows it again.
        m_customView->setVisible(hasCustom);
        if (hasCustom) {
            m_customView->move(m_box.left() + (boxWidth - customSize.width()) / 2, y);
            y += customSize.height() + kPadding;
        }
    }
    m_label->setVisible(hasLabel);
    if (hasLabel)
        m_label->setGeometry(m_box.left() + (boxWidth - labelSize.width()) / 2, y,
                             labelSize.width(), labelSize.height());
    update();
}

void ProgressHUD::paintEvent(QPaintEvent* event)
{
    // The base paints the dimming first, and the box is filled over it.
    Overlay::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(m_box, kCornerRadius, kCornerRadius);
    painter.fillPath(path, QColor(0, 0, 0, int(m_opacity * 255)));
}
