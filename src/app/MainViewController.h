#pragma once
#include "platform/ui/TabBarController.h"

// The three-tab shell. A user's tap on the tab bar switches only while a
// tab root is fully shown (enableTouch) and never to the selected tab.
class MainViewController : public TabBarController {
    Q_OBJECT
public:
    explicit MainViewController(QWidget* parent = nullptr);

    bool enableTouch() const { return m_enableTouch; }
    void setEnableTouch(bool enable) { m_enableTouch = enable; }

    bool shouldSelectViewController(ViewController* vc) override;
    void pushToHomePage();
    void pushToPersonalPage(const QVariant& object);

    // The shell that holds a screen, null when there is none.
    static MainViewController* of(ViewController* vc);

protected:
    void viewDidLoad() override;

private:
    void setupViewControllers();
    void customizeTabBarForController();
    bool m_enableTouch = false;
};
