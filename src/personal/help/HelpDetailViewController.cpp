/*
 * Shows one help article in a ServerHtmlView filling the screen. The content must be set with
 * setContent before viewDidLoad runs, since it is unescaped and loaded only there.
 */
#include "personal/help/HelpDetailViewController.h"

#include "common/ServerHtml.h"

#include <QVBoxLayout>

HelpDetailViewController::HelpDetailViewController(QWidget* parent) : BaseViewController(parent) {}

void HelpDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("帮助中心"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new ServerHtmlView(this);
    m_webView->setAccessibleName(QStringLiteral("帮助内容"));
    layout->addWidget(m_webView);
    m_webView->loadHTMLString(ServerHtml::unescape(m_content));
}
