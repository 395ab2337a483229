/*
 * Builds the confirmation widget, which shows a BillSummary's figures, lets the member apply
 * coupons and submits the order. Coupon edits pass MoneyFieldValidator's keystroke rules;
 * checkCoupon then asks CouponCalculator whether the amount fits both the balance and the allowed
 * share, and updates the final amount to pay. Submitting checks the coupon again, builds
 * parameters from the labels' texts, and posts them with a write key and a time stamp kept in one
 * process-wide BillSubmission. On success it posts RefreshInfo and pushes the payment screen with
 * the pending order.
 */
#include "stores/order/SureOrderHeaderView.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"
#include "core/shell/Brand.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/order/BillCalculator.h"
#include "stores/order/MoneyFieldValidator.h"
#include "stores/order/OrderLinks.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = Window::kWidth;
constexpr int kRow = 36;

// One order per bill: a confirmation of the same figures after a submit
// whose answer was lost asks for that order again, with its first time
// stamp, even from a new confirmation screen (the member went back to the
// bill and confirmed it again).
struct BillSubmission {
    // Derives the request key from the parameters; it is settled once an answer or an error
    // arrives.
    WriteKey key;
    // The key that the stored time stamp belongs to; a different key gets a new time stamp.
    QString subtimeKey;
    QString subtime;
};

BillSubmission& lastSubmission()
{
    // A function-local static, shared by every confirmation view for the life of the process.
    static BillSubmission submission;
    return submission;
}

QLabel* caption(const QString& text, QWidget* parent, int y)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(15, y, 150, kRow);
    label->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 15px;"));
    return label;
}

QLabel* figure(QLabel* caption, QWidget* parent, int y, const QColor& colour = QColor(51, 51, 51))
{
    auto* label = new QLabel(parent);
    label->setGeometry(kWidth / 2, y, kWidth / 2 - 15, kRow);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(colour.name()));
    Accessibility::makeFigure(label, caption);
    return label;
}

} // namespace

SureOrderHeaderView::SureOrderHeaderView(QWidget* parent) : QWidget(parent)
{
    build();
}

SureOrderHeaderView* SureOrderHeaderView::initWithData(const BillSummary& bill, QWidget* parent)
{
    auto* view = new SureOrderHeaderView(parent);
    view->initData(bill);
    return view;
}

void SureOrderHeaderView::build()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // Five figure rows stack in 36 px steps (total 0, excluded 36, saved 72, should-pay 108,
    // reward 144). The coupon row follows at 180, the note at 216, the final amount at 240 and the
    // button at 292.
    int y = 0;
    m_totalLabel = figure(caption(QStringLiteral("消费总额"), this, y), this, y);
    y += kRow;
    m_extraLabel = figure(caption(QStringLiteral("不参与优惠金额"), this, y), this, y);
    y += kRow;
    m_savedLabel = figure(caption(QStringLiteral("已优惠"), this, y), this, y);
    y += kRow;
    m_shouldPayLabel = figure(caption(QStringLiteral("应付金额"), this, y), this, y);
    y += kRow;
    m_dodLabel = figure(caption(QStringLiteral("可获得DOD"), this, y), this, y);
    y += kRow;

    m_vouchersLabel = new QLabel(this);
    m_vouchersLabel->setGeometry(15, y, 170, kRow);
    m_vouchersLabel->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 15px;"));
    Accessibility::makeFigure(m_vouchersLabel, QStringLiteral("可用消费券"));
    m_vouchersField = new QLineEdit(this);
    // The field is inset 4 px at top and bottom of its 36 px row, leaving it 28 high.
    m_vouchersField->setGeometry(kWidth / 2, y + 4, kWidth / 2 - 15, kRow - 8);
    m_vouchersField->setPlaceholderText(QStringLiteral("输入使用的消费券"));
    m_vouchersField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_vouchersField->setStyleSheet(QStringLiteral("QLineEdit { font-size: 14px; }"));
    m_vouchersField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_vouchersField->setAccessibleName(QStringLiteral("使用消费券"));
    // Coupons are money: the same keystroke rules as the bill's fields, so
    // a negative, non-numeric or sub-cent amount never stands in the field.
    m_vouchersValidator = new MoneyFieldValidator(m_vouchersField);
    m_vouchersValidator->refused = [](const QString& tip) { Helper::showTip(tip); };
    connect(m_vouchersField, &QLineEdit::textEdited, this, [this] { textFieldEditingChanged(); });
    // Return only drops focus, because the check already ran on each edit.
    connect(m_vouchersField, &QLineEdit::returnPressed, m_vouchersField, &QWidget::clearFocus);
    y += kRow;
    m_couponRateLabel = new QLabel(this);
    m_couponRateLabel->setGeometry(15, y, kWidth - 30, 24);
    m_couponRateLabel->setStyleSheet(QStringLiteral("color: rgb(153, 153, 153); font-size: 12px;"));
    Accessibility::makeFigure(m_couponRateLabel, QStringLiteral("消费券说明"));
    y += 24;
    m_lastMoneyLabel = figure(caption(QStringLiteral("实付金额"), this, y), this, y, Brand::color());
    y += kRow + 16;

    auto* sure = new CustomButton(15, y, kWidth - 30, 44, Brand::color(), Qt::white, 17, QStringLiteral("提交订单"),
                                  QPixmap(), this);
    sure->setCornerRadius(5);
    m_sureButton = sure;
    connect(m_sureButton, &QPushButton::clicked, this, [this] { sureButtonClicked(); });
    // The height is 292 + 44 + 16 = 352.
    resize(kWidth, y + 44 + 16);
}

void SureOrderHeaderView::initData(const BillSummary& bill)
{
    m_vouchersVolue = bill.coupon;
    m_couponRate = bill.couponRate;
    // The rate is kept twice: m_couponRate goes to the calculator and m_couponMaxRate into the
    // over-share tip.
    m_couponMaxRate = bill.couponRate;
    m_storeId = bill.store_id;
    m_brokerageValue = bill.brokerage_value;

    m_totalLabel->setText(bill.totalMoney);
    m_extraLabel->setText(bill.extraMoney);
    m_savedLabel->setText(bill.subtractiveMoney);
    m_shouldPayLabel->setText(bill.shouldPayMoney);
    m_dodLabel->setText(bill.getDodVolue);
    // An unreadable balance shows as 0 available; checkCoupon still measures against the raw text.
    const auto balance = BillDecimal::parse(m_vouchersVolue);
    m_vouchersLabel->setText(QStringLiteral("可用消费券:%1")
                                 .arg(BillCalculator::moneyText(balance ? balance->toCentsHalfUp() : 0)));
    m_couponRateLabel->setText(QStringLiteral("*注：不超过订单应付金额的%1").arg(bill.couponRate));
    // Until a coupon is accepted, the final amount equals the amount to pay.
    m_lastMoneyLabel->setText(m_shouldPayLabel->text());
}

bool SureOrderHeaderView::checkCoupon()
{
    // The coupon text is measured against the displayed amount to pay, the balance text and the
    // rate.
    const CouponCalculator::Result r =
        CouponCalculator::check(m_vouchersField->text(), m_shouldPayLabel->text(), m_vouchersVolue, m_couponRate);
    if (r.verdict == CouponCalculator::Verdict::Accepted) {
        m_lastMoneyLabel->setText(BillCalculator::moneyText(r.lastPay));
        return true;
    }
    // A refused coupon is cleared through the validator, past the rules and without a textEdited,
    // so this check does not run again.
    m_vouchersValidator->setText(QString());
    // Any verdict other than the two limits is reported as unreadable input.
    if (r.verdict == CouponCalculator::Verdict::OverBalance)
        Helper::showTip(QStringLiteral("可用消费券不足"));
    else if (r.verdict == CouponCalculator::Verdict::OverShare)
        Helper::showTip(QStringLiteral("消费券不超过应付金额的%1").arg(m_couponMaxRate));
    else
        Helper::showTip(QStringLiteral("只能输入数字和小数点"));
    // After a refusal the final amount falls back to the full amount to pay, which matches the now
    // empty field.
    m_lastMoneyLabel->setText(m_shouldPayLabel->text());
    return false;
}

void SureOrderHeaderView::textFieldEditingChanged()
{
    checkCoupon();
}

void SureOrderHeaderView::sureButtonClicked()
{
    // The coupon is judged again: only an amount within both limits is sent.
    if (!checkCoupon())
        return;
    // The check applies to the final amount after coupons, as the label shows it.
    if (!CouponCalculator::isPayable(m_lastMoneyLabel->text())) {
        Helper::showTip(QStringLiteral("实付金额应大于5元"));
        return;
    }
    requestSubmitOrder();
}

QVariantMap SureOrderHeaderView::orderParameters() const
{
    // Every figure is sent as the label text the member saw; "coupons" is the field text, which is
    // empty when no coupon is used.
    return {
        {QStringLiteral("store_id"), m_storeId},
        {QStringLiteral("goods_amount"), m_totalLabel->text()},
        {QStringLiteral("norebate"), m_extraLabel->text()},
        {QStringLiteral("discount"), m_savedLabel->text()},
        {QStringLiteral("order_amount"), m_shouldPayLabel->text()},
        {QStringLiteral("dod"), m_dodLabel->text()},
        {QStringLiteral("coupons"), m_vouchersField->text()},
        {QStringLiteral("pay_amount"), m_lastMoneyLabel->text()},
        {QStringLiteral("order_from"), QStringLiteral("5")},
        {QStringLiteral("brokerage_value"), m_brokerageValue},
        {QStringLiteral("user_id"), UserEntityPart::getInstance().getUserId()},
    };
}

void SureOrderHeaderView::requestSubmitOrder()
{
    QVariantMap parameters = orderParameters();
    BillSubmission& submission = lastSubmission();
    // Equal parameters give an equal key, so resubmitting identical figures reuses the first time
    // stamp; any changed figure, the coupon included, starts a new one.
    const QString key = submission.key.keyFor(parameters);
    if (key != submission.subtimeKey) {
        submission.subtimeKey = key;
        // Milliseconds since the epoch, as text.
        submission.subtime = QString::number(QDateTime::currentMSecsSinceEpoch());
    }
    parameters.insert(QStringLiteral("subtime"), submission.subtime);
    // The button stays disabled until one of the three callbacks runs, so a second tap cannot send
    // a parallel request.
    m_sureButton->setEnabled(false);
    showLoading(true);
    NetRequest::getInstance().postJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=order&act=sub_order"), parameters, key, this,
        [this](const NetReply& reply) {
            // Settling marks the key as answered, whatever the status.
            lastSubmission().key.settle();
            showLoading(false);
            m_sureButton->setEnabled(true);
            // The server's message shows first, even when the status is not 1; the upgrade tip
            // then follows it.
            Helper::showTip(Json::text(Json::at(reply, "msg")));
            const QJsonValue data = Json::at(reply, "data");
            if (Json::integer(Json::at(reply, "status")) != 1) {
                Helper::showTip(QStringLiteral("会员系统升级中，建议不使用消费券进行支付"));
                return;
            }
            // The server made the order: go on even when it described none,
            // with the figures the customer saw.
            QVariantMap pending = Json::object(data).toVariantMap();
            // The shown figures replace any reply entries with the same names.
            pending.insert(QStringLiteral("goodsMoney"), m_totalLabel->text());
            pending.insert(QStringLiteral("myDOD"), m_dodLabel->text());
            pending.insert(QStringLiteral("store_id"), m_storeId);
            pending.insert(QStringLiteral("pay_amount"), m_lastMoneyLabel->text());
            submitted(pending);
        },
        [this](const NetError&) {
            lastSubmission().key.settle();
            showLoading(false);
            m_sureButton->setEnabled(true);
        },
        // The key stays: the next tap asks for this order, made or not.
        [this] {
            showLoading(false);
            m_sureButton->setEnabled(true);
        });
}

void SureOrderHeaderView::showLoading(bool on)
{
    // Loading shows only when the owning screen is a BaseViewController; otherwise nothing
    // happens.
    auto* screen = qobject_cast<BaseViewController*>(owningViewController(this));
    if (!screen)
        return;
    if (on)
        screen->showLoading();
    else
        screen->hideLoading();
}

void SureOrderHeaderView::submitted(const QVariantMap& pendingOrder)
{
    ViewController* screen = owningViewController(this);
    NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    // RefreshInfo goes out even when there is no navigation stack to push the payment screen onto.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
    if (navigation)
        order::pushPayment(navigation, m_storeId, pendingOrder);
}
