#pragma once
#include <QPointer>

#include "platform/ui/ViewController.h"

class ProgressHUD;
class KPActivityIndicatorView;

// Base of every screen: one loading overlay at a time, and the plain back
// button that the pay-success screen uses.
class BaseViewController : public ViewController {
    Q_OBJECT
public:
    explicit BaseViewController(QWidget* parent = nullptr);

    // Shows the spinner overlay unless one is already up.
    void showLoading();
    // Hides the overlay when one is up; the next showLoading makes a new one.
    void hideLoading();
    void hideLoading(double delaySeconds);
    bool isLoading() const;

    // A "nav_back" image button on the left that runs the given action.
    void setupNavigationBackButtonEvent(std::function<void()> action);

protected:
    void viewDidLoad() override {}
    void hudWasHidden();

private:
    QPointer<ProgressHUD> m_hud;
    QPointer<KPActivityIndicatorView> m_loaing;
};
