/*
 * First step of the older recovery flow: a telephone field, plus a code row whose send button is
 * driven by a VerifyCodeCountdown. The send button asks AccountForm::requestPhoneCode for a code
 * and starts the countdown only through the callback it passes. The next button checks the
 * number's format and the code's length, then goes no further. Every edit of either field passes
 * through textFieldChanged, which drops the focus once the field is full.
 */
#include "account/password/ForgetViewController.h"

#include "account/AccountForm.h"
#include "account/VerifyCodeCountdown.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/helpers/CheckHelper.h"
#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCodePath = QStringLiteral("index.php/Api/users/getPwdPhoneVerifyCode");
constexpr int kPhoneLength = 11;
constexpr int kCodeLength = 6;

} // namespace

ForgetViewController::ForgetViewController(QWidget* parent) : BaseViewController(parent) {}

void ForgetViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("找回密码"));

    m_phoneNumTextField = AccountForm::makeField(QStringLiteral("请输入手机号码"), this);
    m_phoneNumTextField->setMaxLength(kPhoneLength);
    m_verifyTextField = AccountForm::makeField(QStringLiteral("请输入验证码"), this);
    m_verifyTextField->setMaxLength(kCodeLength);
    // The lambda captures the field, so one handler serves both fields and can tell which one was
    // edited.
    for (QLineEdit* field : {m_phoneNumTextField, m_verifyTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { textFieldChanged(field); });

    auto* codeRow = new QWidget(this);
    codeRow->setStyleSheet(QStringLiteral("background: white;"));
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 10, 0);
    // Re-parenting moves the code field into the row, so the row's layout, not the page's, places
    // it beside the send button.
    m_verifyTextField->setParent(codeRow);
    codeLayout->addWidget(m_verifyTextField, 1);
    m_verifyButton = makeVerifyButton(codeRow, &m_verifyButtonTitleLabel);
    codeLayout->addWidget(m_verifyButton);
    // The countdown is parented to the screen and drives both the button and the title label that
    // makeVerifyButton has just filled in.
    m_countdown = new VerifyCodeCountdown(m_verifyButton, m_verifyButtonTitleLabel, this);
    connect(m_verifyButton, &QPushButton::clicked, this, &ForgetViewController::verifyButtonClicked);

    m_nextButton = AccountForm::makeSubmitButton(QStringLiteral("下一步"), this);
    connect(m_nextButton, &QPushButton::clicked, this, &ForgetViewController::nextButtonClicked);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_nextButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_phoneNumTextField);
    layout->addWidget(codeRow);
    layout->addLayout(buttons);
    layout->addStretch();
}

void ForgetViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void ForgetViewController::textFieldChanged(QLineEdit* field)
{
    // Full means 11 characters for the number and 6 for the code. The max lengths stop typing
    // there, so equality means the cap was reached; for example, typing the 11th digit drops the
    // focus.
    const int full = field == m_phoneNumTextField ? kPhoneLength : kCodeLength;
    if (field->text().size() == full)
        field->clearFocus();
}

void ForgetViewController::verifyButtonClicked()
{
    // The countdown starts only when the callback runs, not on the tap itself.
    AccountForm::requestPhoneCode(this, kCodePath, m_phoneNumTextField->text(), [this] { m_countdown->start(); });
}

void ForgetViewController::nextButtonClicked()
{
    if (!CheckHelper::checkTelNumber(m_phoneNumTextField->text())) {
        Helper::showTip(QStringLiteral("请输入正确的手机号码"));
        return;
    }
    if (m_verifyTextField->text().size() < kCodeLength) {
        Helper::showTip(QStringLiteral("请输入正确的验证码"));
        return;
    }
    // A well-formed code ends here: this road goes no further.
}

void ForgetViewController::mousePressEvent(QMouseEvent* event)
{
    m_verifyTextField->clearFocus();
    BaseViewController::mousePressEvent(event);
}
