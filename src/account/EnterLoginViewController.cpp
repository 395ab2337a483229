/*
 * The login screen: viewDidLoad builds the two fields and three buttons, and each field's text is
 * mirrored into m_userNameText or m_pswText after every change, so the colour checks judge the
 * texts as they stood before an edit or clear. The login button sends both texts through
 * LoginHelper, and on success the screen either pops itself or pushes the bill entry, chosen by
 * m_isGoToPay. The register button passes the recommend code and the pay state on to the
 * registration screen.
 */
#include "account/EnterLoginViewController.h"

#include "account/AccountForm.h"
#include "core/session/LoginHelper.h"
#include "account/password/ForgettViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/entity/UserEntityPart.h"
#include "core/shell/Brand.h"
#include "platform/ui/NavigationController.h"
#include "core/shell/Screens.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Login button colour until both fields have held text.
const QColor kIdleButtonColor(239, 239, 239);

} // namespace

EnterLoginViewController::EnterLoginViewController(QWidget* parent) : BaseViewController(parent) {}

void EnterLoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("登录"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_userNameField = AccountForm::makeField(QStringLiteral("请输入手机号码"), this);
    m_pswField = AccountForm::makeField(QStringLiteral("请输入登录密码"), this);
    m_pswField->setEchoMode(QLineEdit::Password);

    // The button starts grey rather than in the brand colour; shouldChangeCharacters and
    // textFieldShouldClear recolour it later.
    m_loginButton = new CustomButton(0, 0, 0, 44, kIdleButtonColor, Qt::white, 17, QStringLiteral("登录"),
                                     QPixmap(), this);
    m_loginButton->setFixedHeight(44);
    m_loginButton->setCornerRadius(5);
    m_registButton = AccountForm::makeTextButton(QStringLiteral("注册"), this);
    m_forgetButton = AccountForm::makeTextButton(QStringLiteral("忘记密码"), this);

    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->addWidget(m_registButton);
    links->addStretch();
    links->addWidget(m_forgetButton);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->setSpacing(12);
    buttons->addWidget(m_loginButton);
    buttons->addLayout(links);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_userNameField);
    layout->addWidget(m_pswField);
    layout->addLayout(buttons);
    layout->addStretch();

    // Only a remembered account of an older install fills the fields.
    const QVariantMap remembered = UserEntityPart::getInstance().getUserAccountPassword().value_or(QVariantMap());
    // Runs once per field: "phone" fills the user name and "password" the password, and a missing
    // entry leaves the field empty. The stored text is seeded here by hand because the textChanged
    // hook below is not connected yet.
    for (QLineEdit* field : {m_userNameField, m_pswField}) {
        const QString key = field == m_userNameField ? QStringLiteral("phone") : QStringLiteral("password");
        field->setText(remembered.value(key).toString());
        textBefore(field) = field->text();

        // The clear action belongs to its field and is visible only while the field holds text.
        auto* clear = new QAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QStringLiteral("清除"),
                                  field);
        clear->setVisible(!field->text().isEmpty());
        field->addAction(clear, QLineEdit::TrailingPosition);
        connect(clear, &QAction::triggered, this, [this, field] { clearField(field); });

        // textEdited comes before textChanged: the check still sees the
        // texts as they were before the edit.
        connect(field, &QLineEdit::textEdited, this, [this, field] { shouldChangeCharacters(field); });
        // Runs after the textEdited check, and also on changes made in code such as clear(), so
        // the stored text always follows the field.
        connect(field, &QLineEdit::textChanged, this, [this, field, clear](const QString& text) {
            textBefore(field) = text;
            clear->setVisible(!text.isEmpty());
        });
        connect(field, &QLineEdit::returnPressed, this, &EnterLoginViewController::textFiledReturnEditing);
    }

    connect(m_loginButton, &QPushButton::clicked, this, &EnterLoginViewController::loginButtonClicked);
    connect(m_registButton, &QPushButton::clicked, this, &EnterLoginViewController::registButtonClicked);
    connect(m_forgetButton, &QPushButton::clicked, this, &EnterLoginViewController::forgetButtonClicked);
}

// Any field other than the user-name field maps to the stored password text.
QString& EnterLoginViewController::textBefore(QLineEdit* field)
{
    return field == m_userNameField ? m_userNameText : m_pswText;
}

// Example: user name "138" with an empty password; the first typed password character still sees
// an empty m_pswText and the button stays grey, and only the second one turns it brand-coloured.
bool EnterLoginViewController::shouldChangeCharacters(QLineEdit* field)
{
    Q_UNUSED(field);
    if (!m_userNameText.isEmpty() && !m_pswText.isEmpty())
        m_loginButton->setBackgroundColor(Brand::color());
    return true;
}

// Runs before the clear: with user name "138" and an empty password, clearing the user name still
// sees "138" and sets the brand colour.
bool EnterLoginViewController::textFieldShouldClear(QLineEdit* field)
{
    Q_UNUSED(field);
    const bool anyText = !m_userNameText.isEmpty() || !m_pswText.isEmpty();
    m_loginButton->setBackgroundColor(anyText ? Brand::color() : kIdleButtonColor);
    return true;
}

void EnterLoginViewController::clearField(QLineEdit* field)
{
    if (textFieldShouldClear(field))
        field->clear();
}

void EnterLoginViewController::loginButtonClicked()
{
    // Only the password is checked here; the user name goes to LoginHelper as typed.
    if (m_pswField->text().isEmpty()) {
        Helper::showTip(QStringLiteral("请输入您的登录密码"));
        return;
    }
    requestLogin();
}

void EnterLoginViewController::requestLogin()
{
    // A transport failure has already been tipped by the gateway; the
    // screen stays as it is.
    LoginHelper::loginWithUserName(m_userNameField->text(), m_pswField->text(), this, [this] { loginSucceeded(); },
                                   {}, m_isGoToPay ? QStringLiteral("pay") : QStringLiteral("login"));
}

void EnterLoginViewController::loginSucceeded()
{
    // Two taps send two logins; only the first answer moves on: the second
    // must not push a second bill over the first.
    NavigationController* nav = navigationController();
    if (!nav || nav->topViewController() != this)
        return;
    if (m_isGoToPay)
        pushBillEntry();
    else
        nav->popViewController(true);
}

void EnterLoginViewController::pushBillEntry()
{
    // Nothing is pushed when Screens::billEntry gives no screen; otherwise this screen stays
    // beneath the bill.
    if (ViewController* bill = Screens::billEntry(m_orderInfo))
        navigationController()->pushViewController(bill, true);
}

void EnterLoginViewController::registButtonClicked()
{
    auto* regist = new EnterRegistViewController;
    // The recommend code is passed on only when non-empty, and the pay state and store record only
    // on the way to paying.
    if (!m_recommendCode.isEmpty())
        regist->setRecommendCode(m_recommendCode);
    if (m_isGoToPay) {
        regist->setIsGoToPay(true);
        regist->setOrderInfo(m_orderInfo);
    }
    navigationController()->pushViewController(regist, true);
}

void EnterLoginViewController::forgetButtonClicked()
{
    navigationController()->pushViewController(new ForgettViewController, true);
}

void EnterLoginViewController::textFiledReturnEditing()
{
    endEditing();
}

void EnterLoginViewController::endEditing()
{
    AccountForm::endEditing(this);
}

void EnterLoginViewController::mousePressEvent(QMouseEvent* event)
{
    // A press on the background ends editing before the base class sees it.
    endEditing();
    BaseViewController::mousePressEvent(event);
}
