#pragma once
#include "platform/table/RefreshComponent.h"

class ImageView;
class KPActivityIndicatorView;
class QLabel;

// The lists' pull-down header: a picture, the state text and a spinner.
class KPRefreshHeader : public RefreshHeader {
    Q_OBJECT
public:
    // The action (the screen's reload) runs when refreshing begins.
    static KPRefreshHeader* headerWithRefreshingTarget(QObject* target, std::function<void()> action);

    explicit KPRefreshHeader(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    ImageView* bgImageView() const { return m_bgImageView; }
    KPActivityIndicatorView* loading() const { return m_loading; }

    void setState(State state) override;

protected:
    void prepare() override;
    void placeSubviews() override;

private:
    QLabel* m_titleLabel = nullptr;
    ImageView* m_bgImageView = nullptr;
    KPActivityIndicatorView* m_loading = nullptr;
};
