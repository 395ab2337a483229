/*
 * Registration with a phone number, an SMS code and a password typed twice. The send-code button
 * asks the server for a code and starts the countdown only once that request succeeds. The
 * register button runs local checks in a fixed order and shows the first failure as a tip. If all
 * checks pass it posts the registration, and a reply with code 1 fills the UserEntityPart session.
 * The navigation bar is shown while this screen is visible and hidden again when it leaves.
 */
#include "account/register/RegisterViewController.h"

#include "account/AccountForm.h"
#include "account/VerifyCodeCountdown.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/entity/UserEntityPart.h"
#include "core/helpers/CheckHelper.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCodePath = QStringLiteral("index.php/Api/users/getRegPhoneVerifyCode");
const QString kRegisterPath = QStringLiteral("index.php/Api/users/regist");
// These lengths cap the fields through setMaxLength and also mark a field as full in
// textFieldChanged. kCodeLength is also the shortest code that registerButtonClicked accepts.
constexpr int kPhoneLength = 11;
constexpr int kCodeLength = 6;
constexpr int kPasswordLength = 20;
constexpr int kShortestPassword = 6;

// Reads the reply's "code" field; the agreement page uses "status" instead.
qint64 code(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("code")));
}

} // namespace

RegisterViewController::RegisterViewController(QWidget* parent) : BaseViewController(parent) {}

void RegisterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("注册"));

    m_phoneNumTextField = AccountForm::makeField(QStringLiteral("请输入手机号码"), this);
    m_phoneNumTextField->setMaxLength(kPhoneLength);
    m_verifyTextField = AccountForm::makeField(QStringLiteral("请输入验证码"), this);
    m_verifyTextField->setMaxLength(kCodeLength);
    m_passwordTextField = AccountForm::makeField(QStringLiteral("请设置登录密码(6-20位)"), this);
    m_passwordRepeatTextField = AccountForm::makeField(QStringLiteral("请再次输入密码"), this);
    for (QLineEdit* field : {m_passwordTextField, m_passwordRepeatTextField}) {
        field->setMaxLength(kPasswordLength);
        field->setEchoMode(QLineEdit::Password);
    }
    // textEdited fires only for user edits, not for setText, so filling a field from code never
    // takes its focus away.
    for (QLineEdit* field : {m_phoneNumTextField, m_verifyTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { textFieldChanged(field); });

    auto* codeRow = new QWidget(this);
    codeRow->setStyleSheet(QStringLiteral("background: white;"));
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 10, 0);
    m_verifyTextField->setParent(codeRow);
    codeLayout->addWidget(m_verifyTextField, 1);
    m_verifyButton = makeVerifyButton(codeRow, &m_verifyButtonTitleLabel);
    codeLayout->addWidget(m_verifyButton);
    // The countdown drives both the button and its title label. verifyButtonClicked starts it only
    // from the success callback.
    m_countdown = new VerifyCodeCountdown(m_verifyButton, m_verifyButtonTitleLabel, this);
    connect(m_verifyButton, &QPushButton::clicked, this, &RegisterViewController::verifyButtonClicked);

    // The link is drawn as one but leads nowhere.
    m_exlainAttributedLabel = new QLabel(
        QStringLiteral("点击“注册”即表示您同意<span style=\"color: rgb(246, 65, 64);\">《禾悦坊用户注册协议》</span>"),
        this);
    m_exlainAttributedLabel->setTextFormat(Qt::RichText);
    m_exlainAttributedLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_exlainAttributedLabel->setContentsMargins(15, 10, 15, 0);
    m_exlainAttributedLabel->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 13px;"));

    m_registerButton = AccountForm::makeSubmitButton(QStringLiteral("注册"), this);
    connect(m_registerButton, &QPushButton::clicked, this, &RegisterViewController::registerButtonClicked);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 20, 15, 0);
    buttons->addWidget(m_registerButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_phoneNumTextField);
    layout->addWidget(codeRow);
    layout->addWidget(m_passwordTextField);
    layout->addWidget(m_passwordRepeatTextField);
    layout->addWidget(m_exlainAttributedLabel);
    layout->addLayout(buttons);
    layout->addStretch();
}

void RegisterViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The bar is touched only when the screen sits in a navigation controller.
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void RegisterViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Mirrors viewWillAppear and puts the bar back to hidden.
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
}

void RegisterViewController::textFieldChanged(QLineEdit* field)
{
    // Example: the 11th digit of the phone, or the 6th character of the code, takes focus from the
    // field. Since maxLength caps the field, ">=" never sees more than that.
    const int full = field == m_phoneNumTextField ? kPhoneLength : kCodeLength;
    if (field->text().size() >= full)
        field->clearFocus();
}

void RegisterViewController::verifyButtonClicked()
{
    // The code itself stays with the server, which checks it at registration.
    AccountForm::requestPhoneCode(this, kCodePath, m_phoneNumTextField->text(), [this] { m_countdown->start(); });
}

void RegisterViewController::registerButtonClicked()
{
    const QString password = m_passwordTextField->text();
    const QString repeat = m_passwordRepeatTextField->text();
    // The first failing check sets the refusal, and an empty refusal means every check passed.
    // Example: "abc12" typed twice gets the too-short message before any mismatch check. "abcdef"
    // and "abcdeg" get the mismatch message.
    QString refusal;
    if (!CheckHelper::checkTelNumber(m_phoneNumTextField->text()))
        refusal = QStringLiteral("请输入正确的手机号码");
    else if (m_verifyTextField->text().size() < kCodeLength)
        refusal = QStringLiteral("请输入正确的验证码");
    else if (password.isEmpty())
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
    requestRegister();
}

void RegisterViewController::requestRegister()
{
    const QString phone = m_phoneNumTextField->text();
    // This path takes the passwords in clear; that is its wire.
    const QVariantMap parameters{
        {QStringLiteral("userPhone"), phone},
        {QStringLiteral("loginPwd"), m_passwordTextField->text()},
        {QStringLiteral("reUserPwd"), m_passwordRepeatTextField->text()},
        {QStringLiteral("mobileCode"), m_verifyTextField->text()},
        {QStringLiteral("protocol"), QStringLiteral("1")},
    };
    // postJsonWithUrl takes a key made from the parameters. The reply and error callbacks settle
    // that key, while the third callback only hides the loading indicator.
    showLoading();
    NetRequest::getInstance().postJsonWithUrl(
        kRegisterPath, parameters, m_registerKey.keyFor(parameters), this,
        [this, phone](const NetReply& reply) {
            m_registerKey.settle();
            hideLoading();
            // Any other code: the gateway's reply check shows the "info".
            if (code(reply) != 1)
                return;
            Helper::showTip(QStringLiteral("注册成功"));
            UserEntityPart& session = UserEntityPart::getInstance();
            // The account is remembered for the login screen without its password.
            session.setUserAccountPhone(phone);
            const QJsonValue data = Json::at(reply, QStringLiteral("data"));
            // The user id and token are read from "data" and set first, and then the whole "data"
            // object goes to updateUserEntity.
            session.setUserId(Json::text(Json::at(data, QStringLiteral("userId"))));
            session.setUserIdentity(Json::text(Json::at(data, QStringLiteral("token"))));
            session.updateUserEntity(Json::object(data).toVariantMap());
        },
        [this](const NetError&) {
            m_registerKey.settle();
            hideLoading();
        },
        [this] { hideLoading(); });
}

void RegisterViewController::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere else on the screen takes focus from the code and password fields before the
    // base class handles the press.
    for (QLineEdit* field : {m_verifyTextField, m_passwordTextField, m_passwordRepeatTextField})
        field->clearFocus();
    BaseViewController::mousePressEvent(event);
}
