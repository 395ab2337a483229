#pragma once
#include <QPointer>
#include <QString>

#include "core/shell/BaseViewController.h"

#include "common/ServerHtml.h"

// One help article, as the help list gave it.
class HelpDetailViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit HelpDetailViewController(QWidget* parent = nullptr);

    // The article's HTML, percent-escaped as the server sends it.
    void setContent(const QString& content) { m_content = content; }
    QString content() const { return m_content; }

    ServerHtmlView* webView() const { return m_webView; }

protected:
    void viewDidLoad() override;

private:
    QString m_content;
    QPointer<ServerHtmlView> m_webView;
};
