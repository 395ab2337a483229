#pragma once
#include <QString>
#include <QVariantMap>

#include "core/shell/BaseViewController.h"

class CustomButton;
class QLineEdit;
class QPushButton;

// The one screen where the user types a user name and password. Opened for
// a plain login (pops itself afterwards) or on the way to paying at a store
// (goes on to the bill entry with the carried store record and stays
// beneath it).
class EnterLoginViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit EnterLoginViewController(QWidget* parent = nullptr);

    // Handed on to the registration screen.
    QString recommendCode() const { return m_recommendCode; }
    void setRecommendCode(const QString& code) { m_recommendCode = code; }
    // The store to pay at after the login.
    QVariantMap orderInfo() const { return m_orderInfo; }
    void setOrderInfo(const QVariantMap& info) { m_orderInfo = info; }
    // true: the login was started on the way to paying.
    bool isGoToPay() const { return m_isGoToPay; }
    void setIsGoToPay(bool goToPay) { m_isGoToPay = goToPay; }

    // The views, built on the first view() / appearance.
    QLineEdit* userNameField() const { return m_userNameField; }
    QLineEdit* pswField() const { return m_pswField; }
    CustomButton* loginButton() const { return m_loginButton; }
    QPushButton* registButton() const { return m_registButton; }
    QPushButton* forgetButton() const { return m_forgetButton; }

    void loginButtonClicked();
    void registButtonClicked();
    void forgetButtonClicked();
    // Return key of either field.
    void textFiledReturnEditing();
    // Takes the focus away from whichever field has it.
    void endEditing();

    // The fields' delegate checks, judged on the texts as they were before
    // the change; both always allow it. An edit turns the login button
    // brand-coloured once both fields held text (it never turns it back);
    // a clear sets brand colour when either field holds text, grey when
    // neither does.
    bool shouldChangeCharacters(QLineEdit* field);
    bool textFieldShouldClear(QLineEdit* field);

protected:
    void viewDidLoad() override;
    // A press that no control takes lands on the background.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void requestLogin();
    void loginSucceeded();
    void pushBillEntry();
    void clearField(QLineEdit* field);
    QString& textBefore(QLineEdit* field);

    QString m_recommendCode;
    QVariantMap m_orderInfo;
    bool m_isGoToPay = false;

    QLineEdit* m_userNameField = nullptr;
    QLineEdit* m_pswField = nullptr;
    CustomButton* m_loginButton = nullptr;
    QPushButton* m_registButton = nullptr;
    QPushButton* m_forgetButton = nullptr;
    // Each field's text as of its last change: QLineEdit reports an edit
    // only once it is made.
    QString m_userNameText;
    QString m_pswText;
};
