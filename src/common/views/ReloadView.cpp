/*
 * A failure panel with a line of text and a retry button. cover() makes it a hidden sibling of
 * another widget, and an event filter keeps it on that widget's geometry. showOver() places the
 * panel and raises it above that widget. While it shows, show and hide events take the covered
 * widget away from screen readers and give it back. Pressing retry hides the panel before the
 * retry function runs. If the button had the focus, the focus is dropped quietly and m_refocus is
 * set, so showOver() or contentShown() decides later where the focus lands.
 */
#include "common/views/ReloadView.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReloadView::ReloadView(std::function<void()> retry, QWidget* parent) : QWidget(parent), m_retry(std::move(retry))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_label = new QLabel(kFailedText, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: rgb(153, 153, 153); font-size: 14px;"));

    m_retryButton = new QPushButton(kRetryTitle, this);
    m_retryButton->setAccessibleName(kRetryTitle);
    m_retryButton->setCursor(Qt::PointingHandCursor);
    m_retryButton->setFixedSize(140, 36);
    m_retryButton->setStyleSheet(QStringLiteral("QPushButton { color: rgb(246, 65, 64); background: white;"
                                                " border: 1px solid rgb(246, 65, 64); border-radius: 5px;"
                                                " font-size: 15px; }"));
    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // Hiding the focused button would pass the focus on to the next
        // control (客服 below the store), which a reader would then say.
        if (m_retryButton->hasFocus()) {
            m_refocus = true;
            // Built before clearFocus() and alive through it, with a test that matches only focus
            // events on the retry button.
            Accessibility::UnheardEvents unheard([this](const QAccessibleEvent& event) {
                return event.type() == QAccessible::Focus && event.object() == m_retryButton;
            });
            m_retryButton->clearFocus();
        }
        // Hiding first runs hideEvent, which gives the covered widget back to readers before the
        // retry starts. A retry that fails at once can then call showOver() on a hidden view.
        hide();
        if (m_retry)
            m_retry();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(m_label);
    column->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    column->addStretch();
}

ReloadView* ReloadView::cover(QWidget* covered, std::function<void()> retry)
{
    // Parented to the covered widget's parent, so the two geometries share one coordinate system
    // and can be copied directly.
    auto* view = new ReloadView(std::move(retry), covered->parentWidget());
    view->m_covered = covered;
    // Resizes and moves of the covered widget reach eventFilter(), which keeps the panel on top of
    // it.
    covered->installEventFilter(view);
    // The line is what a reader hears as the focus enters the view.
    view->setAccessibleName(kFailedText);
    Accessibility::makeNotice(view, Accessibility::Notice::Alert);
    view->hide();
    return view;
}

void ReloadView::showOver()
{
    // Copied again here so the first show matches even when no move or resize has happened since
    // cover().
    if (m_covered)
        setGeometry(m_covered->geometry());
    show();
    raise();
    if (!m_covered)
        return;
    // The focus was under the view, on nothing, or parked by a retry: the
    // button takes it. Elsewhere on the screen (the bar below) it stays.
    QWidget* focus = QApplication::focusWidget();
    // Example: after a keyboard retry the focus widget is null, so the button takes the focus.
    // With the focus on a control outside the covered widget, such as the bar below, nothing
    // moves.
    if (KeyboardNavigation::keyboardInUse() && (!focus || m_covered->isAncestorOf(focus) || focus == m_covered))
        KeyboardNavigation::giveFocus(m_retryButton);
    // The focus has been decided by now, so a later contentShown() leaves it alone.
    m_refocus = false;
}

void ReloadView::contentShown(QWidget* root)
{
    // Acts only after a keyboard retry whose failure was not shown again in between; showOver()
    // would have cleared the flag.
    if (!m_refocus)
        return;
    m_refocus = false;
    // If something already holds the focus, the user has moved on, and it stays there.
    if (!QApplication::focusWidget())
        KeyboardNavigation::focusFirstInWhenReady(root);
}

void ReloadView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    coverForReaders(true);
}

void ReloadView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    coverForReaders(false);
}

void ReloadView::coverForReaders(bool covered)
{
    if (m_covered)
        Accessibility::setHiddenFromReaders(m_covered, covered);
}

bool ReloadView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_covered && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_covered->geometry());
    // The base result is returned, so the covered widget still handles its own events normally.
    return QWidget::eventFilter(watched, event);
}
