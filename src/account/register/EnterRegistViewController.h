#pragma once
#include <QString>
#include <QVariantMap>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

class CustomButton;
class CustomTimeButton;
class QLineEdit;
class QLabel;
class QPushButton;
class Switch;

// Registration with a telephone number, an SMS code, a password and an
// optional referee's recommendation code. The road: the number is checked
// with the server, a code is sent (120-second countdown), the typed code is
// checked, the user is registered and at once logged in. A plain
// registration then posts "RefreshInfo" and returns to the root; one on the
// way to paying goes on to the bill entry with the carried store.
class EnterRegistViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit EnterRegistViewController(QWidget* parent = nullptr);

    // Set by the opener before the push. A recommendation code fills the
    // referee field and locks it.
    QString recommendCode() const { return m_recommendCode; }
    void setRecommendCode(const QString& code) { m_recommendCode = code; }
    QVariantMap orderInfo() const { return m_orderInfo; }
    void setOrderInfo(const QVariantMap& info) { m_orderInfo = info; }
    bool isGoToPay() const { return m_isGoToPay; }
    void setIsGoToPay(bool goToPay) { m_isGoToPay = goToPay; }

    // The views, built on the first view().
    QLineEdit* phoneTextField() const { return m_phoneTextField; }
    QLineEdit* codeTextField() const { return m_codeTextField; }
    QLineEdit* setPasswordField() const { return m_setPasswordField; }
    QLineEdit* refereesField() const { return m_refereesField; }
    Switch* switchBtn() const { return m_switchBtn; }
    QLabel* selectBtn() const { return m_selectBtn; }
    QPushButton* protoColLable() const { return m_protoColLable; }
    CustomButton* registButton() const { return m_registButton; }
    CustomTimeButton* timeButton() const { return m_timeButton; }
    bool selectButtonStatus() const { return m_selectButtonStatus; }

    // The next button: the form checks, then check code, register, log in.
    void goToNextBtnClicked();
    // The tick box beside the agreement; display only.
    void selectButtonClicked();
    // Every change of the telephone field; the 11th character sends a code.
    void textFieldChanged(QLineEdit* field);
    // The send-code button.
    void getCodeBtnClicked();
    // The agreement label.
    void protocolClicked();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildAgreementRow();
    void sendCode();
    void checkUser();
    void requestGetCode();
    void requestCheckCode(const QString& phone, const QString& code, const QString& password,
                          const QString& referee);
    static QVariantMap registerParameters(const QString& phone, const QString& code, const QString& password,
                                          const QString& referee);
    void requestRegister(const QString& phone, const QString& code, const QString& password,
                         const QString& referee);
    void login(const QString& phone, const QString& password);
    void loginSucceeded();

    QString m_recommendCode;
    QVariantMap m_orderInfo;
    bool m_isGoToPay = false;
    bool m_selectButtonStatus = false;
    // A send-code road (check number, send) or a registration road (check
    // code, register) on its way: a second one would send a second SMS or
    // a second registration.
    bool m_sending = false;
    bool m_registering = false;
    WriteKey m_registerKey;

    QLineEdit* m_phoneTextField = nullptr;
    QLineEdit* m_codeTextField = nullptr;
    QLineEdit* m_setPasswordField = nullptr;
    QLineEdit* m_refereesField = nullptr;
    Switch* m_switchBtn = nullptr;
    QLabel* m_selectBtn = nullptr;
    QPushButton* m_protoColLable = nullptr;
    CustomButton* m_registButton = nullptr;
    CustomTimeButton* m_timeButton = nullptr;
};
