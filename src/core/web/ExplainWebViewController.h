#pragma once
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/shell/BaseViewController.h"

#include "platform/web/WebView.h"

// One of the shop server's web pages (a banner, headline or recommendation
// of the home page), with the loading overlay while it loads. Pages served
// from the API base's origin may call goToApp(..., storeId), which opens
// that store; the last argument is the store id.
class ExplainWebViewController : public BaseViewController {
    Q_OBJECT
public:
    // The function pages call.
    static const QString kBridgeFunction;

    explicit ExplainWebViewController(QWidget* parent = nullptr);

    // The navigation title.
    void setWebTitle(const QString& webTitle) { m_webTitle = webTitle; }
    QString webTitle() const { return m_webTitle; }
    // The page address as the server gave it, unescaped.
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    QString urlString() const { return m_urlString; }

    WebView* webView() const { return m_webView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setupWebView();
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void didFailLoadWithError(const QString& description);
    void goToApp(const QStringList& arguments);
    void pushStoreDetail(const QString& storeId);

    QString m_webTitle;
    QString m_urlString;
    QPointer<WebView> m_webView;
    // Stores the page has opened since it last showed.
    QSet<QString> m_opening;
};
