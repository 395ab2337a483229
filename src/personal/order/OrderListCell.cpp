/*
 * Builds and fills one order card of the order list. The constructor makes every child widget and
 * ends by clearing them, and prepareForReuse clears them again, so a recycled card shows nothing
 * of its previous order until setRecord runs. setRecord writes the amounts, time, store and
 * pictures, lets applyState choose the status text and the one visible action, and then builds a
 * single spoken name from the result. resizeEvent places every child at fixed offsets below a grey
 * gap, and paintEvent draws the white card and two hairlines at matching offsets.
 */
#include "personal/order/OrderListCell.h"

#include "common/controls/CustomButton.h"
#include "core/shell/Brand.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace {
// Height of the grey strip above each card; both the layout and the painting start the card this
// far down.
constexpr int kGap = 10;
constexpr int kMargin = 12;
const QColor kExpired(100, 100, 100);

// Shown before a picture has loaded and whenever a card is cleared.
QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}

// Clearing calls this with an empty address, so each reset hands the loader the placeholder again.
void loadPicture(ImageView* view, const QString& address)
{
    RemoteImageLoader::instance().setImageWithURL(view, address.isEmpty() ? QUrl() : QUrl(address), placeholder());
}
} // namespace

OrderListCell::OrderListCell(QWidget* parent) : TableViewCell(parent)
{
    setBackgroundColor(QColor(239, 239, 239));
    setSelectionStyle(SelectionStyle::None);
    m_shopIcon = new ImageView(placeholder(), this);
    m_shopIcon->setContentMode(ImageView::ContentMode::AspectFill);
    m_orderIcon = new ImageView(placeholder(), this);
    m_orderIcon->setContentMode(ImageView::ContentMode::AspectFill);
    m_shopNameLabel = makeLabel(this, 15, QColor(51, 51, 51));
    m_statusLabel = makeLabel(this, 14, Brand::color(), Qt::AlignRight);
    m_timeLabel = makeLabel(this, 12, QColor(153, 153, 153));
    m_consumeMoneyLabel = makeLabel(this, 14, QColor(70, 70, 70));
    m_consumeMoneyLabel->setTextFormat(Qt::RichText);
    // Rich text would take the press for links it has none of: the tap is the card's.
    m_consumeMoneyLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_shouldPayMoneyLabel = makeLabel(this, 14, QColor(70, 70, 70));
    m_returnDODLabel = makeLabel(this, 14, Brand::color());
    // Made with an empty rectangle and no title; resizeEvent places it and showButton gives it its
    // title.
    m_rightButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 14, QString(), QPixmap(), this);
    m_rightButton->setCornerRadius(3);
    connect(m_rightButton, &QPushButton::clicked, this, [this] { rightButtonClicked(); });
    // The card's name says these.
    for (QLabel* label : {m_shopNameLabel, m_statusLabel})
        Accessibility::foldCaption(label);
    // The button starts hidden with tag 0 until setRecord.
    clear();
}

// Shared by the constructor and prepareForReuse; tag 0 matches neither ButtonCode.
void OrderListCell::clear()
{
    for (QLabel* label : {m_shopNameLabel, m_statusLabel, m_timeLabel, m_consumeMoneyLabel, m_shouldPayMoneyLabel,
                          m_returnDODLabel})
        label->clear();
    loadPicture(m_shopIcon, QString());
    loadPicture(m_orderIcon, QString());
    m_rightButton->hide();
    m_rightButton->setTag(0);
    setAccessibleName(QString());
}

void OrderListCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    clear();
}

void OrderListCell::setRecord(const OrderListItem& item)
{
    // Escaped because the figures go into rich text.
    const QString norebate = item.norebate().toHtmlEscaped();
    m_consumeMoneyLabel->setText(
        QStringLiteral("<span style=\"color: rgb(70,70,70);\">消费:%1元</span>&nbsp;&nbsp;"
                       "<span style=\"color: grey; font-size: 13px;\">(不参与优惠%2元)</span>")
            .arg(item.goodsAmount().toHtmlEscaped(), norebate));
    // The spoken text uses the raw values, since an accessible name is plain text and carries no
    // markup.
    m_consumeMoneyLabel->setAccessibleName(
        QStringLiteral("消费:%1元 (不参与优惠%2元)").arg(item.goodsAmount(), item.norebate()));
    m_shouldPayMoneyLabel->setText(QStringLiteral("实付:%1").arg(item.payAmount()));
    m_returnDODLabel->setText(QStringLiteral("可返DOD：%1").arg(item.dod()));
    m_timeLabel->setText(item.addTime());
    m_shopNameLabel->setText(item.shownSellerName());
    loadPicture(m_shopIcon, item.storeLogoMin());
    loadPicture(m_orderIcon, item.storeLogo());
    // Must run before the spoken name is built, because that name reads the status label's text.
    applyState(item);
    // One element for a reader: which order, its state and what was paid
    // ("订单 粤香茶餐厅 2016031163070901 待付款 85.00元").
    QStringList words{QStringLiteral("订单"), item.shownSellerName(), TextLayout::clipped(item.orderSn())};
    // An unknown state leaves the label empty and an unreadable amount reads as empty text, so
    // neither adds a word.
    if (!m_statusLabel->text().isEmpty())
        words << m_statusLabel->text();
    if (!item.payAmount().isEmpty())
        words << QStringLiteral("%1元").arg(item.payAmount());
    setAccessibleName(TextLayout::clipped(words.join(QLatin1Char(' '))));
}

void OrderListCell::applyState(const OrderListItem& item)
{
    // A reused card may still carry the grey background of an expired order, so colour and enabled
    // state are reset first.
    m_rightButton->setEnabled(true);
    m_rightButton->setBackgroundColor(Brand::color());
    // Sets title, spoken name and tag together, so a tap always reports the code that matches the
    // shown title.
    auto showButton = [this](const QString& title, int code) {
        m_rightButton->setText(title);
        m_rightButton->setAccessibleName(title);
        m_rightButton->setTag(code);
        m_rightButton->show();
    };
    // Every state sets the status text and the button, so a card never
    // keeps another order's state.
    m_rightButton->hide();
    m_rightButton->setTag(0);
    switch (item.status()) {
    case OrderListItem::Cancelled:
        m_statusLabel->setText(QStringLiteral("已取消"));
        break;
    case OrderListItem::AwaitingPayment:
        m_statusLabel->setText(QStringLiteral("待付款"));
        showButton(QStringLiteral("去付款"), PayCode);
        // A missing remaining_time reads as 0 and counts as expired. The button stays visible and
        // enabled; the list checks the time again on the tap.
        if (item.secondsLeft() <= 0)
            m_rightButton->setBackgroundColor(kExpired);
        break;
    case OrderListItem::Paid:
        if (item.isAppraised()) {
            m_statusLabel->setText(QStringLiteral("已评价"));
            // The tag is set but the button stays hidden, and rightButtonClicked reports only a
            // visible button, so no code goes out.
            m_rightButton->setTag(AppraiseCode);
        } else {
            m_statusLabel->setText(QStringLiteral("待评价"));
            showButton(QStringLiteral("去评价"), AppraiseCode);
        }
        break;
    case OrderListItem::AwaitingSignOff:
        m_statusLabel->setText(QStringLiteral("待签收"));
        break;
    case OrderListItem::Refunded:
        m_statusLabel->setText(QStringLiteral("已退款"));
        break;
    default:
        // A state this release does not know: no state text, no action.
        m_statusLabel->clear();
        break;
    }
}

// Hands the button's tag to the callback as the code.
void OrderListCell::rightButtonClicked()
{
    if (m_buttonClickedBlock && m_rightButton->isVisible())
        m_buttonClickedBlock(m_rightButton->tag());
}

void OrderListCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    const int top = kGap;
    m_shopIcon->setGeometry(kMargin, top + 10, 22, 22);
    // The name fills what is left between the 30-pixel icon column and the 70-pixel status; at a
    // width of 375 it is 375 - 24 - 30 - 70 = 251 wide, and the status starts at 293.
    m_shopNameLabel->setGeometry(kMargin + 30, top + 8, w - 2 * kMargin - 30 - 70, 26);
    m_statusLabel->setGeometry(w - kMargin - 70, top + 8, 70, 26);
    m_orderIcon->setGeometry(kMargin, top + 44, 56, 56);
    // Text column to the right of the 56-pixel order picture plus a 12-pixel gap.
    const int textX = kMargin + 68;
    m_consumeMoneyLabel->setGeometry(textX, top + 42, w - textX - kMargin, 20);
    m_shouldPayMoneyLabel->setGeometry(textX, top + 62, w - textX - kMargin, 20);
    m_returnDODLabel->setGeometry(textX, top + 82, w - textX - kMargin, 20);
    // The time takes the left half of the action row, and the button sits at the right edge of the
    // same row.
    m_timeLabel->setGeometry(kMargin, top + 108, w / 2, 24);
    m_rightButton->setGeometry(w - kMargin - 76, top + 106, 76, 28);
}

void OrderListCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    // The white card under the grey gap, with a hairline over the action row.
    QPainter painter(this);
    painter.fillRect(QRect(0, kGap, width(), height() - kGap), Qt::white);
    // The first hairline lies under the store row, which ends at top + 34.
    painter.fillRect(QRect(kMargin, kGap + 40, width() - 2 * kMargin, 1), QColor(235, 235, 235));
    // The second lies just above the action row, which starts at top + 106.
    painter.fillRect(QRect(kMargin, kGap + 104, width() - 2 * kMargin, 1), QColor(235, 235, 235));
}
