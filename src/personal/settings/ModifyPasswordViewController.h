#pragma once
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class CustomButton;
class QLineEdit;

// The password change: the old password, the new one twice. An accepted
// change ends the session here as on the server (which drops every token
// of the user), and the user logs in again with the new password.
class ModifyPasswordViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ModifyPasswordViewController(QWidget* parent = nullptr);

    QLineEdit* oldPasswordTextField() const { return m_oldPasswordTextField; }
    QLineEdit* nowPasswordTextField() const { return m_nowPasswordTextField; }
    QLineEdit* reNewPasswordTextField() const { return m_reNewPasswordTextField; }
    CustomButton* submitButton() const { return m_submitButton; }

    void submitButtonClicked();
    // Return key of a field, and a press on the background.
    void textFiledReturnEditing();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initialize();
    void requestEditPassword();
    void passwordChanged();

    QLineEdit* m_oldPasswordTextField = nullptr;
    QLineEdit* m_nowPasswordTextField = nullptr;
    QLineEdit* m_reNewPasswordTextField = nullptr;
    CustomButton* m_submitButton = nullptr;
    WriteKey m_changeKey;
};
