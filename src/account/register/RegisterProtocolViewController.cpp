/*
 * Builds a full-size ServerHtmlView and asks the server for the agreement as soon as the view
 * loads. A reply whose "status" is 1 has its "data" text unescaped, kept in m_content and
 * rendered. While the screen is visible the title bar is shown red, and it is restored on leaving.
 */
#include "account/register/RegisterProtocolViewController.h"

#include "account/AccountForm.h"
#include "common/ServerHtml.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"

#include <QVBoxLayout>

namespace {

// A relative path; the code=eula argument chooses which agreement text comes back.
const QString kAgreementPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_agreement&code=eula");

} // namespace

RegisterProtocolViewController::RegisterProtocolViewController(QWidget* parent) : BaseViewController(parent) {}

void RegisterProtocolViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("用户注册协议"));
    m_protocolView = new ServerHtmlView(this);
    m_protocolView->setAccessibleName(QStringLiteral("用户注册协议"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_protocolView);
    requestAgreement();
}

void RegisterProtocolViewController::requestAgreement()
{
    // Both callbacks hide the loading indicator. A status other than 1, or an error, leaves the
    // view empty and m_content as it was.
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kAgreementPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            // The text is stored before it is rendered, so content() always matches what the view
            // was last given.
            m_content = ServerHtml::unescape(Json::text(Json::at(reply, QStringLiteral("data"))));
            m_protocolView->loadHTMLString(m_content);
        },
        [this](const NetError&) { hideLoading(); });
}

void RegisterProtocolViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    AccountForm::showRedTitle(this, navigationController());
}

void RegisterProtocolViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    AccountForm::restoreTitle(this, navigationController());
}
