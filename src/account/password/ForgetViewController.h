#pragma once
#include "core/shell/BaseViewController.h"

class CustomButton;
class QLabel;
class QLineEdit;
class QPushButton;
class VerifyCodeCountdown;

// The older first step of a forgotten password on the users paths: the
// number and a code sent to it. The server alone judges the code (at the
// reset, ForgetResetViewController), so next only checks the form. No
// screen opens it.
class ForgetViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ForgetViewController(QWidget* parent = nullptr);

    QLineEdit* phoneNumTextField() const { return m_phoneNumTextField; }
    QLineEdit* verifyTextField() const { return m_verifyTextField; }
    QPushButton* verifyButton() const { return m_verifyButton; }
    QLabel* verifyButtonTitleLabel() const { return m_verifyButtonTitleLabel; }
    CustomButton* nextButton() const { return m_nextButton; }
    VerifyCodeCountdown* countdown() const { return m_countdown; }

    void verifyButtonClicked();
    void nextButtonClicked();
    // Every edit of the telephone and code fields.
    void textFieldChanged(QLineEdit* field);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLineEdit* m_phoneNumTextField = nullptr;
    QLineEdit* m_verifyTextField = nullptr;
    QPushButton* m_verifyButton = nullptr;
    QLabel* m_verifyButtonTitleLabel = nullptr;
    CustomButton* m_nextButton = nullptr;
    VerifyCodeCountdown* m_countdown = nullptr;
};
