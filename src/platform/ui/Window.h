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

    explicit Window(QWidget* parent = nullptr);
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
    // until the user sees it.
    void afterFirstPaint(std::function<void()> work);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ViewController> m_root;
    bool m_onScreen = false;
    bool m_painted = false;
    std::vector<std::function<void()>> m_afterFirstPaint;
};
