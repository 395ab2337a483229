#pragma once
#include <QWidget>
#include <functional>

class ImageView;
class QLabel;
class QPushButton;

// The me tab's header: the member's avatar (opens the profile), name and
// level, the two coupon amounts, and the entry to the recommendation QR
// code. It lies under the see-through navigation bar, so its top strip is
// left free for the bar.
class PersonHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 230;

    explicit PersonHeaderView(QWidget* parent = nullptr);

    // Run on a tap of the QR entry and of the avatar, when set.
    void setQrcodeSelectBlock(std::function<void()> block) { m_qrcodeSelectBlock = std::move(block); }
    void setHeaderSelectBlock(std::function<void()> block) { m_headerSelectBlock = std::move(block); }

    QLabel* usernames() const { return m_usernames; }
    ImageView* personHeaderImg() const { return m_personHeaderImg; }
    QLabel* gwjLable() const { return m_gwjLable; }
    QLabel* xfjLable() const { return m_xfjLable; }
    QLabel* mulLable() const { return m_mulLable; }
    QPushButton* qrView() const { return m_qrView; }
    QPushButton* headerButton() const { return m_headerButton; }

    void qrcodeClicked();
    void headerClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();

    std::function<void()> m_qrcodeSelectBlock;
    std::function<void()> m_headerSelectBlock;
    QWidget* m_headerbgImg = nullptr;
    QPushButton* m_headerButton = nullptr;
    ImageView* m_personHeaderImg = nullptr;
    QLabel* m_usernames = nullptr;
    QLabel* m_mulLable = nullptr;
    QPushButton* m_qrView = nullptr;
    QLabel* m_gwqLab = nullptr;
    QLabel* m_xfqLab = nullptr;
    QLabel* m_gwjLable = nullptr;
    QLabel* m_xfjLable = nullptr;
};
