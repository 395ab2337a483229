#pragma once
#include <QVariantList>
#include <QWidget>
#include <functional>

class CycleBannerView;

// The banner at the top of the home page: the pictures of the reply's
// banner entries, moving on every 3 seconds.
class HomePageHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit HomePageHeaderView(QWidget* parent = nullptr);

    // Screen width x 0.5 (hides QWidget::height on purpose: it is the
    // height the screen gives this view).
    static double height();

    CycleBannerView* bannerView() const { return m_bannerView; }

    // Set it before setInfoArray: that call hands the current one to the banner.
    void setClickBlock(std::function<void(int index)> block) { m_clickBlock = std::move(block); }
    // Banner entries ("thumb" is the picture address); not kept.
    void setInfoArray(const QVariantList& infoArray);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CycleBannerView* m_bannerView;
    std::function<void(int)> m_clickBlock;
};
