/*
 * Second step of password recovery. Once the view loads, the submit button of the embedded
 * ForgetPswView runs referButtonClicked. That method checks both entries locally, then posts the
 * MD5 of the new password with the number and code that step 1 set. The post carries a key from
 * m_resetKey, which is settled when a reply or an error comes back. Only a status of 1 returns to
 * the nearest login screen, handing it the number. Appearing and disappearing swap the red
 * navigation title in and back out.
 */
#include "account/password/FindPswViewController.h"

#include "account/AccountForm.h"
#include "account/password/ForgetPswView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/ui/NavigationController.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kNewPasswordPath = QStringLiteral("plugins/appapi/index.php?app=member&act=update_password&isfrom=5");
constexpr int kShortestPassword = 6;

} // namespace

FindPswViewController::FindPswViewController(QWidget* parent) : BaseViewController(parent) {}

void FindPswViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setTitle(m_titleStr);
    m_forgetView = new ForgetPswView(QVariant(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_forgetView);
    connect(m_forgetView->referButton(), &QPushButton::clicked, this, &FindPswViewController::referButtonClicked);
}

void FindPswViewController::referButtonClicked()
{
    const QString password = m_forgetView->pswTextfield()->text();
    const QString repeat = m_forgetView->repeatPswTextfield()->text();
    // The checks run in order and stop at the first failure, so only one tip shows; for example
    // "abc" typed twice passes the first two and fails only on length.
    if (password.isEmpty() || repeat.isEmpty()) {
        Helper::showTip(QStringLiteral("密码不能为空"));
        return;
    }
    if (password != repeat) {
        Helper::showTip(QStringLiteral("密码两次输入不一致"));
        return;
    }
    if (password.size() < kShortestPassword) {
        Helper::showTip(QStringLiteral("密码长度不能小于6位"));
        return;
    }
    // The password leaves as its MD5 digest; tel and verify are whatever step 1 set before the
    // push, unchanged here.
    const QVariantMap parameters{
        {QStringLiteral("tel"), m_phoneNumber},
        {QStringLiteral("verify"), m_codeNumber},
        {QStringLiteral("new_password"), NetRequest::MD5(password)},
    };
    showLoading();
    NetRequest::getInstance().postJsonWithUrl(
        kNewPasswordPath, parameters, m_resetKey.keyFor(parameters), this,
        [this](const NetReply& reply) {
            m_resetKey.settle();
            hideLoading();
            // The server's msg is shown for success and refusal alike; only the status decides
            // whether the screen moves on.
            Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            // Back once, to the login screen that started the road.
            AccountForm::popToNearestLogin(navigationController(), m_phoneNumber);
        },
        [this](const NetError&) {
            m_resetKey.settle();
            hideLoading();
        },
        [this] { hideLoading(); });
}

void FindPswViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    AccountForm::showRedTitle(this, navigationController());
}

void FindPswViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    AccountForm::restoreTitle(this, navigationController());
}
