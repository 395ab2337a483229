/*
 * Shows a content panel at the bottom of a dimmed window, sliding it up from below the window's
 * edge. The panel keeps its own height and spans the width, and contentRect gives its resting
 * place, which placeContent enforces on every show and resize. Press and release are matched so
 * that only a tap starting and ending on the same area counts. A tap on the dim area, or on the
 * panel when allowed, goes to backgroundTapped, which dismisses the sheet and then calls
 * closedByTap.
 */
#include "platform/overlay/BottomSheet.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"

#include <QMouseEvent>
#include <QPropertyAnimation>

// Hidden before attaching, so a given parent gets it only as a hidden child until show() is
// called.
BottomSheet::BottomSheet(QWidget* parent) : Overlay(nullptr)
{
    QWidget::hide();
    setDimColor(QColor(0, 0, 0, 100));
    if (parent)
        attach(parent);
}

void BottomSheet::setContent(QWidget* content)
{
    // Replacing the panel deletes the old one; the QPointer is null if the old panel is already
    // gone, so nothing is deleted twice.
    if (m_content && m_content != content)
        delete m_content.data();
    m_content = content;
    if (content) {
        content->setParent(this);
        placeContent();
    }
}

QRect BottomSheet::contentRect() const
{
    if (!m_content)
        return QRect();
    const int h = m_content->height();
    // Bottom-aligned: in an 800-tall sheet, a 200-tall panel rests at y 600.
    return QRect(0, height() - h, width(), h);
}

void BottomSheet::show(QWidget* window)
{
    if (!window)
        window = keyWindow();
    if (!window) {
        DTRACE(QStringLiteral("no window for the sheet"));
        return;
    }
    attach(window);
    placeContent();
    QWidget::show();
    raise();
    // The slide runs from just below the bottom edge up to the resting place, and the animation
    // deletes itself when it stops.
    if (m_content) {
        m_content->show();
        // Cosmetic slide; the panel's resting place is set at the end anyway.
        auto* slide = new QPropertyAnimation(m_content, "pos", this);
        slide->setDuration(250);
        slide->setStartValue(QPoint(0, height()));
        slide->setEndValue(contentRect().topLeft());
        slide->setEasingCurve(QEasingCurve::OutCubic);
        m_slide = slide;
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void BottomSheet::dismiss()
{
    // Stopping the slide keeps it from moving the panel after the sheet has been taken away.
    if (m_slide)
        m_slide->stop();
    removeFromSuperview();
}

QList<BottomSheet*> BottomSheet::visibleSheets(QWidget* window)
{
    return Overlay::shownOn<BottomSheet>(window ? window : keyWindow());
}

void BottomSheet::backgroundTapped()
{
    // Copied before dismiss(), so the callback runs from the local copy after the sheet is
    // removed.
    auto callback = closedByTap;
    dismiss();
    if (callback)
        callback();
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = true;
    // Where the press began is remembered, so the release can be checked against the same area.
    m_pressOnContent = contentRect().contains(event->position().toPoint());
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressed)
        return;
    m_pressed = false;
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at))
        return;
    const bool onContent = contentRect().contains(at);
    // A drag from the panel onto the dim area, or the other way round, closes nothing.
    if (onContent != m_pressOnContent)
        return;
    if (!onContent || m_closesOnContentTap)
        backgroundTapped();
}

void BottomSheet::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void BottomSheet::placeContent()
{
    if (!m_content)
        return;
    // A running slide would move the panel away from the geometry set next, so it is stopped
    // first.
    if (m_slide)
        m_slide->stop();
    m_content->setGeometry(contentRect());
}
