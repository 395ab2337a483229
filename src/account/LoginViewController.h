#pragma once
#include "core/shell/BaseViewController.h"

class QLineEdit;

// An older login screen that never logs in: a user-name and a password
// field and nothing that sends them. No screen opens it; the login screen
// in use is EnterLoginViewController. Leaving it hides the navigation bar.
class LoginViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit LoginViewController(QWidget* parent = nullptr);

    QLineEdit* userTextField() const { return m_userTextField; }
    QLineEdit* pswTextField() const { return m_pswTextField; }

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    QLineEdit* m_userTextField = nullptr;
    QLineEdit* m_pswTextField = nullptr;
};
