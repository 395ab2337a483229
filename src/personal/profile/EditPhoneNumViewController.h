#pragma once
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class CustomButton;
class CustomTimeButton;
class QLabel;
class QLineEdit;

// Binds a telephone number (type 1) or an e-mail address (any other type)
// to the account: a code is sent to it, typed back and checked by the
// server. On success the profile editor hears the bound value through
// "changePhoneNumber" or "changeEmailNumber".
class EditPhoneNumViewController : public BaseViewController {
    Q_OBJECT
public:
    enum EditType { Telephone = 1, Email = 2 };

    explicit EditPhoneNumViewController(QWidget* parent = nullptr);

    void setEditType(int type) { m_editType = type; }
    int editType() const { return m_editType; }

    QLabel* itemLabel() const { return m_itemLabel; }
    QLineEdit* numTextField() const { return m_numTextField; }
    QLineEdit* verifyCodeTextField() const { return m_verifyCodeTextField; }
    CustomTimeButton* verifyCodeButton() const { return m_verifyCodeButton; }
    CustomButton* submitButton() const { return m_submitButton; }

    void verifyCodeButtonClicked();
    void submitButtonCliked();
    // Return key of a field, and a press on the background.
    void textFiledReturnEditing();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool isTelephone() const { return m_editType == Telephone; }
    // The number or address when it has the right form; else a tip and empty.
    QString checkedNumber() const;
    void requestSendVerify(const QString& number);
    void requestBind(const QString& number, const QString& code);

    int m_editType = Telephone;
    QLabel* m_itemLabel = nullptr;
    QLineEdit* m_numTextField = nullptr;
    QLineEdit* m_verifyCodeTextField = nullptr;
    CustomTimeButton* m_verifyCodeButton = nullptr;
    CustomButton* m_submitButton = nullptr;
    WriteKey m_bindKey;
};
