#pragma once
#include <QString>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class CustomButton;
class QLineEdit;

// The older second step of a registration: the number and the code came
// from a first step, this one takes the password twice and an optional
// recommendation code, registers and logs in. No screen opens it.
class CompleteRegistViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit CompleteRegistViewController(QWidget* parent = nullptr);

    // Set by the first step before the push.
    void setUserName(const QString& userName) { m_userName = userName; }
    void setCode(const QString& code) { m_code = code; }
    void setCommandCode(const QString& commandCode) { m_commandCode = commandCode; }

    QLineEdit* pswTextField() const { return m_pswTextField; }
    QLineEdit* repeatPswField() const { return m_repeatPswField; }
    QLineEdit* commandTextField() const { return m_commandTextField; }
    CustomButton* registButton() const { return m_registButton; }

    void registBtnClicked();

protected:
    void viewDidLoad() override;

private:
    QString m_userName;
    QString m_code;
    QString m_commandCode;

    QLineEdit* m_pswTextField = nullptr;
    QLineEdit* m_repeatPswField = nullptr;
    QLineEdit* m_commandTextField = nullptr;
    CustomButton* m_registButton = nullptr;
    WriteKey m_registerKey;
};
