/*
 * Binds a mobile number or an e-mail address, chosen by the edit type set before the view loads.
 * checkedNumber validates the typed value both before a code is requested and before binding.
 * send_verify mails or texts the code and starts the button's countdown; bind_mobile_email binds
 * using the typed code. On success the bound value is posted as changePhoneNumber or
 * changeEmailNumber, which the profile editor observes, and the screen pops.
 */
#include "personal/profile/EditPhoneNumViewController.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomTimeButton.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/helpers/CheckHelper.h"
#include "core/helpers/DesHelper.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kSendVerifyPath = QStringLiteral("plugins/appapi/index.php?app=home&act=send_verify");
const QString kBindPath = QStringLiteral("plugins/appapi/index.php?app=home&act=bind_mobile_email");
constexpr int kRowHeight = 44;
constexpr int kCodeButtonWidth = 100;
constexpr int kCodeButtonHeight = 32;

// Both inputs use this borderless white field, fixed at the row height.
QLineEdit* makeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFixedHeight(kRowHeight);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; font-size: 15px; }"));
    return field;
}

// Builds a white row with the label on the left, the field stretching to fill the space, and an
// optional widget at the right end.
QWidget* makeRow(QWidget* parent, QWidget* label, QWidget* field, QWidget* trailing = nullptr)
{
    auto* row = new QWidget(parent);
    row->setAutoFillBackground(true);
    row->setFixedHeight(kRowHeight);
    QPalette pal = row->palette();
    pal.setColor(QPalette::Window, Qt::white);
    row->setPalette(pal);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->setSpacing(10);
    layout->addWidget(label);
    layout->addWidget(field, 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

} // namespace

EditPhoneNumViewController::EditPhoneNumViewController(QWidget* parent) : BaseViewController(parent) {}

void EditPhoneNumViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // isTelephone depends on the edit type, which must be set before the view loads, as
    // pushBinding does before the push.
    setTitle(isTelephone() ? QStringLiteral("完善手机") : QStringLiteral("完善邮箱"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_itemLabel = makeLabel(this, 15, QColor(51, 51, 51));
    m_itemLabel->setText(isTelephone() ? QStringLiteral("手机号") : QStringLiteral("邮箱号"));
    m_itemLabel->setFixedWidth(60);
    m_numTextField = makeField(this);
    m_numTextField->setPlaceholderText(isTelephone() ? QStringLiteral("请输入手机号") : QStringLiteral("请输入邮箱号"));
    // Screen readers name the input by its label's text.
    m_numTextField->setAccessibleName(m_itemLabel->text());
    auto* codeLabel = makeLabel(this, 15, QColor(51, 51, 51));
    codeLabel->setText(QStringLiteral("验证码"));
    codeLabel->setFixedWidth(60);
    m_verifyCodeTextField = makeField(this);
    m_verifyCodeTextField->setPlaceholderText(QStringLiteral("请输入验证码"));
    m_verifyCodeTextField->setAccessibleName(QStringLiteral("验证码"));
    m_verifyCodeButton = new CustomTimeButton(QRect(0, 0, kCodeButtonWidth, kCodeButtonHeight), this);
    m_verifyCodeButton->setFixedSize(kCodeButtonWidth, kCodeButtonHeight);
    m_verifyCodeButton->timeButton()->setCornerRadius(2);

    m_submitButton = new CustomButton(0, 0, 0, kRowHeight, Brand::color(), Qt::white, 17, QStringLiteral("提交"),
                                      QPixmap(), this);
    m_submitButton->setFixedHeight(kRowHeight);
    m_submitButton->setCornerRadius(5);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(makeRow(this, m_itemLabel, m_numTextField));
    layout->addWidget(makeRow(this, codeLabel, m_verifyCodeTextField, m_verifyCodeButton));
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_submitButton);
    layout->addLayout(buttons);
    layout->addStretch();

    // Input hints only suggest a keyboard layout; the actual validation happens in checkedNumber.
    if (isTelephone())
        m_numTextField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else
        m_numTextField->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_verifyCodeTextField->setInputMethodHints(Qt::ImhDigitsOnly);
    // Return in either field only drops the focus; it never sends anything.
    for (QLineEdit* field : {m_numTextField, m_verifyCodeTextField})
        connect(field, &QLineEdit::returnPressed, this, &EditPhoneNumViewController::textFiledReturnEditing);
    connect(m_verifyCodeButton->timeButton(), &QPushButton::clicked, this,
            &EditPhoneNumViewController::verifyCodeButtonClicked);
    connect(m_submitButton, &QPushButton::clicked, this, &EditPhoneNumViewController::submitButtonCliked);
}

// Returns the trimmed value, or an empty string after showing a tip. Callers treat empty as
// refused, so they need no tip of their own.
QString EditPhoneNumViewController::checkedNumber() const
{
    const QString number = m_numTextField->text().trimmed();
    if (isTelephone() && !CheckHelper::checkTelNumber(number)) {
        Helper::showTip(QStringLiteral("请输入正确的手机号"));
        return {};
    }
    if (!isTelephone() && !CheckHelper::checkEmail(number)) {
        Helper::showTip(QStringLiteral("请输入正确的邮箱号"));
        return {};
    }
    return number;
}

void EditPhoneNumViewController::verifyCodeButtonClicked()
{
    // Drops the focus before checking, so the field's text is final.
    textFiledReturnEditing();
    // Codes go only to a number or address of the right form, and at most
    // once in each countdown.
    if (m_verifyCodeButton->isCounting())
        return;
    const QString number = checkedNumber();
    if (number.isEmpty())
        return;
    requestSendVerify(number);
}

void EditPhoneNumViewController::requestSendVerify(const QString& number)
{
    // secret is the number encrypted with the stored DES key. If encryption fails, an empty secret
    // is sent.
    const QVariantMap parameters{
        {QStringLiteral("user_name"), number},
        {QStringLiteral("secret"), DesHelper::encryptUseDES(number, AppSettings::value(AppSettings::DesKey))
                                       .value_or(QString())},
        {QStringLiteral("type"), QStringLiteral("3")},
        {QStringLiteral("mis_user_id"), UserEntityPart::getInstance().getUserId()},
    };
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kSendVerifyPath, parameters, this,
        [this](const NetReply& reply) {
            hideLoading();
            Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            // The countdown disables the button under the focus; the code
            // is what is typed next, so its field takes the focus.
            const QWidget* focus = QApplication::focusWidget();
            // The focus counts as on the button when nothing has focus or the button itself does.
            // It is read before startTime disables the button.
            const bool onButton = !focus || focus == m_verifyCodeButton->timeButton();
            m_verifyCodeButton->startTime();
            // The focus moves only for keyboard users; a pointer user's focus is left alone.
            if (onButton && KeyboardNavigation::keyboardInUse())
                KeyboardNavigation::giveFocus(m_verifyCodeTextField);
        },
        [this](const NetError&) { hideLoading(); });
}

void EditPhoneNumViewController::submitButtonCliked()
{
    textFiledReturnEditing();
    const QString code = m_verifyCodeTextField->text().trimmed();
    // The code is checked first, so an empty code shows its tip before the number is validated.
    if (code.isEmpty()) {
        Helper::showTip(QStringLiteral("验证码不能为空"));
        return;
    }
    const QString number = checkedNumber();
    if (number.isEmpty())
        return;
    requestBind(number, code);
}

void EditPhoneNumViewController::requestBind(const QString& number, const QString& code)
{
    const QVariantMap parameters{
        {QStringLiteral("token"), UserEntityPart::getInstance().getUserIdentity()},
        {QStringLiteral("user_name"), number},
        {QStringLiteral("verify_code"), code},
        {QStringLiteral("mis_user_id"), UserEntityPart::getInstance().getUserId()},
        {QStringLiteral("type"), QStringLiteral("2")},
        {QStringLiteral("isform"), QStringLiteral("3")},
    };
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kBindPath, parameters, m_bindKey.keyFor(parameters), this,
        [this, number](const NetReply& reply) {
            m_bindKey.settle();
            hideLoading();
            Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            // The value the server bound, whatever the field holds by now.
            NotificationCenter::defaultCenter().postNotification(
                isTelephone() ? QStringLiteral("changePhoneNumber") : QStringLiteral("changeEmailNumber"), number);
            if (NavigationController* navigation = navigationController())
                navigation->popViewController(true);
        },
        [this](const NetError&) {
            m_bindKey.settle();
            hideLoading();
        },
        // The next 提交 of this number and code asks for this binding again.
        [this] { hideLoading(); });
}

// Clearing both fields covers whichever one held the focus.
void EditPhoneNumViewController::textFiledReturnEditing()
{
    m_numTextField->clearFocus();
    m_verifyCodeTextField->clearFocus();
}

void EditPhoneNumViewController::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere on the background ends typing before the base class handles the press.
    textFiledReturnEditing();
    BaseViewController::mousePressEvent(event);
}
