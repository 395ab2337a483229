/*
 * Fills the personal page header from a member JSON object and opens the profile screen when
 * tapped. setInfoDic turns each field into label text, with defaults for missing values, and
 * starts the avatar fetch. A mouse release inside the header, or the accessibility action, runs
 * headerViewClicked, which pushes the profile onto the navigation stack of the screen that holds
 * the header.
 */
#include "personal/older/PersonalHeaderView.h"

#include "common/views/IconImageView.h"
#include "personal/MemberProfile.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int kIconSize = 60;

QString textOf(const QJsonObject& info, const char* key)
{
    const QJsonValue value = info.value(QLatin1String(key));
    // Strings pass through unchanged. Numbers print with up to 15 significant digits, so 12.5
    // stays "12.5" and 100 gives "100". Any other JSON type gives an empty string.
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QLabel* whiteLabel(QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px; background: transparent;").arg(pixelSize));
    return label;
}

} // namespace

PersonalHeaderView::PersonalHeaderView(const QJsonObject& infoDic, QWidget* parent)
    : QWidget(parent)
    , m_bgImage(new ImageView(this))
    , m_headerIcon(new IconImageView(this))
    , m_nameLabel(whiteLabel(this, 16))
    , m_dodIcon(new ImageView(this))
    , m_callMeNumLabel(whiteLabel(this, 13))
    , m_vouchersNumLabel(whiteLabel(this, 13))
    , m_VIPlevelLabel(whiteLabel(this, 13))
{
    setFixedHeight(kHeight);
    m_bgImage->setContentMode(ImageView::ContentMode::ScaleToFill);
    m_bgImage->setImage(Images::named(QStringLiteral("personal_headerBg")));
    // The DOD icon uses the same image as the menu's DOD row, section 1 row 0.
    m_dodIcon->setImage(Images::named(QStringLiteral("personal_titleIcon1_0")));
    m_dodIcon->setContentMode(ImageView::ContentMode::AspectFit);
    Accessibility::makeFigure(m_callMeNumLabel, QStringLiteral("DOD余额"));
    Accessibility::makeFigure(m_vouchersNumLabel, QStringLiteral("消费券"));
    Accessibility::makeFigure(m_VIPlevelLabel, QStringLiteral("会员等级"));
    Accessibility::makeButton(this, QStringLiteral("我的资料"), [this] { headerViewClicked(); });
    setInfoDic(infoDic);
}

void PersonalHeaderView::setInfoDic(const QJsonObject& infoDic)
{
    m_infoDic = infoDic;
    m_nameLabel->setText(textOf(infoDic, "user_name"));
    // Only a full address ("http://host/dir/file" and longer) is fetched,
    // through the loader, never on the UI thread.
    const QString portrait = textOf(infoDic, "portrait");
    RemoteImageLoader::instance().setImageWithURL(m_headerIcon,
                                                  portrait.split(u'/').size() >= 5 ? QUrl(portrait) : QUrl());
    m_callMeNumLabel->setText(orDefault(textOf(infoDic, "dod"), QStringLiteral("0")));
    m_vouchersNumLabel->setText(
        QStringLiteral("消费券: %1元").arg(orDefault(textOf(infoDic, "consume_coupon"), QStringLiteral("0"))));
    m_VIPlevelLabel->setText(
        QStringLiteral("会员等级: %1").arg(orDefault(textOf(infoDic, "level_name"), QStringLiteral("普通会员"))));
}

void PersonalHeaderView::headerViewClicked()
{
    // The background is set before the navigation lookup, so it is reset even when no navigation
    // controller is found.
    m_bgImage->setImage(Images::named(QStringLiteral("personal_headerBg")));
    ViewController* screen = owningViewController(this);
    NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    auto* profile = new PersonalInfoViewController;
    // The profile screen is built from the header's current dictionary, so it shows the same
    // member the header shows.
    profile->setDataInfo(MemberProfile(m_infoDic));
    navigation->pushViewController(profile, true);
}

void PersonalHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the header counts, so pressing and then dragging off it opens nothing.
    if (rect().contains(event->position().toPoint()))
        headerViewClicked();
}

void PersonalHeaderView::resizeEvent(QResizeEvent*)
{
    m_bgImage->setGeometry(rect());
    m_headerIcon->setGeometry(15, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // Text starts at x 90, after a 15 margin, the 60 icon and a 15 gap. At width 375 the text
    // column is 270 wide, split 135 and 135 for coupons and level. The DOD amount sits 22 to the
    // right of its 16-pixel icon.
    const int x = 15 + kIconSize + 15;
    const int w = qMax(0, width() - x - 15);
    m_nameLabel->setGeometry(x, 14, w, 22);
    m_dodIcon->setGeometry(x, 42, 16, 16);
    m_dodIcon->setStyleSheet(QStringLiteral("border-radius: 8px;"));
    m_callMeNumLabel->setGeometry(x + 22, 40, w - 22, 20);
    m_vouchersNumLabel->setGeometry(x, 64, w / 2, 20);
    m_VIPlevelLabel->setGeometry(x + w / 2, 64, w / 2, 20);
}
