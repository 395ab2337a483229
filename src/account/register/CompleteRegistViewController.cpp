/*
 * Second step of the older registration. The number, code and optional recommendation code are set
 * before the view loads; this step asks for the password twice and registers with a GET carrying
 * the password's MD5 and isfrom 5. Success is judged by the reply's message text. A registration
 * then logs a usage event and attempts a login with the same password, and either outcome of that
 * login pops to the root.
 */
#include "account/register/CompleteRegistViewController.h"

#include "account/AccountForm.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/services/LaunchServices.h"
#include "platform/ui/NavigationController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRegisterPath = QStringLiteral("plugins/appapi/index.php?app=member&act=register");
const QString kRegistered = QStringLiteral("注册成功");

} // namespace

CompleteRegistViewController::CompleteRegistViewController(QWidget* parent) : BaseViewController(parent) {}

void CompleteRegistViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("注册"));
    m_pswTextField = AccountForm::makeField(QStringLiteral("请设置登录密码"), this);
    m_pswTextField->setEchoMode(QLineEdit::Password);
    m_repeatPswField = AccountForm::makeField(QStringLiteral("请再次输入密码"), this);
    m_repeatPswField->setEchoMode(QLineEdit::Password);
    m_commandTextField = AccountForm::makeField(QStringLiteral("推荐码(选填)"), this);
    // The recommendation code is copied into the field only here, so setCommandCode must run
    // before the view loads; the field stays editable.
    if (!m_commandCode.isEmpty())
        m_commandTextField->setText(m_commandCode);
    m_registButton = AccountForm::makeSubmitButton(QStringLiteral("注册"), this);
    connect(m_registButton, &QPushButton::clicked, this, &CompleteRegistViewController::registBtnClicked);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 20, 15, 0);
    buttons->addWidget(m_registButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pswTextField);
    layout->addWidget(m_repeatPswField);
    layout->addWidget(m_commandTextField);
    layout->addLayout(buttons);
    layout->addStretch();
}

void CompleteRegistViewController::registBtnClicked()
{
    const QString password = m_pswTextField->text();
    // No length rule applies on this screen: any non-empty matching pair goes through.
    if (password.isEmpty() || m_repeatPswField->text().isEmpty()) {
        Helper::showTip(QStringLiteral("密码不能为空"));
        return;
    }
    if (password != m_repeatPswField->text()) {
        Helper::showTip(QStringLiteral("两次密码不一致"));
        return;
    }
    // share_man takes the field's text as it stands at submit, which may differ from the code
    // passed in.
    const QVariantMap parameters{
        {QStringLiteral("user_name"), m_userName},
        {QStringLiteral("password"), NetRequest::MD5(password)},
        {QStringLiteral("valid_code"), m_code},
        {QStringLiteral("isfrom"), QStringLiteral("5")},
        {QStringLiteral("share_man"), m_commandTextField->text()},
    };
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kRegisterPath, parameters, m_registerKey.keyFor(parameters), this,
        [this, password](const NetReply& reply) {
            m_registerKey.settle();
            hideLoading();
            const QString msg = AccountForm::replyMessage(reply);
            Helper::showTip(msg);
            // Only the exact success text counts; any other message keeps the user on this screen.
            if (msg != kRegistered)
                return;
            UsageStatistics::event(QStringLiteral("registerEvent"), m_userName);
            // Logged in or not, the registration is over.
            const auto toRoot = [this] {
                if (NavigationController* nav = navigationController())
                    nav->popToRootViewController(true);
            };
            // The same closure serves both outcomes of the login, so the screen leaves even if the
            // login is refused.
            LoginHelper::loginWithUserName(m_userName, password, this, toRoot, toRoot);
        },
        [this](const NetError&) {
            m_registerKey.settle();
            hideLoading();
        },
        [this] { hideLoading(); });
}
