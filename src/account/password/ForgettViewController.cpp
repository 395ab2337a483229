/*
 * First step of the newer recovery flow: the number, then a code that the server sends and checks.
 * getCodeButtonClicked asks for a code with the number and its secret; nextButtonClicked asks the
 * server to check the entered code. Only a status of 1, while this screen is still on top, pushes
 * FindPswViewController with the number, the code, the mode and a title. m_someBool holds the
 * mode: it is set true when the view loads, forgetPasswordClicked can change it, and it picks the
 * telephone or e-mail wording of the tips.
 */
#include "account/password/ForgettViewController.h"

#include "account/AccountForm.h"
#include "account/password/FindPswViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSendCodePath = QStringLiteral("plugins/appapi/index.php?app=home&act=send_verify");
const QString kCheckCodePath = QStringLiteral("plugins/appapi/index.php?app=home&act=check_verify_code");
// The server's scheme: a new-password code is sent as type 2 and checked as type 1.
const QString kSendType = QStringLiteral("2");
const QString kCheckType = QStringLiteral("1");
const QString kBadPhone = QStringLiteral("手机号码不正确");

} // namespace

ForgettViewController::ForgettViewController(QWidget* parent) : BaseViewController(parent) {}

void ForgettViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("找回密码"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Loading selects the telephone mode; the header's default of false would mean e-mail.
    m_someBool = true;

    m_phoneTextField = AccountForm::makeField(QStringLiteral("请输入手机号码"), this);
    m_codeTextField = AccountForm::makeField(QStringLiteral("请输入验证码"), this);

    auto* codeRow = new QWidget(this);
    codeRow->setStyleSheet(QStringLiteral("background: white;"));
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 10, 0);
    m_codeTextField->setParent(codeRow);
    codeLayout->addWidget(m_codeTextField, 1);
    // The button is 90 by 32 both at construction and as a fixed size, so the row's layout cannot
    // stretch it.
    m_getCodeButton = new CustomButton(0, 0, 90, 32, QColor(246, 65, 64), Qt::white, 13,
                                       QStringLiteral("获取验证码"), QPixmap(), codeRow);
    m_getCodeButton->setFixedSize(90, 32);
    m_getCodeButton->setCornerRadius(5);
    m_getCodeButton->setAccessibleName(QStringLiteral("获取验证码"));
    codeLayout->addWidget(m_getCodeButton);
    connect(m_getCodeButton, &QPushButton::clicked, this, &ForgettViewController::getCodeButtonClicked);

    m_nextButton = AccountForm::makeSubmitButton(QStringLiteral("下一步"), this);
    connect(m_nextButton, &QPushButton::clicked, this, &ForgettViewController::nextButtonClicked);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_nextButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_phoneTextField);
    layout->addWidget(codeRow);
    layout->addLayout(buttons);
    layout->addStretch();
}

void ForgettViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    AccountForm::showRedTitle(this, navigationController());
}

void ForgettViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    AccountForm::restoreTitle(this, navigationController());
}

void ForgettViewController::getCodeButtonClicked()
{
    const QString phone = m_phoneTextField->text();
    // Only emptiness is checked here; whether the number is well formed is left to the server's
    // answer.
    if (phone.isEmpty()) {
        Helper::showTip(QStringLiteral("请输入手机号或邮箱号"));
        return;
    }
    // Every tap asks; the server sends at most one code a minute and says so.
    const QVariantMap parameters{
        {QStringLiteral("user_name"), phone},
        {QStringLiteral("secret"), AccountForm::secret(phone)},
        {QStringLiteral("type"), kSendType},
    };
    // The answer's msg is shown as a tip. When it is the wrong-number text and the mode is e-mail,
    // the e-mail format text replaces it, so the wording follows the mode.
    NetRequest::getInstance().getJsonWithUrl(kSendCodePath, parameters, this, [this](const NetReply& reply) {
        const QString msg = Json::text(Json::at(reply, QStringLiteral("msg")));
        if (msg == kBadPhone)
            Helper::showTip(m_someBool ? kBadPhone : QStringLiteral("邮箱格式不正确"));
        else
            Helper::showTip(msg);
    });
}

void ForgettViewController::nextButtonClicked()
{
    const QString phone = m_phoneTextField->text();
    const QString code = m_codeTextField->text();
    // If either field is empty the check stops here, with wording that matches the current mode.
    if (phone.isEmpty() || code.isEmpty()) {
        Helper::showTip(m_someBool ? QStringLiteral("手机号或验证码不能为空")
                                   : QStringLiteral("邮箱号或验证码不能为空"));
        return;
    }
    const QVariantMap parameters{
        {QStringLiteral("user_name"), phone},
        {QStringLiteral("verify_code"), code},
        {QStringLiteral("type"), kCheckType},
    };
    // phone and code are captured as they were at the tap, so edits made while the check is in
    // flight do not reach step 2.
    NetRequest::getInstance().getJsonWithUrl(
        kCheckCodePath, parameters, this, [this, phone, code](const NetReply& reply) {
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1) {
                // A failed check shows the tip that AccountForm::codeCheckTip builds from the
                // reply and this screen's default text.
                Helper::showTip(AccountForm::codeCheckTip(reply, QStringLiteral("找回密码验证码输入错误")));
                return;
            }
            // Two taps on next: only the first answer opens step 2.
            NavigationController* nav = navigationController();
            if (!nav || nav->topViewController() != this)
                return;
            auto* step2 = new FindPswViewController;
            step2->setPhoneNumber(phone);
            step2->setCodeNumber(code);
            step2->setBoolClick(m_someBool);
            // The title follows the mode: telephone recovery when m_someBool is true, e-mail
            // recovery otherwise.
            step2->setTitleStr(m_someBool ? QStringLiteral("手机找回密码") : QStringLiteral("邮箱找回密码"));
            nav->pushViewController(step2, true);
        });
}

void ForgettViewController::forgetPasswordClicked(int tag)
{
    // Any tag other than 1, for example 0 or 2, switches to e-mail. The placeholder changes and
    // the accessible name is copied from it, so a screen reader announces the same prompt.
    m_someBool = tag == 1;
    m_phoneTextField->setPlaceholderText(m_someBool ? QStringLiteral("请输入手机号码") : QStringLiteral("请输入邮箱号"));
    m_phoneTextField->setAccessibleName(m_phoneTextField->placeholderText());
}

void ForgettViewController::mousePressEvent(QMouseEvent* event)
{
    // A press on the page ends editing before the base class sees the event.
    AccountForm::endEditing(this);
    BaseViewController::mousePressEvent(event);
}
