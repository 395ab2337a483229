/*
 * Shows the about-us page: a full-size HTML view filled from one server request. A reply with
 * status 1 has its "data" text unescaped into markup and loaded; a refused reply or a network
 * error only hides the loading indicator.
 */
#include "personal/help/AboutMeViewController.h"

#include "common/ServerHtml.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"

#include <QVBoxLayout>

namespace {
const QString kAboutPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_agreement&code=about_us");
} // namespace

AboutMeViewController::AboutMeViewController(QWidget* parent) : BaseViewController(parent) {}

void AboutMeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("关于禾悦坊"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new ServerHtmlView(this);
    m_webView->setAccessibleName(QStringLiteral("关于禾悦坊"));
    layout->addWidget(m_webView);
    requestAbout();
}

void AboutMeViewController::requestAbout()
{
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kAboutPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            // A refused reply leaves the page empty.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
                return;
            // The reply's text passes through ServerHtml::unescape before it is loaded as HTML.
            m_webView->loadHTMLString(ServerHtml::unescape(Json::text(Json::at(reply, QStringLiteral("data")))));
        },
        [this](const NetError&) { hideLoading(); });
}
