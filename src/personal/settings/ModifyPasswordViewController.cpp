/*
 * Lets a logged-in user change the password through three masked fields and a submit button laid
 * out top to bottom. Submitting first drops focus, then checks that the two new entries match and
 * are not empty, then posts both passwords as MD5 digests under a WriteKey. The reply's "msg" is
 * always tipped, and status 1 logs the user out locally and returns to the root screen.
 */
#include "personal/settings/ModifyPasswordViewController.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString kEditPasswordPath = QStringLiteral("plugins/appapi/index.php?app=member&act=edit_password");
const QString kDifferent = QStringLiteral("新密码两次输入不一样");
const QString kEmptyNew = QStringLiteral("新密码不能为空");

// Each field masks its input, uses its placeholder as its accessible name and draws only a bottom
// rule, so the three stack as one grouped form.
QLineEdit* makePasswordField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setEchoMode(QLineEdit::Password);
    field->setFixedHeight(44);
    field->setTextMargins(10, 0, 10, 0);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none;"
                                        " border-bottom: 1px solid rgb(229, 229, 229); font-size: 15px; }"));
    return field;
}

} // namespace

ModifyPasswordViewController::ModifyPasswordViewController(QWidget* parent) : BaseViewController(parent) {}

void ModifyPasswordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initialize();
}

void ModifyPasswordViewController::initialize()
{
    setTitle(QStringLiteral("修改密码"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_oldPasswordTextField = makePasswordField(QStringLiteral("请输入原密码"), this);
    m_nowPasswordTextField = makePasswordField(QStringLiteral("请输入新密码"), this);
    m_reNewPasswordTextField = makePasswordField(QStringLiteral("请再次输入新密码"), this);
    m_submitButton = new CustomButton(0, 0, 0, 44, Brand::color(), Qt::white, 17, QStringLiteral("提交"), QPixmap(),
                                      this);
    m_submitButton->setFixedHeight(44);
    m_submitButton->setCornerRadius(5);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    // All three fields share one return handler that only drops focus; Return never submits.
    for (QLineEdit* field : {m_oldPasswordTextField, m_nowPasswordTextField, m_reNewPasswordTextField}) {
        layout->addWidget(field);
        connect(field, &QLineEdit::returnPressed, this, &ModifyPasswordViewController::textFiledReturnEditing);
    }
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_submitButton);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_submitButton, &QPushButton::clicked, this, &ModifyPasswordViewController::submitButtonClicked);
}

void ModifyPasswordViewController::submitButtonClicked()
{
    textFiledReturnEditing();
    // Matching is checked first: "abc" against "abd" tips kDifferent, while two empty entries pass
    // this check and are stopped by the next one.
    if (m_nowPasswordTextField->text() != m_reNewPasswordTextField->text()) {
        Helper::showTip(kDifferent);
        return;
    }
    // An empty new password would lock the account behind the digest of
    // nothing; it is refused here before anything is sent.
    if (m_nowPasswordTextField->text().isEmpty()) {
        Helper::showTip(kEmptyNew);
        return;
    }
    requestEditPassword();
}

void ModifyPasswordViewController::requestEditPassword()
{
    // The token travels in the path as well as in the gateway's parameters,
    // as the server expects it.
    const QString path = QStringLiteral("%1&token=%2")
                             .arg(kEditPasswordPath, UserEntityPart::getInstance().getUserIdentity());
    // The old and new passwords leave only as MD5 digests of the field text.
    const QVariantMap parameters{
        {QStringLiteral("orig_password"), NetRequest::MD5(m_oldPasswordTextField->text())},
        {QStringLiteral("new_password"), NetRequest::MD5(m_nowPasswordTextField->text())},
    };
    // The success and error callbacks both settle m_changeKey; the last, empty callback does
    // nothing.
    NetRequest::getInstance().postJsonWithUrl(
        path, parameters, m_changeKey.keyFor(parameters), this,
        [this](const NetReply& reply) {
            m_changeKey.settle();
            // The server's message is shown whatever the status, so a refusal is reported in the
            // server's own words.
            Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) == 1)
                passwordChanged();
        },
        [this](const NetError&) { m_changeKey.settle(); },
        // The key stays: the next submit asks for this change again.
        [] {});
}

void ModifyPasswordViewController::passwordChanged()
{
    // The server has ended the session with the change; here it ends too.
    UserEntityPart::getInstance().setUserLoginStatus(false);
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->setIsLogin(false);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("Logout"));
    if (NavigationController* navigation = navigationController())
        navigation->popToRootViewController(true);
}

void ModifyPasswordViewController::textFiledReturnEditing()
{
    for (QLineEdit* field : {m_oldPasswordTextField, m_nowPasswordTextField, m_reNewPasswordTextField})
        field->clearFocus();
}

void ModifyPasswordViewController::mousePressEvent(QMouseEvent* event)
{
    // Focus leaves the fields before the press goes on to the base class.
    textFiledReturnEditing();
    BaseViewController::mousePressEvent(event);
}
