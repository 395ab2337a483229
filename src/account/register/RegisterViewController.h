/*
 * Declares the older registration screen's widgets, its click and edit handlers and a private
 * request step. Each widget pointer starts null, and the public accessors hand back whatever is
 * stored, so they return null until the widgets have been set. Those accessors give outside code
 * direct access to the fields, countdown and buttons.
 */
#pragma once
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

// Only pointers to these types appear here, so forward declarations are enough and the header
// includes just the two it needs.
class CustomButton;
class QLabel;
class QLineEdit;
class QPushButton;
class VerifyCodeCountdown;

// The older registration screen on the users paths ("code"/"info"
// envelope): number, SMS code, password twice. The server alone judges the
// code. No screen opens it.
class RegisterViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit RegisterViewController(QWidget* parent = nullptr);

    QLineEdit* phoneNumTextField() const { return m_phoneNumTextField; }
    QLineEdit* verifyTextField() const { return m_verifyTextField; }
    QPushButton* verifyButton() const { return m_verifyButton; }
    QLabel* verifyButtonTitleLabel() const { return m_verifyButtonTitleLabel; }
    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QLineEdit* passwordRepeatTextField() const { return m_passwordRepeatTextField; }
    QLabel* exlainAttributedLabel() const { return m_exlainAttributedLabel; }
    CustomButton* registerButton() const { return m_registerButton; }
    VerifyCodeCountdown* countdown() const { return m_countdown; }

    void verifyButtonClicked();
    void registerButtonClicked();
    // Every edit of the telephone and code fields.
    void textFieldChanged(QLineEdit* field);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void requestRegister();

    QLineEdit* m_phoneNumTextField = nullptr;
    QLineEdit* m_verifyTextField = nullptr;
    QPushButton* m_verifyButton = nullptr;
    QLabel* m_verifyButtonTitleLabel = nullptr;
    QLineEdit* m_passwordTextField = nullptr;
    QLineEdit* m_passwordRepeatTextField = nullptr;
    QLabel* m_exlainAttributedLabel = nullptr;
    CustomButton* m_registerButton = nullptr;
    VerifyCodeCountdown* m_countdown = nullptr;
    // Held by value, unlike the widgets, from the type declared in RepeatedWrite.h.
    WriteKey m_registerKey;
};
