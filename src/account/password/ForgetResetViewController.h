#pragma once
#include <QString>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class CustomButton;
class QLineEdit;

// The older new-password screen on the users path: the password twice,
// sent with the number and code of the step before; a reset logs the user
// out and returns to the login screen. No screen opens it.
class ForgetResetViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ForgetResetViewController(QWidget* parent = nullptr);

    void setUserPhoneNum(const QString& phone, const QString& verifyCode);

    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QLineEdit* passwordRepeatTextField() const { return m_passwordRepeatTextField; }
    CustomButton* confirmButton() const { return m_confirmButton; }

    void confirmButtonClicked();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_phone;
    QString m_verifyCode;
    QLineEdit* m_passwordTextField = nullptr;
    QLineEdit* m_passwordRepeatTextField = nullptr;
    CustomButton* m_confirmButton = nullptr;
    WriteKey m_resetKey;
};
