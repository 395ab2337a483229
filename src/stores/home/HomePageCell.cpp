/*
 * Fills and lays out one home-page store row. setInfoDic turns a store entry into the name,
 * shortened address, discount, stars and remote picture, then sets the accessible name and
 * description from what the labels end up showing. prepareForReuse empties the same parts and
 * unbinds the picture, so a late download for the previous store cannot land in the reused row.
 * resizeEvent places everything from the row width: a 750:420 picture across the top, a name and
 * discount line under it, then a stars and address line. The static height() matches that layout:
 * the picture height plus 70.
 */
#include "stores/home/HomePageCell.h"

#include "common/lists/CollectionCell.h"
#include "core/AppDelegate.h"
#include "core/helpers/Money.h"
#include "platform/ui/Labels.h"

#include "common/lists/RXStarRatingView.h"
#include "core/shell/Brand.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/TextLayout.h"
#include "stores/home/HomeViewsCommon.h"

#include <QLabel>
#include <cmath>

namespace {

// Left and right inset of both text lines.
const int kMargin = 15;
// Width kept at the right for the discount; the name gets whatever width remains.
const int kDiscountWidth = 80;
// Star view size; the address starts 10 points past the stars.
const int kStarWidth = 75;
const int kStarHeight = 14;

// The same picture is shown before a logo arrives and again after reuse.
QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}

} // namespace

HomePageCell::HomePageCell(QWidget* parent)
    : TableViewCell(parent)
    , m_pictureImageView(new ImageView(placeholder(), this))
    , m_storeNameLabel(makeLabel(this, 15, QColor(34, 34, 34), Qt::AlignLeft))
    , m_addressLabel(makeLabel(this, 12, QColor(153, 153, 153), Qt::AlignLeft))
    , m_discountLabel(makeLabel(this, 15, Brand::color(), Qt::AlignRight))
    , m_starView(new RXStarRatingView(this))
{
    m_pictureImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_starView->setScore(0.0f, false, false);
    // height() here is the static row height, which hides QWidget::height, so the cell starts at
    // the size the table gives its rows.
    resize(int(HomeViews::screenWidth()), int(std::lround(height())));
}

double HomePageCell::height()
{
    // On a 375-point screen: 375 x 420 / 750 = 210 for the picture, plus 70 gives a 280-point row.
    return HomeViews::screenWidth() * 420 / 750 + 70;
}

QString HomePageCell::shortAddress(const QString& address, const QString& city)
{
    // Only a leading city name goes ("深圳市福田区…", also after its province
    // "广东省深圳市…"): a "市" inside a street or market name stays.
    if (city.isEmpty())
        return address;
    if (address.startsWith(city))
        return address.mid(city.size());
    const int province = address.indexOf(QStringLiteral("省"));
    // Only the first 省 is looked at, and it must have text before it; the city must follow it
    // directly.
    if (province > 0 && address.mid(province + 1).startsWith(city))
        return address.mid(province + 1 + city.size());
    return address;
}

QString HomePageCell::discountText(const QVariant& discount)
{
    // An unreadable discount shows as none.
    const QString amount = Money::text(QJsonValue::fromVariant(discount));
    // The 折 suffix is added only to an amount that could be read.
    if (amount.isEmpty())
        return QString();
    return amount + QStringLiteral("折");
}

void HomePageCell::setInfoDic(const QVariantMap& infoDic)
{
    // The same clipped name is shown and used as the accessible name, so the two never differ.
    const QString name = TextLayout::clipped(HomeViews::textOf(infoDic, QStringLiteral("store_name")));
    m_storeNameLabel->setText(name);
    // The row is pressed by a screen reader under the store's name.
    setAccessibleName(name);
    // Without an app delegate the city is empty, and shortAddress then returns the address whole.
    const AppDelegate* app = AppDelegate::shared();
    m_addressLabel->setText(TextLayout::clipped(shortAddress(HomeViews::textOf(infoDic, QStringLiteral("address")),
                                                             app ? app->currentCity() : QString())));
    m_discountLabel->setText(discountText(infoDic.value(QStringLiteral("store_disvalue"))));
    RemoteImageLoader::instance().setImageWithURL(
        m_pictureImageView, QUrl(HomeViews::textOf(infoDic, QStringLiteral("store_logo"))), placeholder());
    // A missing or unreadable score shows no stars.
    const float mark = infoDic.value(QStringLiteral("mark_all")).toFloat();
    // The mark is divided by 5 before it reaches the star view: a mark of 4 becomes 0.8.
    m_starView->setScore(mark / 5.0f, true, false);
    // After the name a screen reader hears what the row shows besides.
    setAccessibleDescription(CollectionCell::storeDescription(m_discountLabel->text(), mark, m_addressLabel->text()));
}

void HomePageCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_storeNameLabel->clear();
    m_addressLabel->clear();
    m_discountLabel->clear();
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    // Bound to no address: a late picture for the last store goes nowhere.
    RemoteImageLoader::instance().setImageWithURL(m_pictureImageView, QUrl(), placeholder());
    // Back to the empty stars the constructor sets.
    m_starView->setScore(0.0f, false, false);
}

void HomePageCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    // Same 750:420 ratio as height(), rounded: at width 375 the picture is 210 high and the text
    // starts at 222.
    const int pictureHeight = int(std::lround(w * 420.0 / 750));
    m_pictureImageView->setGeometry(0, 0, w, pictureHeight);
    const int top = pictureHeight + 12;
    // At width 375 the name gets 375 - 30 - 80 = 265 points; qMax keeps the width from going
    // negative on a very narrow row.
    m_storeNameLabel->setGeometry(kMargin, top, qMax(0, w - 2 * kMargin - kDiscountWidth), 20);
    m_discountLabel->setGeometry(w - kMargin - kDiscountWidth, top, kDiscountWidth, 20);
    m_starView->setGeometry(kMargin, top + 28, kStarWidth, kStarHeight);
    const int addressLeft = kMargin + kStarWidth + 10;
    // addressLeft is 15 + 75 + 10 = 100, so at width 375 the address gets 260 points, sitting two
    // points above the stars' top.
    m_addressLabel->setGeometry(addressLeft, top + 26, qMax(0, w - kMargin - addressLeft), 18);
}
