/*
 * Builds the store header from an order record and lays it out by hand. A flat, full-size button
 * is raised over the picture and labels, which let mouse events through, so a tap anywhere opens
 * the store. showStore fills the labels from one record. The constructor runs it on the order
 * first and, on the detail, again on "store_info", so the store record wins where it has values.
 * On the appraisal screen the fixed score is set after the order's own, and the discount is
 * hidden, which widens the text labels.
 */
#include "personal/order/OrderDetailHeaderView.h"

#include "common/lists/RXStarRatingView.h"
#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/shell/Brand.h"
#include "core/shell/Screens.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {
constexpr int kMargin = 15;
constexpr int kIcon = 80;
// The appraisal screen's fixed score: four and a half stars.
constexpr float kAppraisalScore = 0.9f;

QString text(const QJsonObject& record, const char* key)
{
    return Json::text(record.value(QLatin1String(key)));
}

// A logo address of its own, or one under the API base.
QUrl logoUrl(const QString& logo)
{
    if (logo.isEmpty())
        return {};
    // A relative path such as "/img/a.png" is appended to the API base as it stands, with no
    // separator added.
    if (logo.contains(QLatin1String("http://")) || logo.contains(QLatin1String("https://")))
        return QUrl(logo);
    return QUrl(Config::instance().apiBase() + logo);
}
} // namespace

OrderDetailHeaderView::OrderDetailHeaderView(const QJsonObject& orderDetailInfo, bool withStoreInfo, QWidget* parent)
    : QWidget(parent), m_orderDetailInfo(orderDetailInfo), m_withStoreInfo(withStoreInfo)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_headerButton = new QPushButton(this);
    m_headerButton->setFlat(true);
    m_headerButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_headerButton->setCursor(Qt::PointingHandCursor);
    connect(m_headerButton, &QPushButton::clicked, this, [this] { headerViewButtonClicked(); });

    m_foodIcon = new ImageView(Images::named(QStringLiteral("defaultStore")), this);
    m_foodIcon->setContentMode(ImageView::ContentMode::AspectFill);
    m_shopNameLabel = makeLabel(this, 16, QColor(34, 34, 34));
    m_scroeStarView = new RXStarRatingView(this);
    m_scroeStarView->setIsMove(false);
    m_addressLabel = makeLabel(this, 13, QColor(102, 102, 102));
    m_addressLabel->setWordWrap(true);
    m_detailLabelBgView = new QWidget(this);
    m_discountLabel = makeLabel(m_detailLabelBgView, 16, Brand::color(), Qt::AlignCenter);
    for (QWidget* view : std::initializer_list<QWidget*>{m_foodIcon, m_shopNameLabel, m_scroeStarView, m_addressLabel,
                                                          m_detailLabelBgView})
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Kept above every other child, so taps land on the button.
    m_headerButton->raise();

    // The order's own store fields first; on the detail the store record
    // replaces them.
    showStore(m_orderDetailInfo, QStringLiteral("seller_name"), QStringLiteral("defaultStore"));
    if (m_withStoreInfo) {
        resize(Window::kWidth, kDetailHeight);
        showStore(Json::object(m_orderDetailInfo.value(QStringLiteral("store_info"))), QStringLiteral("store_name"),
             QStringLiteral("default_child_head_1_1"));
    } else {
        resize(Window::kWidth, kAppraisalHeight);
        // Replaces the score that the order's fields gave just above.
        m_scroeStarView->setScore(kAppraisalScore, true, false);
        m_detailLabelBgView->hide();
    }
    m_headerButton->setAccessibleName(m_shopNameLabel->text());
}

void OrderDetailHeaderView::showStore(const QJsonObject& store, const QString& nameKey, const QString& placeholder)
{
    // The view takes a fraction: a "mark_all" of 4.5 becomes 0.9.
    m_scroeStarView->setScore(float(Json::real(store.value(QStringLiteral("mark_all"))) / 5.0), true, false);
    const QString logo = text(store, "store_logo");
    // An empty logo leaves the image already set, so on the detail the order's logo or the first
    // placeholder can remain.
    if (!logo.isEmpty())
        RemoteImageLoader::instance().setImageWithURL(m_foodIcon, logoUrl(logo), Images::named(placeholder));
    m_shopNameLabel->setText(TextLayout::clipped(Json::text(store.value(nameKey))));
    // Written even when the view behind it is hidden, as on the appraisal screen.
    m_discountLabel->setText(QStringLiteral("%1折").arg(Money::text(store.value(QStringLiteral("store_disvalue")))));
    m_addressLabel->setText(TextLayout::clipped(text(store, "address")));
}

void OrderDetailHeaderView::headerViewButtonClicked()
{
    ViewController* holder = owningViewController(this);
    NavigationController* navigation = holder ? holder->navigationController() : nullptr;
    if (!navigation)
        return;
    // Opens the store named by the order's "seller_id" and "seller_name", not by the store record.
    // If no screen comes back, nothing is pushed.
    if (ViewController* store = Screens::storeDetail(text(m_orderDetailInfo, "seller_id"),
                                                      text(m_orderDetailInfo, "seller_name")))
        navigation->pushViewController(store, true);
}

void OrderDetailHeaderView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    // The icon is centred vertically: 35 from the top at height 150, and 15 at height 110.
    const int iconY = (height() - kIcon) / 2;
    m_headerButton->setGeometry(rect());
    m_foodIcon->setGeometry(kMargin, iconY, kIcon, kIcon);
    // Text starts 12 after the icon, at x 107.
    const int textX = kMargin + kIcon + 12;
    // With the discount shown, the name and address stop 60 short of it. At width 375 they are 193
    // wide, and 253 without the discount.
    const int discountWidth = m_detailLabelBgView->isHidden() ? 0 : 60;
    m_shopNameLabel->setGeometry(textX, iconY, w - textX - kMargin - discountWidth, 22);
    m_scroeStarView->setGeometry(textX, iconY + 28, 90, 16);
    m_addressLabel->setGeometry(textX, iconY + 48, w - textX - kMargin - discountWidth, 34);
    m_detailLabelBgView->setGeometry(w - kMargin - 60, iconY, 60, kIcon);
    m_discountLabel->setGeometry(0, 0, 60, kIcon);
}
