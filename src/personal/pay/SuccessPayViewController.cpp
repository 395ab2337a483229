/*
 * Builds the payment-success page from the order map: a banner, the DOD earned, six caption and
 * value rows, and two buttons that push the order detail or the evaluation screen. viewDidLoad
 * creates and fills every label once, so setOrderInfo has to come before the view loads; a later
 * call does not refresh the labels. Keys are read through PayOrderRecord, so a missing or null
 * value shows as empty text. layoutViews places everything at fixed offsets from the current width
 * and runs again on each resize. The back button pops to the root of the navigation stack, not one
 * level.
 */
#include "personal/pay/SuccessPayViewController.h"
#include "platform/ui/Labels.h"

#include "core/shell/Brand.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/pay/PayOrderRecord.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// "<amount>元", or nothing when the record has no amount.
QString yuan(const QVariantMap& record, const QString& key)
{
    // For example, "12.5" gives "12.5元". A null or missing amount gives a null QString, so the
    // label stays blank instead of showing a lone "元".
    return PayOrderRecord::has(record, key) ? QStringLiteral("%1元").arg(PayOrderRecord::text(record, key)) : QString();
}
} // namespace

SuccessPayViewController::SuccessPayViewController(QWidget* parent) : BaseViewController(parent) {}

void SuccessPayViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    setTitle(QStringLiteral("支付成功"));
    // The guard makes the back handler do nothing if the page has been deleted before it runs.
    QPointer<SuccessPayViewController> guard(this);
    setupNavigationBackButtonEvent([guard] {
        if (guard && guard->navigationController())
            guard->navigationController()->popToRootViewController(true);
    });

    m_banner = makeLabel(this, 20, Brand::color(), Qt::AlignHCenter);
    m_banner->setText(QStringLiteral("支付成功"));
    m_dodCaption = makeLabel(this, 15, QColor(102, 102, 102), Qt::AlignRight);
    m_dodCaption->setText(QStringLiteral("获得DOD："));
    m_getDODLaebl = makeLabel(this, 15, Brand::color());
    // Caption order matters. Caption i pairs with values[i], both for accessibility and for the
    // layout rows in layoutViews.
    for (const QString& caption : {QStringLiteral("商家名称"), QStringLiteral("订单编号"), QStringLiteral("消费金额"),
                                   QStringLiteral("实付金额"), QStringLiteral("支付方式"), QStringLiteral("支付时间")}) {
        m_captions << makeLabel(this, 14, QColor(102, 102, 102));
        m_captions.last()->setText(caption);
    }
    m_storeNameLabel = makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight);
    m_orderNumLabel = makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight);
    m_goodsMoneyLabel = makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight);
    m_lastPayMoneyLabel = makeLabel(this, 14, Brand::color(), Qt::AlignRight);
    m_paywayNameLabel = makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight);
    m_payMoneyTimeLabel = makeLabel(this, 14, QColor(51, 51, 51), Qt::AlignRight);

    m_lookOrderButton = new QPushButton(QStringLiteral("查看订单"), this);
    m_lookOrderButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: rgb(223, 68, 77);"
                                                    " border: 1px solid rgb(223, 68, 77); border-radius: 3px; font-size: 15px; }"));
    m_evaluateButton = new QPushButton(QStringLiteral("去评价"), this);
    m_evaluateButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                   " border-radius: 3px; font-size: 15px; }")
                                        .arg(Brand::color().name()));
    for (QPushButton* button : {m_lookOrderButton, m_evaluateButton}) {
        button->setAccessibleName(button->text());
        button->setCursor(Qt::PointingHandCursor);
    }
    // Only tag 1 is tested in buttonClicked, so tag 2 reaches the evaluate branch as "any other".
    connect(m_lookOrderButton, &QPushButton::clicked, this, [this] { buttonClicked(1); });
    connect(m_evaluateButton, &QPushButton::clicked, this, [this] { buttonClicked(2); });

    Accessibility::makeFigure(m_getDODLaebl, m_dodCaption);
    QLabel* values[] = {m_storeNameLabel, m_orderNumLabel, m_goodsMoneyLabel,
                        m_lastPayMoneyLabel, m_paywayNameLabel, m_payMoneyTimeLabel};
    // Each value label is tied to its caption for assistive technology. values[] must keep the
    // caption list's order, or a reader would announce the wrong caption.
    for (int i = 0; i < 6; ++i)
        Accessibility::makeFigure(values[i], m_captions[i]);

    // An order paid from the list or its detail comes with the server's
    // keys, not the confirmation screen's: the same figures under their names.
    m_getDODLaebl->setText(PayOrderRecord::text(m_orderInfo, PayOrderRecord::has(m_orderInfo, QStringLiteral("myDOD"))
                                                                 ? QStringLiteral("myDOD")
                                                                 : QStringLiteral("dod")));
    m_storeNameLabel->setText(PayOrderRecord::storeNameForHeader(m_orderInfo));
    m_paywayNameLabel->setText(PayOrderRecord::text(m_orderInfo, QStringLiteral("paywayName")));
    m_orderNumLabel->setText(PayOrderRecord::text(m_orderInfo, QStringLiteral("order_sn")));
    m_lastPayMoneyLabel->setText(yuan(m_orderInfo, QStringLiteral("pay_amount")));
    // The consumed amount takes "goodsMoney" when it holds a value, else "goods_amount"; yuan then
    // adds the unit or leaves the label blank.
    m_goodsMoneyLabel->setText(yuan(m_orderInfo, PayOrderRecord::has(m_orderInfo, QStringLiteral("goodsMoney"))
                                                      ? QStringLiteral("goodsMoney")
                                                      : QStringLiteral("goods_amount")));
    m_payMoneyTimeLabel->setText(PayOrderRecord::text(m_orderInfo, QStringLiteral("currentTime")));
    // A resize that came before the widgets existed was skipped by layoutViews' early return, so
    // this call places them the first time.
    layoutViews();
}

void SuccessPayViewController::buttonClicked(int tag)
{
    NavigationController* navigation = navigationController();
    // With no navigation controller, a click does nothing.
    if (!navigation)
        return;
    // Any tag but 1 opens evaluation with the whole order map; tag 1 opens the detail by
    // "order_id".
    if (tag != 1) {
        auto* evaluate = new EvaluateViewController;
        evaluate->setOrderInfo(m_orderInfo);
        navigation->pushViewController(evaluate, true);
        return;
    }
    auto* detail = new OrderDetailViewController;
    detail->setOrderId(PayOrderRecord::text(m_orderInfo, QStringLiteral("order_id")));
    // The evaluation status is always passed as the string "0", whatever the order holds.
    detail->setEvaluationStatus(QStringLiteral("0"));
    navigation->pushViewController(detail, true);
}

void SuccessPayViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    layoutViews();
}

void SuccessPayViewController::layoutViews()
{
    // resizeEvent can fire before viewDidLoad has built the widgets; without the banner none of
    // the others exist either.
    if (!m_banner)
        return;
    const int w = width();
    // The DOD row splits the width in half. The two buttons share what is left after 40-pixel side
    // margins and a 40-pixel gap. At width 375 each button is (375 - 120) / 2 = 127 wide, the left
    // one at x 40 and the right one at 375 - 40 - 127 = 208.
    m_getDODLableContraintW = w / 2;
    m_buttonConstraintW = (w - 120) / 2;
    m_banner->setGeometry(0, 20, w, 30);
    m_dodCaption->setGeometry(0, 55, w - m_getDODLableContraintW, 24);
    m_getDODLaebl->setGeometry(w - m_getDODLableContraintW, 55, m_getDODLableContraintW, 24);
    QLabel* values[] = {m_storeNameLabel,   m_orderNumLabel,   m_goodsMoneyLabel,
                        m_lastPayMoneyLabel, m_paywayNameLabel, m_payMoneyTimeLabel};
    // Rows start at y 100 and step by 36, so they sit at 100, 136 and so on up to 280. The loop
    // ends with y at 316, and the buttons go at 336.
    int y = 100;
    for (int i = 0; i < 6; ++i, y += 36) {
        m_captions[i]->setGeometry(20, y, 80, 24);
        values[i]->setGeometry(100, y, w - 120, 24);
    }
    y += 20;
    m_lookOrderButton->setGeometry(40, y, m_buttonConstraintW, 40);
    m_evaluateButton->setGeometry(w - 40 - m_buttonConstraintW, y, m_buttonConstraintW, 40);
    // This must run after the time label has been given its width above, because the fit is
    // measured against that width.
    fitTimeLabelFont();
}

void SuccessPayViewController::fitTimeLabelFont()
{
    // The time shrinks to fit its width rather than being cut off.
    QFont font = m_payMoneyTimeLabel->font();
    // It starts again from 14 pixels each time, so a wider layout can grow the font back.
    font.setPixelSize(14);
    // The font steps down one pixel while the text is wider than the label and stops at 8 pixels,
    // even if the text still does not fit.
    while (font.pixelSize() > 8
           && QFontMetrics(font).horizontalAdvance(m_payMoneyTimeLabel->text()) > m_payMoneyTimeLabel->width())
        font.setPixelSize(font.pixelSize() - 1);
    m_payMoneyTimeLabel->setFont(font);
}
