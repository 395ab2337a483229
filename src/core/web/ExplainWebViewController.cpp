/*
 * Shows one server web page in a WebView that fills the screen, and drives the loading overlay
 * from the view's start, finish, fail and stop signals. viewDidLoad() sets the title from
 * m_webTitle and then builds and loads the view, so setWebTitle() and setUrlString() must be
 * called before the view loads. Pages from the API base may call the bridge function. Each call
 * queues a push of the store named by its last argument.
 */
#include "core/web/ExplainWebViewController.h"

#include "common/Helper.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/Screens.h"
#include "platform/Config.h"
#include "platform/Trace.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"

#include <QVBoxLayout>

namespace {

const QString kLoadFailed = QStringLiteral("网页加载失败,请检查您的网络");

// Only web addresses: a server text must not open local files here.
bool isWebAddress(const QUrl& url)
{
    // Lowering the scheme lets "HTTP" or "Https" match as well. An address with no host, such as a
    // file or mailto address, fails whatever its scheme.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

const QString ExplainWebViewController::kBridgeFunction = QStringLiteral("goToApp");

ExplainWebViewController::ExplainWebViewController(QWidget* parent) : BaseViewController(parent) {}

void ExplainWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // A setWebTitle() after this point changes neither the title nor the web view's accessible
    // name.
    setTitle(m_webTitle);
    setupWebView();
}

void ExplainWebViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void ExplainWebViewController::setupWebView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* webView = new WebView(this);
    webView->setAccessibleName(m_webTitle);
    webView->setAutoFillBackground(true);
    webView->setPalette(QPalette(Qt::white));
    layout->addWidget(webView);
    m_webView = webView;

    connect(webView, &WebView::loadStarted, this, &ExplainWebViewController::webViewDidStartLoad);
    connect(webView, &WebView::loadFinished, this, &ExplainWebViewController::webViewDidFinishLoad);
    connect(webView, &WebView::loadFailed, this, &ExplainWebViewController::didFailLoadWithError);
    // The overlay shown on loadStarted also comes down when a load is stopped, not only when it
    // finishes or fails.
    connect(webView, &WebView::loadStopped, this, [this] { hideLoading(); });
    // Only pages of our own server may open screens.
    webView->setScriptFunction(kBridgeFunction, QUrl(Config::instance().apiBase()),
                               [this](const QStringList& arguments) { goToApp(arguments); });

    // The server's text goes through net::escapeUrlText and is parsed as encoded UTF-8. Only this
    // parsed URL, not m_urlString, is checked and loaded.
    const QUrl url = QUrl::fromEncoded(net::escapeUrlText(m_urlString).toUtf8());
    // A rejected address leaves the page blank. No load starts, so no overlay appears, and the tip
    // is the member's only sign.
    if (!isWebAddress(url)) {
        DTRACE(QStringLiteral("not a web page address: %1").arg(m_urlString));
        Helper::showTip(kLoadFailed);
        return;
    }
    webView->load(url);
}

void ExplainWebViewController::webViewDidStartLoad()
{
    showLoading();
}

void ExplainWebViewController::webViewDidFinishLoad()
{
    hideLoading();
}

void ExplainWebViewController::didFailLoadWithError(const QString& description)
{
    DTRACE(QStringLiteral("page did not load: %1").arg(description));
    hideLoading();
    Helper::showTip(kLoadFailed);
}

void ExplainWebViewController::goToApp(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        DTRACE(QStringLiteral("goToApp without a store id"));
        return;
    }
    // The id travels with the call: calls that come quickly one after the
    // other each open their own store.
    const QString storeId = arguments.last();
    // Queued, so the push runs from the event loop after the bridge call has returned, not inside
    // the web view's callback.
    QMetaObject::invokeMethod(this, [this, storeId] { pushStoreDetail(storeId); }, Qt::QueuedConnection);
}

void ExplainWebViewController::pushStoreDetail(const QString& storeId)
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // A null screen from Screens::storeDetail pushes nothing.
    if (ViewController* detail = Screens::storeDetail(storeId))
        nav->pushViewController(detail, true);
}
