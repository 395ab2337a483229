#pragma once
#include <QString>

#include "core/shell/BaseViewController.h"

class ServerHtmlView;

// The user agreement, as the server sends it: escaped HTML, shown rendered
// as the about page shows its text (the same request, another code). No
// scripts run and nothing the page names is loaded.
class RegisterProtocolViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit RegisterProtocolViewController(QWidget* parent = nullptr);

    ServerHtmlView* protocolView() const { return m_protocolView; }
    // The last agreement received, unescaped.
    QString content() const { return m_content; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void requestAgreement();

    ServerHtmlView* m_protocolView = nullptr;
    QString m_content;
};
