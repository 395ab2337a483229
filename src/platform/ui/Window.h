#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ui/ViewController.h"

class ViewController;

// The one application window: phone-sized, white, holding the root screen.
// Overlays (tips, loading, alerts, sheets) are children of the window put
// above the root: the root is always kept at the bottom of the window.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 375;
    static constexpr int kHeight = 667;
    // How long after the first paint the plugins the first screen does not
    // use (network information, position) wait: by then its first requests
    // have usually been answered.
    static constexpr double kStartSettleSeconds = 0.5;

    // The window's frame (title bar, borders) on a desktop, kept free when
    // fitting, and the least height the screens are laid out for.
    static constexpr int kFrameAllowance = 40;
    static constexpr int kMinHeight = 480;

    explicit Window(QWidget* parent = nullptr);

    // The size on a screen whose free area is `available`: 375 x 667 where
    // it fits with its frame, else as tall as the area allows (never under
    // kMinHeight). Screens lay out to the window's height, so the tab bar
    // and the bars at a screen's foot stay in it, and lists scroll.
    static QSize fittedSize(const QRect& available);
    // Takes fittedSize(available) and moves inside the area when it was not.
    void fitTo(const QRect& available);
    ~Window() override;

    // The key window as a Window, null when there is none (or it is not one).
    static Window* keyWindow();

    // The new root is loaded and, once the window is visible, told it
    // appears; the old one is told it disappears and is deleted (later:
    // the call may come from one of its own buttons).
    void setRootViewController(ViewController* root);
    ViewController* rootViewController() const { return m_root; }

    // Becomes the key window, shows itself and brings the root on screen.
    void makeKeyAndVisible();

    // Where overlays go; a child added here and raised covers everything.
    QWidget* overlayParent() { return this; }
    void addOverlay(QWidget* overlay);

    // Runs `work` once the window has first been drawn (at once, queued,
    // when it has been already): what the first screen does not need waits
    // until the user sees it. With `settleSeconds`, it waits that much longer
    // (on the Scheduler), so that the first screen's requests leave and
    // come back before it.
    void afterFirstPaint(std::function<void()> work, double settleSeconds = 0);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ViewController> m_root;
    bool m_onScreen = false;
    bool m_painted = false;
    void runAfterPaint(std::function<void()> work, double settleSeconds);
    std::vector<std::pair<std::function<void()>, double>> m_afterFirstPaint;
};
