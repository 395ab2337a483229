#pragma once
#include <QPointer>

#include "core/shell/BaseViewController.h"

#include "common/ServerHtml.h"

// About the app: the shop server's about text, loaded on every visit.
class AboutMeViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit AboutMeViewController(QWidget* parent = nullptr);

    ServerHtmlView* webView() const { return m_webView; }

protected:
    void viewDidLoad() override;

private:
    void requestAbout();

    QPointer<ServerHtmlView> m_webView;
};
