#pragma once
#include "platform/table/RefreshComponent.h"

class KPActivityIndicatorView;
class QLabel;

// The lists' load-more footer: the state text and a spinner.
class KPRefreshAutoFooter : public RefreshAutoFooter {
    Q_OBJECT
public:
    // The action (the screen's load-more) runs when refreshing begins.
    static KPRefreshAutoFooter* footerWithRefreshingTarget(QObject* target, std::function<void()> action);

    explicit KPRefreshAutoFooter(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    KPActivityIndicatorView* loading() const { return m_loading; }

    void setState(State state) override;

protected:
    void prepare() override;
    void placeSubviews() override;

private:
    QLabel* m_titleLabel = nullptr;
    KPActivityIndicatorView* m_loading = nullptr;
};
