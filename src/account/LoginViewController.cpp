/*
 * A bare login screen holding a user-name field and a password field in a column, with nothing
 * that sends them.
 */
#include "account/LoginViewController.h"

#include "account/AccountForm.h"
#include "platform/ui/NavigationController.h"

#include <QLineEdit>
#include <QVBoxLayout>

LoginViewController::LoginViewController(QWidget* parent) : BaseViewController(parent) {}

void LoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("登录"));
    m_userTextField = AccountForm::makeField(QStringLiteral("请输入用户名"), this);
    m_pswTextField = AccountForm::makeField(QStringLiteral("请输入密码"), this);
    m_pswTextField->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_userTextField);
    layout->addWidget(m_pswTextField);
    layout->addStretch();
}

void LoginViewController::viewWillDisappear(bool)
{
    // The bar is hidden on every exit from this screen, and nothing here shows it again.
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}
