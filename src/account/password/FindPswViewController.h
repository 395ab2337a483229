#pragma once
#include <QString>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class ForgetPswView;

// Step 2 of a forgotten password: the new password twice, stored with the
// number and the code accepted in step 1; then back to the login screen
// that started the road. Nothing is logged in or out here.
class FindPswViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit FindPswViewController(QWidget* parent = nullptr);

    // Set by step 1 before the push.
    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& phone) { m_phoneNumber = phone; }
    QString codeNumber() const { return m_codeNumber; }
    void setCodeNumber(const QString& code) { m_codeNumber = code; }
    bool boolClick() const { return m_boolClick; }
    void setBoolClick(bool byPhone) { m_boolClick = byPhone; }
    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString& title) { m_titleStr = title; }

    ForgetPswView* forgetView() const { return m_forgetView; }

    void referButtonClicked();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QString m_phoneNumber;
    QString m_codeNumber;
    QString m_titleStr;
    bool m_boolClick = false;
    ForgetPswView* m_forgetView = nullptr;
    WriteKey m_resetKey;
};
