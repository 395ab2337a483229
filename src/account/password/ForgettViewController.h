#pragma once
#include "core/shell/BaseViewController.h"

class CustomButton;
class QLineEdit;
class QPushButton;

// Step 1 of a forgotten password: the telephone number, a code sent to it
// and checked by the server; then step 2 (FindPswViewController) takes the
// new password. The recovery mode is the telephone; e-mail wording exists
// for the mode that forgetPasswordClicked() can select.
class ForgettViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ForgettViewController(QWidget* parent = nullptr);

    QLineEdit* phoneTextField() const { return m_phoneTextField; }
    QLineEdit* codeTextField() const { return m_codeTextField; }
    CustomButton* getCodeButton() const { return m_getCodeButton; }
    CustomButton* nextButton() const { return m_nextButton; }
    // true: by telephone (the mode in force), false: by e-mail.
    bool someBool() const { return m_someBool; }

    void getCodeButtonClicked();
    void nextButtonClicked();
    // 1 selects the telephone mode, any other tag e-mail.
    void forgetPasswordClicked(int tag);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_someBool = false;
    QLineEdit* m_phoneTextField = nullptr;
    QLineEdit* m_codeTextField = nullptr;
    CustomButton* m_getCodeButton = nullptr;
    CustomButton* m_nextButton = nullptr;
};
