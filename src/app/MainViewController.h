#pragma once
#include "core/shell/TabShellController.h"

// The three-tab shell: 首页, 商家 and 个人.
class MainViewController : public TabShellController {
    Q_OBJECT
public:
    explicit MainViewController(QWidget* parent = nullptr);

    void pushToHomePage();
    void pushToPersonalPage(const QVariant& object);

    // The shell that holds a screen, null when there is none.
    static MainViewController* of(ViewController* vc);

protected:
    void viewDidLoad() override;

private:
    void setupViewControllers();
    void customizeTabBarForController();
};
