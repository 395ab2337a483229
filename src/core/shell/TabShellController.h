#pragma once
#include "platform/ui/TabBarController.h"

// The tab shell as the tab roots see it. A user's tap on the tab bar
// switches only while a tab root is fully shown (enableTouch) and never to
// the selected tab. The app's shell (which tabs, their looks) derives.
class TabShellController : public TabBarController {
    Q_OBJECT
public:
    explicit TabShellController(QWidget* parent = nullptr) : TabBarController(parent) {}

    bool enableTouch() const { return m_enableTouch; }
    void setEnableTouch(bool enable) { m_enableTouch = enable; }

    bool shouldSelectViewController(ViewController* vc) override
    {
        return m_enableTouch && vc != selectedViewController();
    }

    // The shell that holds a screen, null when there is none.
    static TabShellController* of(ViewController* vc)
    {
        return vc ? qobject_cast<TabShellController*>(vc->tabBarController()) : nullptr;
    }

private:
    bool m_enableTouch = false;
};
