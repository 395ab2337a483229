#pragma once
#include <QJsonObject>
#include <QWidget>
#include <functional>

class IconImageView;
class ImageView;
class QLabel;

// The older personal home's header: round avatar, name, DOD, coupons and
// member level over a background picture. A tap opens the profile.
class PersonalHeaderView : public QWidget {
    Q_OBJECT
public:
    // The member profile ("user_name", "portrait", "dod", "consume_coupon",
    // "level_name"); an empty one shows the defaults.
    explicit PersonalHeaderView(const QJsonObject& infoDic = {}, QWidget* parent = nullptr);
    void setInfoDic(const QJsonObject& infoDic);
    QJsonObject infoDic() const { return m_infoDic; }

    // Kept for callers; nothing runs it.
    void setHeaderViewClickedBlock(std::function<void()> block) { m_headerViewClickedBlock = std::move(block); }

    // What a tap does: the background picture, then the profile is pushed
    // on the screen that shows this header.
    void headerViewClicked();

    IconImageView* headerIcon() const { return m_headerIcon; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* callMeNumLabel() const { return m_callMeNumLabel; }
    QLabel* vouchersNumLabel() const { return m_vouchersNumLabel; }
    QLabel* VIPlevelLabel() const { return m_VIPlevelLabel; }
    ImageView* dodIcon() const { return m_dodIcon; }
    ImageView* bgImage() const { return m_bgImage; }

    static constexpr int kHeight = 100;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QJsonObject m_infoDic;
    std::function<void()> m_headerViewClickedBlock;
    ImageView* m_bgImage;
    IconImageView* m_headerIcon;
    QLabel* m_nameLabel;
    ImageView* m_dodIcon;
    QLabel* m_callMeNumLabel;
    QLabel* m_vouchersNumLabel;
    QLabel* m_VIPlevelLabel;
};
