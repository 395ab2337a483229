/*
 * A new-password screen. setUserPhoneNum stores the number and code, viewDidLoad builds two masked
 * fields and a confirm button, and confirmButtonClicked validates the entries and posts the reset.
 * A reply whose code is 1 marks the user entity and the app delegate as logged out, then returns
 * to the nearest login screen with the number. The post carries a key from m_resetKey that every
 * reply and error settles.
 */
#include "account/password/ForgetResetViewController.h"

#include "account/AccountForm.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kResetPath = QStringLiteral("index.php/Api/users/rePwd");
constexpr int kPasswordLength = 20;
constexpr int kShortestPassword = 6;

} // namespace

ForgetResetViewController::ForgetResetViewController(QWidget* parent) : BaseViewController(parent) {}

void ForgetResetViewController::setUserPhoneNum(const QString& phone, const QString& verifyCode)
{
    m_phone = phone;
    m_verifyCode = verifyCode;
}

void ForgetResetViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("重置密码"));
    m_passwordTextField = AccountForm::makeField(QStringLiteral("请输入新密码(6-20位)"), this);
    m_passwordRepeatTextField = AccountForm::makeField(QStringLiteral("请再次输入新密码"), this);
    // setMaxLength stops typing at 20 characters, so only the lower bound of the 6 to 20 range
    // needs checking when the form is submitted.
    for (QLineEdit* field : {m_passwordTextField, m_passwordRepeatTextField}) {
        field->setMaxLength(kPasswordLength);
        field->setEchoMode(QLineEdit::Password);
    }
    m_confirmButton = AccountForm::makeSubmitButton(QStringLiteral("确定"), this);
    connect(m_confirmButton, &QPushButton::clicked, this, &ForgetResetViewController::confirmButtonClicked);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_confirmButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_passwordTextField);
    layout->addWidget(m_passwordRepeatTextField);
    layout->addLayout(buttons);
    layout->addStretch();
}

void ForgetResetViewController::confirmButtonClicked()
{
    const QString password = m_passwordTextField->text();
    const QString repeat = m_passwordRepeatTextField->text();
    QString refusal;
    // The first failing rule wins and only its text is shown; for example "12345" against "123456"
    // stops at the length rule before the mismatch is ever compared.
    if (password.isEmpty())
        refusal = QStringLiteral("您尚未输入密码，请输入");
    else if (repeat.isEmpty())
        refusal = QStringLiteral("请再次输入您的密码");
    else if (password.size() < kShortestPassword || repeat.size() < kShortestPassword)
        refusal = QStringLiteral("您输入的密码过短，请重新输入");
    else if (password != repeat)
        refusal = QStringLiteral("两次输入的密码不一致，请检查后重新输入");
    if (!refusal.isEmpty()) {
        Helper::showTip(refusal);
        return;
    }
    // This path takes the passwords in clear; that is its wire.
    const QVariantMap parameters{
        {QStringLiteral("userPhone"), m_phone},
        {QStringLiteral("loginPwd"), password},
        {QStringLiteral("reUserPwd"), repeat},
        {QStringLiteral("mobileCode"), m_verifyCode},
    };
    showLoading();
    NetRequest::getInstance().postJsonWithUrl(
        kResetPath, parameters, m_resetKey.keyFor(parameters), this,
        [this](const NetReply& reply) {
            m_resetKey.settle();
            hideLoading();
            // A reply whose code is not 1 only hides the loading indicator; no tip is shown.
            if (Json::integer(Json::at(reply, QStringLiteral("code"))) != 1)
                return;
            Helper::showTip(QStringLiteral("修改成功,请重新登陆!"));
            // Both the stored login status and the delegate's flag are cleared, so code reading
            // either one sees a logged-out user.
            UserEntityPart::getInstance().setUserLoginStatus(false);
            if (AppDelegate* delegate = AppDelegate::shared())
                delegate->setIsLogin(false);
            // Back once, to the nearest login screen.
            AccountForm::popToNearestLogin(navigationController(), m_phone);
        },
        [this](const NetError&) {
            m_resetKey.settle();
            hideLoading();
        },
        [this] { hideLoading(); });
}

void ForgetResetViewController::mousePressEvent(QMouseEvent* event)
{
    // A press on the screen takes the focus from both password fields before the base class
    // handles the event.
    m_passwordTextField->clearFocus();
    m_passwordRepeatTextField->clearFocus();
    BaseViewController::mousePressEvent(event);
}
