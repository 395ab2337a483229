/*
 * Loads one order by its id and turns it into the detail screen: a store header, a table of title
 * and value rows, a footer with the amount and the order's buttons, and a call bar for orders
 * awaiting sign-off. viewDidLoad builds the table and the hidden bar, then sends the request. Each
 * answer with status 1 rebuilds the header, rows and footer from scratch. Rereads go through a
 * ShopRetry, which hears of each answer, hears of failures only for rereads, and is asked to try
 * again whenever the screen appears. Cancelling runs from the footer's block, through a confirming
 * alert, to the cancel request.
 */
#include "personal/order/OrderDetailViewController.h"

#include "core/views/CallSellerView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/entity/UserEntityPart.h"
#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/network/ShopRetry.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "personal/order/OrderDetailCell.h"
#include "personal/order/OrderDetailFootView.h"
#include "personal/order/OrderDetailHeaderView.h"
#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace {
const QString kDetailPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_order_info");
const QString kCancelPath = QStringLiteral("plugins/appapi/index.php?app=order&act=cancel_order");
const QString kDetailCell = QStringLiteral("myCell");
const QString kConfirmCancel = QStringLiteral("确定要取消这个订单吗？");
constexpr int kBottomBarHeight = 40;
} // namespace

OrderDetailViewController::OrderDetailViewController(QWidget* parent) : BaseViewController(parent) {}

void OrderDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("订单详情"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 239));
    setPalette(pal);

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("订单详情"));
    m_tableView->setDataSource(this);
    m_tableView->setRowHeight(OrderDetailCell::kHeight);
    m_tableView->setPalette(pal);

    m_bottomBgView = new QWidget(this);
    m_bottomBgView->setFixedHeight(kBottomBarHeight);
    auto* bar = new QVBoxLayout(m_bottomBgView);
    bar->setContentsMargins(0, 0, 0, 0);
    m_contactButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 16, QStringLiteral("联系商家"), QPixmap(),
                                       m_bottomBgView);
    m_contactButton->setAccessibleName(m_contactButton->text());
    m_contactButton->setMinimumHeight(kBottomBarHeight);
    bar->addWidget(m_contactButton);
    connect(m_contactButton, &QPushButton::clicked, this, [this] { contactButtonClicked(); });
    m_bottomBgView->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tableView, 1);
    layout->addWidget(m_bottomBgView);

    // A reread asks quietly and reports its failures to the retry object.
    m_reread = new ShopRetry(this, [this] { requestDetail(true); });
    requestDetail();
}

void OrderDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // A reread left waiting by a failure is tried again each time the screen comes back.
    if (m_reread)
        m_reread->attemptIfWaiting();
}

void OrderDetailViewController::requestDetail(bool again)
{
    // Every opener names the order; without one there is nothing to show.
    if (m_orderId.isEmpty()) {
        DTRACE(QStringLiteral("order detail opened without an order id"));
        return;
    }
    showLoading();
    auto answered = [this](const NetReply& reply) {
        hideLoading();
        m_reread->answered();
        // Any status other than 1 leaves the screen as it was, with no message here.
        if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1)
            return;
        m_orderDetailInfo = OrderDetailInfo::fromValue(Json::at(reply, QStringLiteral("data")));
        buildScreen();
    };
    // A first load that fails is not handed to the retry object, so it is not repeated when the
    // screen reappears.
    auto unanswered = [this, again](const NetError&) {
        hideLoading();
        if (again)
            m_reread->unanswered();
    };
    const QVariantMap order{{QStringLiteral("order_id"), m_orderId}};
    // The first load uses the request with its usual tip; rereads use the one without.
    if (again)
        NetRequest::getInstance().getJsonWithoutTip(kDetailPath, order, this, answered, unanswered);
    else
        NetRequest::getInstance().getJsonWithUrl(kDetailPath, order, this, answered, unanswered);
}

void OrderDetailViewController::buildScreen()
{
    // 1. The store.
    if (!m_orderDetailInfo.storeInfo().isEmpty()) {
        m_headerView = new OrderDetailHeaderView(m_orderDetailInfo.record(), true);
        m_tableView->setTableHeaderView(m_headerView);
    } else {
        m_tableView->setTableHeaderView(nullptr);
    }
    // 2. The rows.
    buildRows();
    m_tableView->reloadData();
    // 3. The footer, with the appraisal state the opener knew.
    QJsonObject record = m_orderDetailInfo.record();
    // The opener's appraisal state, when given, overrides the server's, because the footer reads
    // it only at construction.
    if (!m_evaluationStatus.isNull())
        record.insert(QStringLiteral("evaluation_status"), m_evaluationStatus);
    m_footView = new OrderDetailFootView(record);
    // The block may outlive this screen; through the guard it then does nothing.
    QPointer<OrderDetailViewController> guard(this);
    m_footView->setCancelOrderBlock([guard] {
        if (guard)
            guard->cancelOrderFlow();
    });
    m_tableView->setTableFooterView(m_footView);
    // 4. The call bar while the order awaits the member's sign-off.
    m_isEvaluation = m_orderDetailInfo.status() == OrderDetailInfo::AwaitingSignOff;
    // The bar shows only for status 3 and is hidden for every other state, including on rebuilds.
    m_bottomBgView->setVisible(m_isEvaluation);
}

void OrderDetailViewController::buildRows()
{
    const OrderDetailInfo& order = m_orderDetailInfo;
    auto info = [&](const char* key) { return order.text(QLatin1String(key)); };
    // Amounts read through Money: what it cannot read shows as a missing one.
    auto amount = [&](const char* key) { return Money::text(order.record().value(QLatin1String(key))); };
    const qint64 status = order.status();
    m_orderDeatilArray.clear();
    m_orderDeatilArray << Row{QStringLiteral("订单号:"), info("order_sn")};
    m_orderDeatilArray << Row{QStringLiteral("提交时间:"), info("add_time")};
    // Its value is the record's text, but the cell counts from secondsLeft instead.
    if (status == OrderDetailInfo::AwaitingPayment)
        m_orderDeatilArray << Row{QStringLiteral("剩余时间:"), info("remaining_time"), true};
    m_orderDeatilArray << Row{QStringLiteral("应付金额:"),
                              QStringLiteral("%1(不参与优惠%2元)").arg(amount("goods_amount"), amount("norebate"))};
    m_orderDeatilArray << Row{QStringLiteral("优惠金额:"), QStringLiteral("%1元").arg(amount("store_discount"))};
    // Cut to two decimals after Money::text has rendered it.
    m_orderDeatilArray << Row{QStringLiteral("可返DOD:"), OrderDetailInfo::dodText(amount("dod"))};
    m_orderDeatilArray << Row{QStringLiteral("消费券:"), QStringLiteral("%1元").arg(amount("chuprice"))};
    // Only a paid order shows what was paid, how and when.
    if (status == OrderDetailInfo::Paid) {
        m_orderDeatilArray << Row{QStringLiteral("实付金额:"), QStringLiteral("%1元").arg(amount("pay_amount"))};
        m_orderDeatilArray << Row{QStringLiteral("支付方式:"), OrderDetailInfo::paymentName(info("payment_code"))};
        m_orderDeatilArray << Row{QStringLiteral("支付时间:"), info("pay_time")};
    }
}

void OrderDetailViewController::cancelOrderFlow()
{
    // The guard stops a confirmation tapped after the screen is gone from sending anything.
    auto* alert = new CustomSimpleAlertView(kConfirmCancel);
    alert->setOwner(this);
    alert->setSureButtonBlock([guard = QPointer<OrderDetailViewController>(this)] {
        if (guard)
            guard->requestCancel();
    });
    alert->show();
}

void OrderDetailViewController::requestCancel()
{
    // The cancel request names the order by its "order_sn", together with the member's id.
    const QVariantMap parameters{
        {QStringLiteral("order_id"), m_orderDetailInfo.orderSn()},
        {QStringLiteral("user_id"), UserEntityPart::getInstance().getUserId()},
    };
    showLoading();
    // The key made from these parameters is settled on answer and on failure alike.
    NetRequest::getInstance().getJsonWithUrl(kCancelPath, parameters, m_cancelKey.keyFor(parameters), this,
                                             [this](const NetReply& reply) {
        m_cancelKey.settle();
        hideLoading();
        // The server answers a cancelled order with "status" 0.
        const QJsonValue status = Json::at(reply, QStringLiteral("status"));
        // A null status, or any status but 0, is treated as not cancelled and changes nothing.
        if (Json::isNull(status) || Json::integer(status) != 0)
            return;
        Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
        // With a cancel callback, the opener is told and this screen closes; the detail is not
        // read again.
        if (m_cancelOrder) {
            m_cancelOrder();
            if (NavigationController* navigation = navigationController())
                navigation->popViewController(true);
            return;
        }
        // Staying: the order as it is now, not the buttons of an open one.
        requestDetail();
    },
    [this](const NetError&) {
        m_cancelKey.settle();
        hideLoading();
    },
    // Cancelled or not, the order shows what the shop holds.
    [this] {
        hideLoading();
        requestDetail(true);
    });
}

void OrderDetailViewController::contactButtonClicked()
{
    // The seller's number comes from "tel" in the store record.
    auto* callView = new CallSellerView(m_orderDetailInfo.storeTel());
    callView->setOwner(this);
    callView->attach(keyWindow());
    callView->show();
}

int OrderDetailViewController::numberOfRows(TableView*, int)
{
    // The rows built by the last answer; there are none before any answer.
    return int(m_orderDeatilArray.size());
}

QWidget* OrderDetailViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const int row = indexPath.row;
    // Rows outside the list give no cell.
    if (row < 0 || row >= m_orderDeatilArray.size())
        return nullptr;
    auto* cell = static_cast<OrderDetailCell*>(table->dequeueReusableCell(kDetailCell));
    if (!cell) {
        cell = new OrderDetailCell;
        cell->setReuseIdentifier(kDetailCell);
    }
    const Row& data = m_orderDeatilArray.at(row);
    // Each fill restarts the countdown from the record's seconds, so a reload or rebuild counts
    // from the value the server last sent.
    if (data.countdown)
        cell->setCountdown(data.title, m_orderDetailInfo.secondsLeft());
    else
        cell->setRow(data.title, data.info);
    return cell;
}

int OrderDetailViewController::heightForRow(TableView*, const IndexPath&)
{
    return OrderDetailCell::kHeight;
}
