/*
 * Implements the application window: a phone-sized surface that owns the root screen, keeps
 * overlays above it and fits itself to a desktop's free area. A change of root runs appearance
 * transitions only after makeKeyAndVisible has put the window on screen; before that, the old root
 * is only settled offscreen. Work passed to afterFirstPaint is queued until the first update
 * request, then released.
 */
#include "platform/ui/Window.h"

#include "platform/KeyWindow.h"
#include "platform/Scheduler.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/ViewController.h"

#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <utility>

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    Accessibility::installInterfaces();
    KeyboardNavigation::instance();
}

QSize Window::fittedSize(const QRect& available)
{
    if (!available.isValid())
        return QSize(kWidth, kHeight);
    // Example: an area 800 tall gives 760, clamped to 667. One 600 tall gives 560. One 400 tall
    // gives 360, raised to 480.
    return QSize(kWidth, std::clamp(available.height() - kFrameAllowance, kMinHeight, kHeight));
}

void Window::fitTo(const QRect& available)
{
    const QSize size = fittedSize(available);
    if (size == this->size())
        return;
    setFixedSize(size);
    // The window moves only when its frame spills out of the area, and then to the area's top-left
    // corner.
    if (available.isValid() && !available.contains(frameGeometry()))
        move(available.topLeft());
}

Window::~Window()
{
    if (::keyWindow() == this)
        setKeyWindow(nullptr);
}

Window* Window::keyWindow()
{
    return qobject_cast<Window*>(::keyWindow());
}

void Window::setRootViewController(ViewController* root)
{
    if (root == m_root)
        return;
    QPointer<ViewController> old = m_root;
    m_root = root;
    if (root) {
        root->setParent(this);
        ViewController::setParentViewController(root, nullptr);
        root->setGeometry(rect());
        root->loadViewIfNeeded();
        root->show();
        // Lowered so that overlays already in the window stay above the new root.
        root->lower();
    }
    if (m_onScreen)
        ViewController::transition(old, root, false);
    else
        ViewController::settleOffscreen(old);
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void Window::makeKeyAndVisible()
{
    setKeyWindow(this);
    show();
    if (!m_onScreen) {
        m_onScreen = true;
        // The root is brought on screen here only the first time; later calls just make the window
        // key again and show it.
        if (m_root)
            ViewController::transition(nullptr, m_root, false);
    }
}

void Window::addOverlay(QWidget* overlay)
{
    if (!overlay)
        return;
    overlay->setParent(this);
    overlay->show();
    overlay->raise();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

void Window::afterFirstPaint(std::function<void()> work, double settleSeconds)
{
    if (!work)
        return;
    if (m_painted)
        runAfterPaint(std::move(work), settleSeconds);
    else
        m_afterFirstPaint.emplace_back(std::move(work), settleSeconds);
}

void Window::runAfterPaint(std::function<void()> work, double settleSeconds)
{
    // A positive delay goes through the Scheduler. Otherwise the work is queued for the next
    // event-loop turn, so it never runs inside the caller.
    if (settleSeconds > 0)
        Scheduler::instance().after(settleSeconds, this, std::move(work));
    else
        QTimer::singleShot(0, this, std::move(work));
}

bool Window::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // An update request is where the window's widgets draw and reach the screen.
    if (event->type() == QEvent::UpdateRequest && !m_painted) {
        m_painted = true;
        // std::exchange empties the queue before running it. Work that calls afterFirstPaint again
        // goes straight to runAfterPaint, because m_painted is already set.
        for (auto& [work, settle] : std::exchange(m_afterFirstPaint, {}))
            runAfterPaint(std::move(work), settle);
    }
    return handled;
}
