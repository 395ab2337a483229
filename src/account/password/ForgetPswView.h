#pragma once
#include <QVariant>
#include <QWidget>

class CustomButton;
class QLineEdit;

// The new-password form of step 2: the password, its repeat and the submit
// button, whose press the screen connects.
class ForgetPswView : public QWidget {
    Q_OBJECT
public:
    // The argument is not read.
    explicit ForgetPswView(const QVariant& data = QVariant(), QWidget* parent = nullptr);

    QLineEdit* pswTextfield() const { return m_pswTextfield; }
    QLineEdit* repeatPswTextfield() const { return m_repeatPswTextfield; }
    CustomButton* referButton() const { return m_referButton; }

private:
    QLineEdit* m_pswTextfield = nullptr;
    QLineEdit* m_repeatPswTextfield = nullptr;
    CustomButton* m_referButton = nullptr;
};
