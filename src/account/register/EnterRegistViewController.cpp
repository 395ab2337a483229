/*
 * Registers a telephone number on one screen. A code is requested by a tap on the timed button, or
 * automatically when the number reaches 11 characters; the request first checks the user name,
 * then sends the code and starts the countdown. Registration checks the form, the agreement switch
 * and the m_registering flag, checks the code with the server, then registers with the password's
 * MD5 and logs in. m_sending and m_registering each keep their chain to a single run at a time.
 * m_registerKey lets a registration whose answer never came be resent without re-checking its
 * code.
 */
#include "account/register/EnterRegistViewController.h"

#include "account/AccountForm.h"
#include "core/session/LoginHelper.h"
#include "account/register/RegisterProtocolViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomTimeButton.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/services/LaunchServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCheckUserPath = QStringLiteral("plugins/appapi/index.php?app=member&act=check_user");
const QString kSendCodePath = QStringLiteral("plugins/appapi/index.php?app=home&act=send_verify");
const QString kCheckCodePath = QStringLiteral("plugins/appapi/index.php?app=home&act=check_verify_code");
const QString kRegisterPath = QStringLiteral("plugins/appapi/index.php?app=member&act=register");

// check_verify_code's "type" for a registration code.
const QString kRegisterCodeType = QStringLiteral("4");
const QString kRegistered = QStringLiteral("注册成功");
constexpr int kPhoneLength = 11;
constexpr QSize kCodeButtonSize(100, 32);

// Every step in this file reads replies through these two helpers, so status and message are
// judged the same way throughout.
QString message(const NetReply& reply) { return AccountForm::replyMessage(reply); }

// Callers compare this value only with 1, so any other value, 0 included, counts as a refusal.
qint64 status(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("status")));
}

// A label that a tap toggles: the display-only tick box.
class TickBox : public QLabel {
public:
    TickBox(QWidget* parent, std::function<void()> tapped) : QLabel(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes this label the receiver of the matching release, and keeps the
    // press from reaching the screen, whose handler ends editing.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The tap counts only if the release lands inside the box, so dragging off before letting
        // go cancels it.
        if (rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

EnterRegistViewController::EnterRegistViewController(QWidget* parent) : BaseViewController(parent) {}

void EnterRegistViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("注册"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_phoneTextField = AccountForm::makeField(QStringLiteral("请输入手机号码"), this);
    m_codeTextField = AccountForm::makeField(QStringLiteral("请输入验证码"), this);
    m_setPasswordField = AccountForm::makeField(QStringLiteral("请设置登录密码"), this);
    m_setPasswordField->setEchoMode(QLineEdit::Password);
    m_refereesField = AccountForm::makeField(QStringLiteral("推荐码(选填)"), this);

    // The send-code button sits at the right end of the code row.
    auto* codeRow = new QWidget(this);
    codeRow->setStyleSheet(QStringLiteral("background: white;"));
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 10, 0);
    codeLayout->setSpacing(0);
    m_codeTextField->setParent(codeRow);
    codeLayout->addWidget(m_codeTextField, 1);
    // As wide as on the binding screen, so the countdown's text fits.
    m_timeButton = new CustomTimeButton(QRect(0, 0, kCodeButtonSize.width(), kCodeButtonSize.height()), codeRow);
    m_timeButton->setFixedSize(kCodeButtonSize);
    codeLayout->addWidget(m_timeButton);
    // CustomTimeButton wraps the real button; its inner timeButton() is what gets connected here
    // and what the focus check after sending compares against.
    connect(m_timeButton->timeButton(), &QPushButton::clicked, this, &EnterRegistViewController::getCodeBtnClicked);

    m_registButton = AccountForm::makeSubmitButton(QStringLiteral("注册"), this);
    connect(m_registButton, &QPushButton::clicked, this, &EnterRegistViewController::goToNextBtnClicked);

    // The referee of a recommendation code cannot be changed.
    if (!m_recommendCode.isEmpty()) {
        // m_recommendCode is read only here, at load; a code set afterwards does not reach the
        // field.
        m_refereesField->setText(m_recommendCode);
        m_refereesField->setEnabled(false);
    }

    // textChanged fires on programmatic changes as well as typing. Each time the number reaches 11
    // characters a send is attempted, subject to sendCode's guard.
    connect(m_phoneTextField, &QLineEdit::textChanged, this, [this] { textFieldChanged(m_phoneTextField); });
    // Return in any field ends editing; it neither moves to the next field nor submits.
    for (QLineEdit* field : {m_phoneTextField, m_codeTextField, m_setPasswordField, m_refereesField})
        connect(field, &QLineEdit::returnPressed, this, [this] { AccountForm::endEditing(this); });

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 20, 15, 0);
    buttons->addWidget(m_registButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_phoneTextField);
    layout->addWidget(codeRow);
    layout->addWidget(m_setPasswordField);
    layout->addWidget(m_refereesField);
    layout->addWidget(buildAgreementRow());
    layout->addLayout(buttons);
    layout->addStretch();
}

QWidget* EnterRegistViewController::buildAgreementRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 12, 15, 0);
    layout->setSpacing(6);

    // The tick box only shows a tick for a tap; the switch is what counts.
    // Readers and the keyboard pass it, so that it is not met as a second
    // control that says otherwise.
    m_selectBtn = new TickBox(row, [this] { selectButtonClicked(); });
    m_selectBtn->setFixedSize(16, 16);
    m_selectBtn->setAlignment(Qt::AlignCenter);
    m_selectBtn->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid lightgray;"
                                              " font-size: 12px; padding: 0; }"));
    Accessibility::foldCaption(m_selectBtn);

    auto* accept = new QLabel(QStringLiteral("我已阅读并同意"), row);
    accept->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 13px;"));

    m_protoColLable = new QPushButton(QStringLiteral("《用户注册协议》"), row);
    m_protoColLable->setAccessibleName(QStringLiteral("用户注册协议"));
    m_protoColLable->setFlat(true);
    m_protoColLable->setCursor(Qt::PointingHandCursor);
    m_protoColLable->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                                  " color: rgb(246, 65, 64); font-size: 13px; padding: 0; }"));
    connect(m_protoColLable, &QPushButton::clicked, this, &EnterRegistViewController::protocolClicked);

    m_switchBtn = new Switch(row);
    m_switchBtn->setScale(0.65);
    m_switchBtn->setOnTintColor(Brand::color());
    // The switch starts on, so a user who never touches the agreement row can still register;
    // goToNextBtnClicked reads only the switch.
    m_switchBtn->setChecked(true);
    m_switchBtn->setAccessibleName(QStringLiteral("同意用户注册协议"));

    layout->addWidget(m_selectBtn);
    layout->addWidget(accept);
    layout->addWidget(m_protoColLable);
    layout->addStretch();
    layout->addWidget(m_switchBtn);
    return row;
}

void EnterRegistViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    AccountForm::showRedTitle(this, navigationController());
}

void EnterRegistViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    AccountForm::restoreTitle(this, navigationController());
}

// --- send code ----------------------------------------------------------------

void EnterRegistViewController::textFieldChanged(QLineEdit* field)
{
    // Only the phone field triggers a send, and only at exactly 11 characters: pasting 12 or
    // deleting back to 10 sends nothing.
    if (field == m_phoneTextField && field->text().size() == kPhoneLength)
        sendCode();
}

void EnterRegistViewController::getCodeBtnClicked()
{
    sendCode();
}

void EnterRegistViewController::sendCode()
{
    // Retyping the last digit while a code is on its way or counting down
    // would send another SMS.
    if (m_sending || m_timeButton->isCounting())
        return;
    // The chain is a user check, then the code request. m_sending stays true across both requests
    // and is cleared by whichever handler ends the chain.
    checkUser();
}

void EnterRegistViewController::checkUser()
{
    // The flag is set before the request, so a second trigger while the name check is in flight is
    // refused by sendCode.
    m_sending = true;
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kCheckUserPath, QVariantMap{{QStringLiteral("user_name"), m_phoneTextField->text()}}, this,
        [this](const NetReply& reply) {
            hideLoading();
            // Only a plain yes lets the code go out: a taken number answers 0,
            // and an unknown status is no yes either.
            if (status(reply) != 1) {
                // Clearing the flag on a refusal lets the user correct the number and try again.
                m_sending = false;
                Helper::showTip(message(reply));
                return;
            }
            // The loading indicator is hidden and then shown again at once by the code request;
            // m_sending stays set in between.
            requestGetCode();
        },
        [this](const NetError&) {
            m_sending = false;
            hideLoading();
        });
}

void EnterRegistViewController::requestGetCode()
{
    // The number is read again here, at send time, so a change made during the user check is what
    // gets sent.
    const QString phone = m_phoneTextField->text();
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kSendCodePath,
        QVariantMap{{QStringLiteral("user_name"), phone}, {QStringLiteral("secret"), AccountForm::secret(phone)}},
        this,
        [this](const NetReply& reply) {
            m_sending = false;
            hideLoading();
            // On a refusal the countdown does not start, and the tip is a fixed text rather than
            // the server's message.
            if (status(reply) == 1) {
                // The countdown disables the button under the focus; the
                // code is what is typed next, so its field takes the focus
                // rather than whatever Qt would pass it to.
                const QWidget* focus = QApplication::focusWidget();
                // A null focus widget also counts as being on the button.
                const bool onButton = !focus || focus == m_timeButton->timeButton();
                // The focus is sampled before startTime, because afterwards the disabled button no
                // longer holds it to compare.
                m_timeButton->startTime();
                // When the keyboard is not in use, the focus is left wherever Qt puts it.
                if (onButton && KeyboardNavigation::keyboardInUse())
                    KeyboardNavigation::giveFocus(m_codeTextField);
                Helper::showTip(message(reply));
            } else {
                Helper::showTip(QStringLiteral("验证码获取失败"));
            }
        },
        [this](const NetError&) {
            m_sending = false;
            hideLoading();
        });
}

// --- register -----------------------------------------------------------------

void EnterRegistViewController::goToNextBtnClicked()
{
    const QString phone = m_phoneTextField->text();
    const QString code = m_codeTextField->text();
    const QString password = m_setPasswordField->text();
    // The checks stop at the first failure: number and code, then password, then the agreement
    // switch. The flag check comes after them, so a tap during a registration still shows any form
    // tip.
    if (phone.isEmpty() || code.isEmpty()) {
        Helper::showTip(QStringLiteral("手机号或验证码不能为空"));
        return;
    }
    if (password.isEmpty()) {
        Helper::showTip(QStringLiteral("密码不能为空"));
        return;
    }
    if (!m_switchBtn->isChecked()) {
        Helper::showTip(QStringLiteral("您还没有同意协议"));
        return;
    }
    if (m_registering)
        return;
    // The flag is set here and cleared by every ending of the check and register requests, so a
    // wrong code, for example, leaves the user free to try again.
    m_registering = true;
    // A registration whose answer was lost is asked for again as it was: its
    // code is spent when it was done, so it is not checked first.
    if (m_registerKey.pendingFor(registerParameters(phone, code, password, m_refereesField->text()))) {
        // pendingFor was asked with the exact map that requestRegister builds, so an unchanged
        // form resumes the pending registration; a changed field builds a new map, and its code is
        // checked first.
        requestRegister(phone, code, password, m_refereesField->text());
        return;
    }
    requestCheckCode(phone, code, password, m_refereesField->text());
}

void EnterRegistViewController::requestCheckCode(const QString& phone, const QString& code,
                                                 const QString& password, const QString& referee)
{
    // The check uses the registration code type; its answer decides whether the registration is
    // sent at all.
    const QVariantMap parameters{
        {QStringLiteral("user_name"), phone},
        {QStringLiteral("verify_code"), code},
        {QStringLiteral("type"), kRegisterCodeType},
    };
    // The reply handler copies the four strings, so the registration uses the values from the tap
    // even if the fields change meanwhile.
    NetRequest::getInstance().getJsonWithUrl(
        kCheckCodePath, parameters, this,
        [=, this](const NetReply& reply) {
            if (status(reply) != 1) {
                m_registering = false;
                Helper::showTip(AccountForm::codeCheckTip(reply, QStringLiteral("注册验证码输入错误")));
                return;
            }
            requestRegister(phone, code, password, referee);
        },
        [this](const NetError&) { m_registering = false; });
}

QVariantMap EnterRegistViewController::registerParameters(const QString& phone, const QString& code,
                                                      const QString& password, const QString& referee)
{
    // The map is built in one place, so pendingFor and keyFor see identical maps for identical
    // input; the MD5 is taken from the password as typed.
    return {
        {QStringLiteral("user_name"), phone},
        {QStringLiteral("password"), NetRequest::MD5(password)},
        {QStringLiteral("valid_code"), code},
        {QStringLiteral("isfrom"), QStringLiteral("5")},
        {QStringLiteral("share_man"), referee},
    };
}

void EnterRegistViewController::requestRegister(const QString& phone, const QString& code,
                                                const QString& password, const QString& referee)
{
    const QVariantMap parameters = registerParameters(phone, code, password, referee);
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kRegisterPath, parameters, m_registerKey.keyFor(parameters), this,
        [=, this](const NetReply& reply) {
            // The key is settled on every reply and error, before the result is judged.
            m_registerKey.settle();
            hideLoading();
            m_registering = false;
            Helper::showTip(message(reply));
            // The server's word for done is this text, whatever the status.
            if (message(reply) != kRegistered)
                return;
            UsageStatistics::event(QStringLiteral("registerEvent"), phone);
            // The login receives the plain password; registerParameters hashes its own copy for
            // the registration.
            login(phone, password);
        },
        [this](const NetError&) {
            m_registerKey.settle();
            hideLoading();
            m_registering = false;
        },
        [this] {
            hideLoading();
            m_registering = false;
        });
}

// m_isGoToPay chooses the tag passed with the login, pay or login, and later decides where
// loginSucceeded goes.
void EnterRegistViewController::login(const QString& phone, const QString& password)
{
    // A refused login shows its "msg" and the screen stays; the account
    // exists, so the user can log in from the login screen.
    LoginHelper::loginWithUserName(
        phone, password, this, [this] { loginSucceeded(); },
        [this] {
            if (NavigationController* nav = navigationController())
                nav->popToRootViewController(true);
        },
        m_isGoToPay ? QStringLiteral("pay") : QStringLiteral("login"));
}

void EnterRegistViewController::loginSucceeded()
{
    NavigationController* nav = navigationController();
    // If another screen has been pushed, or this one has left, while the login ran, nothing
    // navigates.
    if (!nav || nav->topViewController() != this)
        return;
    if (m_isGoToPay) {
        // A registration made on the way to payment opens the bill entry with m_orderInfo instead
        // of returning to the root, and RefreshInfo is not posted.
        AccountForm::showBillEntry(nav, m_orderInfo);
        return;
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
    nav->popToRootViewController(true);
}

// --- the rest -----------------------------------------------------------------

void EnterRegistViewController::selectButtonClicked()
{
    // This state only drives the display; registration never reads m_selectButtonStatus.
    m_selectButtonStatus = !m_selectButtonStatus;
    if (m_selectButtonStatus) {
        m_selectBtn->setText(QStringLiteral("√"));
        // The red colour is set together with the tick; unticking only empties the text, so the
        // style stays red with nothing to show.
        m_selectBtn->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid lightgray;"
                                                  " font-size: 12px; padding: 0; color: rgb(246, 65, 64); }"));
    } else {
        m_selectBtn->setText(QString());
    }
}

void EnterRegistViewController::protocolClicked()
{
    // Each tap pushes a new protocol screen.
    navigationController()->pushViewController(new RegisterProtocolViewController, true);
}

void EnterRegistViewController::mousePressEvent(QMouseEvent* event)
{
    // Any press on the page ends editing; the tick box accepts its own press, so taps on it do not
    // get here.
    AccountForm::endEditing(this);
    BaseViewController::mousePressEvent(event);
}
