#pragma once
#include <QString>

#include "core/shell/BaseViewController.h"

class QTextBrowser;

// The user agreement, as the server sends it: percent-escaped HTML, shown
// rendered. No scripts run and nothing the page names is loaded.
class RegisterProtocolViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit RegisterProtocolViewController(QWidget* parent = nullptr);

    QTextBrowser* protocolView() const { return m_protocolView; }
    // The last agreement received, unescaped.
    QString content() const { return m_content; }

    // The server's percent-escaped text as HTML: escapes replaced (UTF-8),
    // everything else, "+" included, as sent.
    static QString unescape(const QString& data);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void requestAgreement();

    QTextBrowser* m_protocolView = nullptr;
    QString m_content;
};
