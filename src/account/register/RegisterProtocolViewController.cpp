#include "account/register/RegisterProtocolViewController.h"

#include "account/AccountForm.h"

#include "core/network/Json.h"
#include "core/network/NetRequest.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kAgreementPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_agreement&code=eula");

// Text from the server, shown as it is: links and pictures it names are
// neither followed nor fetched, local files included.
class AgreementView : public QTextBrowser {
public:
    explicit AgreementView(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        setAccessibleName(QStringLiteral("用户注册协议"));
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

RegisterProtocolViewController::RegisterProtocolViewController(QWidget* parent) : BaseViewController(parent) {}

QString RegisterProtocolViewController::unescape(const QString& data)
{
    return QUrl::fromPercentEncoding(data.toUtf8());
}

void RegisterProtocolViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("用户注册协议"));
    m_protocolView = new AgreementView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_protocolView);
    requestAgreement();
}

void RegisterProtocolViewController::requestAgreement()
{
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kAgreementPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            m_content = unescape(Json::text(Json::at(reply, QStringLiteral("data"))));
            m_protocolView->setHtml(m_content);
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
