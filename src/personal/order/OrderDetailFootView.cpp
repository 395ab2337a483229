/*
 * Builds the order footer once from the record. The order's state and seconds left are read at
 * construction and decide which parts show and how tall the footer is: 140 with pay and cancel,
 * 100 otherwise. A "TimeOut" zeroes the time and greys the two open buttons. They stay clickable,
 * but their handlers check the time and only show a tip. Pay and appraise push their screens onto
 * the navigation stack of the controller holding the footer. Cancel hands off to the block the
 * screen sets.
 */
#include "personal/order/OrderDetailFootView.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/shell/Brand.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/order/OrderDetailInfo.h"
#include "personal/pay/PayMoneyViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QLabel>

namespace {
constexpr int kOpenHeight = 140;
constexpr int kHeight = 100;
constexpr int kMargin = 15;
const QColor kNoTime(156, 156, 156);
const QColor kTimedOut(100, 100, 100);
const QString kPayTooLate = QStringLiteral("订单已超时，请重新下单!");
const QString kCancelTooLate = QStringLiteral("订单超时,已自动取消!");
} // namespace

OrderDetailFootView::OrderDetailFootView(const QJsonObject& orderInfo, QWidget* parent)
    : QWidget(parent), m_orderInfo(orderInfo)
{
    // OrderDetailInfo maps a null "status" to 0, which falls to the default case below.
    const OrderDetailInfo order(orderInfo);
    m_orderType = int(order.status());
    m_remainingTime = order.secondsLeft();

    m_payMoneyBgView = new QWidget(this);
    m_payMoneyBgView->setAutoFillBackground(true);
    QPalette pal = m_payMoneyBgView->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_payMoneyBgView->setPalette(pal);
    m_payMoneyCaption = makeLabel(m_payMoneyBgView, 14, QColor(102, 102, 102));
    m_payMoneyCaption->setText(m_orderType == OrderDetailInfo::AwaitingPayment ? QStringLiteral("需支付:")
                                                                                  : QStringLiteral("实付金额:"));
    m_payMoneyLabel = makeLabel(m_payMoneyBgView, 18, Brand::color(), Qt::AlignRight);
    m_payMoneyLabel->setText(Money::text(orderInfo.value(QStringLiteral("pay_amount"))));
    Accessibility::makeFigure(m_payMoneyLabel, m_payMoneyCaption);

    m_gotoPayMoneyButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 16, QStringLiteral("去支付"), QPixmap(), this);
    m_cancelButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 16, QStringLiteral("取消订单"), QPixmap(), this);
    m_evaluateButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 16, QStringLiteral("去评价"), QPixmap(), this);
    for (CustomButton* button : {m_gotoPayMoneyButton, m_cancelButton, m_evaluateButton}) {
        button->setCornerRadius(5);
        button->setAccessibleName(button->text());
    }
    connect(m_gotoPayMoneyButton, &QPushButton::clicked, this, [this] { goToPayMoneyButtonClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    connect(m_evaluateButton, &QPushButton::clicked, this, [this] { goToEvaluate(); });

    // Any value other than the text "0" counts as already appraised.
    const bool appraised = order.text(QStringLiteral("evaluation_status")) != QLatin1String("0");
    bool payBg = true;
    bool pay = false;
    bool evaluate = false;
    switch (m_orderType) {
    case OrderDetailInfo::AwaitingPayment:
        pay = true;
        break;
    case OrderDetailInfo::Paid:
        evaluate = !appraised;
        break;
    // A refunded order hides the amount box, so its buttons move up to y 20.
    case OrderDetailInfo::Refunded:
        payBg = false;
        evaluate = !appraised;
        break;
    default:
        // Awaiting sign-off, closed and any state unknown here: the amount only.
        break;
    }
    m_payMoneyBgView->setVisible(payBg);
    m_gotoPayMoneyButton->setVisible(pay);
    m_cancelButton->setVisible(pay);
    m_evaluateButton->setVisible(evaluate);
    // An order that opens with no time left shows its buttons grey from the start, in a different
    // grey than a timeout while the footer is open.
    if (pay && m_remainingTime <= 0)
        setOpenButtonsColour(kNoTime);
    // The taller height is used only when pay and cancel show.
    resize(Window::kWidth, pay ? kOpenHeight : kHeight);

    // Every "TimeOut" posted to the default centre reaches this footer, whichever row posted it.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("TimeOut"), [this](const QVariant&) { timedOut(); });
}

void OrderDetailFootView::setOpenButtonsColour(const QColor& colour)
{
    m_gotoPayMoneyButton->setBackgroundColor(colour);
    m_cancelButton->setBackgroundColor(colour);
}

void OrderDetailFootView::timedOut()
{
    m_remainingTime = 0;
    setOpenButtonsColour(kTimedOut);
}

void OrderDetailFootView::goToPayMoneyButtonClicked()
{
    // Guards a direct call, since the button is only visible while payment is awaited.
    if (m_orderType != OrderDetailInfo::AwaitingPayment)
        return;
    if (m_remainingTime <= 0) {
        Helper::showTip(kPayTooLate);
        return;
    }
    // Without a navigation controller above the footer, the tap does nothing.
    ViewController* holder = owningViewController(this);
    NavigationController* navigation = holder ? holder->navigationController() : nullptr;
    if (!navigation)
        return;
    auto* pay = new PayMoneyViewController;
    pay->setOrderInfo(m_orderInfo.toVariantMap());
    pay->setStoreId(Json::text(m_orderInfo.value(QStringLiteral("seller_id"))));
    // The pay screen gets the whole order as a map and the store id from "seller_id".
    navigation->pushViewController(pay, true);
}

void OrderDetailFootView::cancelButtonClicked()
{
    // The order type is not checked here; the button only shows while payment is awaited.
    if (m_remainingTime <= 0) {
        Helper::showTip(kCancelTooLate);
        return;
    }
    if (m_cancelOrderBlock)
        m_cancelOrderBlock();
}

void OrderDetailFootView::goToEvaluate()
{
    ViewController* holder = owningViewController(this);
    NavigationController* navigation = holder ? holder->navigationController() : nullptr;
    if (!navigation)
        return;
    auto* evaluate = new EvaluateViewController;
    evaluate->setOrderInfo(m_orderInfo.toVariantMap());
    navigation->pushViewController(evaluate, true);
}

void OrderDetailFootView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    m_payMoneyBgView->setGeometry(0, 10, w, 44);
    m_payMoneyCaption->setGeometry(kMargin, 0, 100, 44);
    m_payMoneyLabel->setGeometry(kMargin + 100, 0, w - 2 * kMargin - 100, 44);
    // The amount box sits at y 10 and is 44 high, so the buttons start 12 below it, at 66.
    const int buttonY = m_payMoneyBgView->isVisible() || m_orderType == OrderDetailInfo::AwaitingPayment ? 66 : 20;
    if (m_orderType == OrderDetailInfo::AwaitingPayment) {
        // At width 375 each half is 165 wide: cancel starts at 15 and pay at 195, leaving 15
        // between them and at each edge.
        const int half = (w - 3 * kMargin) / 2;
        m_cancelButton->setGeometry(kMargin, buttonY, half, 44);
        m_gotoPayMoneyButton->setGeometry(2 * kMargin + half, buttonY, half, 44);
    }
    // Laid out in every state; it stays hidden unless the order can be appraised.
    m_evaluateButton->setGeometry(kMargin, buttonY, w - 2 * kMargin, 40);
}
