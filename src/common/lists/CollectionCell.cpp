/*
 * A table row for either a store record or a collected item: icon, name, star rating, address,
 * discount and distance. setData picks the fill for the type and then builds the row's accessible
 * name and description from what the labels now show. The two fills differ: a store record always
 * overwrites each label, while a collected item leaves a label unchanged when its value is null.
 * prepareForReuse clears text, icon, score and accessibility for the next record. resizeEvent lays
 * everything out in a 62-high block centred vertically.
 */
#include "common/lists/CollectionCell.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include "platform/ui/Images.h"
#include "common/lists/RXStarRatingView.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"

#include <QLabel>

namespace {

const int kIconSize = 70;
const int kMargin = 10;
const int kStarWidth = 75;
const int kStarHeight = 14;
const int kSideWidth = 80;

// JSON null arrives as a null variant; a missing key is told apart by contains().
bool isNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// What the row shows of a text: a line's worth, however long the record's is.
QString textOf(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return isNullValue(value) ? QString() : TextLayout::clipped(value.toString());
}

QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}

} // namespace

CollectionCell::CollectionCell(QWidget* parent)
    : TableViewCell(parent)
    , m_shopIcon(new ImageView(placeholder(), this))
    , m_shopNameLabel(makeLabel(this, 15, QColor(51, 51, 51), Qt::AlignLeft))
    , m_scoreStarView(new RXStarRatingView(this))
    , m_addressLabel(makeLabel(this, 12, QColor(153, 153, 153), Qt::AlignLeft))
    , m_discountLabel(makeLabel(this, 13, QColor(246, 65, 64), Qt::AlignRight))
    , m_distanceLabel(makeLabel(this, 12, QColor(153, 153, 153), Qt::AlignRight))
{
    m_shopIcon->setContentMode(ImageView::ContentMode::AspectFill);
    m_scoreStarView->setGeometry(0, 0, kStarWidth, kStarHeight);
    // The default row size is 375×90 until the table resizes it.
    resize(375, 90);
}

void CollectionCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The icon is 70 square but shrinks to fit short rows: height 90 gives 70, height 50 gives 30.
    const int iconSize = qMin(kIconSize, qMax(0, h - 2 * kMargin));
    m_shopIcon->setGeometry(kMargin, (h - iconSize) / 2, iconSize, iconSize);
    const int left = kMargin + iconSize + kMargin;
    const int right = w - kMargin;
    // The block is 62 high: address at +46, 16 high. A 90-high row puts its top at 14.
    const int top = (h - 62) / 2;
    // The name leaves 80 px on the right for the discount. Width 375 gives left 90, right 365 and
    // a name width of 195.
    m_shopNameLabel->setGeometry(left, top, qMax(0, right - kSideWidth - left), 18);
    m_discountLabel->setGeometry(right - kSideWidth, top, kSideWidth, 18);
    m_scoreStarView->setGeometry(left, top + 26, kStarWidth, kStarHeight);
    m_distanceLabel->setGeometry(right - kSideWidth, top + 24, kSideWidth, 18);
    m_addressLabel->setGeometry(left, top + 46, qMax(0, right - left), 16);
}

void CollectionCell::setData(const QVariantMap& data, int type)
{
    // An unknown type changes nothing, accessibility included.
    if (type == StoreRecord)
        fillStoreRecord(data);
    else if (type == CollectedItem)
        fillCollectedItem(data);
    else
        return;
    // The row is pressed by a screen reader under the name it shows.
    setAccessibleName(m_shopNameLabel->text());
    // A hidden discount is left out. Stars store a 0–1 fraction, so multiplying by 5 gives back
    // the mark.
    setAccessibleDescription(storeDescription(m_discountLabel->isHidden() ? QString() : m_discountLabel->text(),
                                              m_scoreStarView->score() * 5, m_addressLabel->text()));
}

QString CollectionCell::storeDescription(const QString& discount, float mark, const QString& address)
{
    QStringList parts;
    if (!discount.isEmpty())
        parts << discount;
    // The mark is shown with two significant digits: 4.5 gives "4.5星" and 5 gives "5星". Parts are
    // joined with a full-width comma.
    if (mark > 0)
        parts << QStringLiteral("%1星").arg(QString::number(double(mark), 'g', 2));
    if (!address.isEmpty())
        parts << address;
    return parts.join(QStringLiteral("，"));
}

void CollectionCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // An empty URL puts the placeholder icon back.
    RemoteImageLoader::instance().setImageWithURL(m_shopIcon, QUrl(), placeholder());
    for (QLabel* label : {m_shopNameLabel, m_addressLabel, m_discountLabel, m_distanceLabel})
        label->clear();
    m_scoreStarView->setScore(0.0f, false, false);
    setAccessibleName(QString());
    setAccessibleDescription(QString());
}

void CollectionCell::fillStoreRecord(const QVariantMap& data)
{
    m_shopNameLabel->setText(textOf(data, QStringLiteral("store_name")));

    const QString logoKey = QStringLiteral("store_logo");
    const QVariant logo = data.value(logoKey);
    // A missing logo key shows the placeholder, and a null logo leaves the icon as it was.
    if (!data.contains(logoKey)) {
        RemoteImageLoader::instance().setImageWithURL(m_shopIcon, QUrl(), placeholder());
    } else if (!isNullValue(logo)) {
        const QString text = logo.toString();
        QString address;
        // Text containing a scheme anywhere is used as is. Other non-empty text is appended to the
        // API base, and empty text gives an empty address.
        if (text.contains(QLatin1String("http://")) || text.contains(QLatin1String("https://")))
            address = text;
        else if (!text.isEmpty())
            address = Config::instance().apiBase() + text;
        RemoteImageLoader::instance().setImageWithURL(m_shopIcon, QUrl(address), placeholder());
    }

    // The 0–5 mark is stored as a fraction: 4 gives 0.8. A missing key reads as 0.
    m_scoreStarView->setScore(data.value(QStringLiteral("mark_all")).toFloat() / 5.0f, true, false);
    m_distanceLabel->setText(textOf(data, QStringLiteral("distance")));

    const QString discount = textOf(data, QStringLiteral("store_disvalue"));
    // "8" becomes "8折". An empty value leaves the label empty, with no "折" added.
    m_discountLabel->setText(discount.isEmpty() ? QString() : discount + QStringLiteral("折"));
    // Shown again because a collected-item fill hides it.
    m_discountLabel->setHidden(false);

    m_addressLabel->setText(textOf(data, QStringLiteral("address")));
}

void CollectionCell::fillCollectedItem(const QVariantMap& data)
{
    // A null value leaves its outlet as it was; a missing key empties it.
    auto fillLabel = [&data](QLabel* label, const QString& key) {
        if (!data.contains(key))
            label->clear();
        else if (!isNullValue(data.value(key)))
            label->setText(TextLayout::clipped(data.value(key).toString()));
    };

    fillLabel(m_shopNameLabel, QStringLiteral("item_name"));

    const QString picKey = QStringLiteral("item_pic");
    if (!data.contains(picKey))
        RemoteImageLoader::instance().setImageWithURL(m_shopIcon, QUrl(), placeholder());
    else if (!isNullValue(data.value(picKey)))
        RemoteImageLoader::instance().setImageWithURL(m_shopIcon, QUrl(data.value(picKey).toString()),
                                                      placeholder());

    const QString markKey = QStringLiteral("mark_all");
    if (!data.contains(markKey))
        m_scoreStarView->setScore(0.0f, true, false);
    else if (!isNullValue(data.value(markKey)))
        m_scoreStarView->setScore(data.value(markKey).toFloat() / 5.0f, true, false);

    fillLabel(m_addressLabel, QStringLiteral("whole_address"));
    fillLabel(m_distanceLabel, QStringLiteral("distance"));
    // Hidden, so setData leaves the discount out of the description.
    m_discountLabel->setHidden(true);
}

void CollectionCell::setDiscountText(const QString& text) { m_discountLabel->setText(text); }

// prepareForReuse clears only text, so the visibility set here carries over to the cell's next
// record.
void CollectionCell::setDistanceWithBOOL(bool show)
{
    m_distanceLabel->setHidden(!show);
}
