/*
 * Runs the payment screen for one order: a header with the order's terms, a two-row route table,
 * and a bottom bar with the amount and pay button. viewDidLoad sends three independent requests
 * and arms a deadline that stops paying when time runs out. surePay hands the chosen route's
 * parameters to PayHelper. Success opens SuccessPayViewController, while a failure or unknown
 * outcome asks the shop's order through requestPaidState, retried by m_paidRetry. The flags
 * m_expired, m_paid, m_outcomeUnknown and m_payAfterCheck are shared by these paths and keep each
 * from running twice.
 */
#include "personal/pay/PayMoneyViewController.h"

#include "common/Helper.h"
#include "common/views/ReloadView.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "core/network/ShopRetry.h"
#include "core/pay/PayHelper.h"
#include "core/shell/Brand.h"
#include "personal/order/OrderDetailInfo.h"
#include "personal/pay/PayMoneyCell.h"
#include "personal/pay/PayMoneyHeaderView.h"
#include "personal/pay/PayOrderRecord.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/MessagingPayService.h"
#include "platform/image/ImageView.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kBottomBarHeight = 50;
constexpr int kRowHeight = 50;
constexpr int kRetryHeaderHeight = 150;
constexpr int kOutcomeLineHeight = 32;
// Same default time that PayMoneyHeaderView uses when the record has no remaining_time.
constexpr qint64 kNewOrderSeconds = 1800;
const QString kConfirmingText = QStringLiteral("支付结果确认中…");
const QString kStillConfirming = QStringLiteral("支付结果确认中,请稍后再试");
const QString kPayWayCell = QStringLiteral("PayMoneyCell");
const QString kOrderInfoPath = QStringLiteral("plugins/appapi/index.php?app=member&act=get_order_info");

// The shop's replies report success as status 1; any other value counts as failure.
bool isSuccess(const NetReply& reply) { return Json::integer(Json::at(reply, "status")) == 1; }

// The cell number each row shows, and the route a tap on it chooses.
int cellNumberForRow(int row) { return row == 0 ? 0 : 2; }
} // namespace

PayMoneyViewController::PayMoneyViewController(QWidget* parent) : BaseViewController(parent) {}

void PayMoneyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);

    m_tableView = new TableView(this);
    m_tableView->setDataSource(this);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) { didSelectRow(indexPath); });

    m_bottomBar = new QWidget(this);
    m_bottomBar->setAutoFillBackground(true);
    QPalette barPal = m_bottomBar->palette();
    barPal.setColor(QPalette::Window, Qt::white);
    m_bottomBar->setPalette(barPal);
    m_actualCaption = new QLabel(QStringLiteral("实付金额："), m_bottomBar);
    m_actualMoneyLabel = new QLabel(m_bottomBar);
    m_actualMoneyLabel->setStyleSheet(QStringLiteral("color: rgb(246, 65, 64); font-size: 18px;"));
    Accessibility::makeFigure(m_actualMoneyLabel, m_actualCaption);
    m_surePayButton = new QPushButton(QStringLiteral("确认支付"), m_bottomBar);
    m_surePayButton->setAccessibleName(QStringLiteral("确认支付"));
    m_surePayButton->setCursor(Qt::PointingHandCursor);
    m_surePayButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                  " font-size: 16px; }")
                                       .arg(Brand::color().name()));
    connect(m_surePayButton, &QPushButton::clicked, this, [this] { surePay(); });

    // Lasts while a payment's outcome is not known.
    m_outcomeLine = new QLabel(kConfirmingText, this);
    m_outcomeLine->setAlignment(Qt::AlignCenter);
    m_outcomeLine->setAutoFillBackground(true);
    m_outcomeLine->setStyleSheet(QStringLiteral("background: rgb(255, 246, 230); color: rgb(204, 122, 0);"
                                                " font-size: 14px;"));
    m_outcomeLine->setAccessibleName(kConfirmingText);
    m_outcomeLine->hide();
    // Fed by requestPaidState's failed checks and unsettled "not paid" answers through
    // unanswered(). It is stopped through answered() or cancel() when the outcome is known or a
    // check is started directly.
    m_paidRetry = new ShopRetry(this, [this] { requestPaidState(); });

    setTitle(QStringLiteral("订单支付"));
    // Id 0 means no route is chosen yet: surePay stops with a tip until a row is tapped.
    m_currentPayWayId = 0;
    m_paywayList.clear();
    m_actualMoneyLabel->setText(PayOrderRecord::text(m_orderInfo, QStringLiteral("pay_amount")));

    // The pay button stops working once the time to pay has run out, with
    // or without a header to show it.
    const qint64 remaining = PayMoneyHeaderView::remainingSeconds(m_orderInfo);
    // remainingSeconds gives 0 for an expired record. It gives -1 for a record without a time,
    // which then waits the default 1800 seconds.
    if (remaining == 0)
        orderTimedOut();
    else
        m_deadline = Scheduler::instance().after(double(remaining < 0 ? kNewOrderSeconds : remaining), this,
                                                 [this] { orderTimedOut(); });

    // Side by side; the answers may come in any order.
    requestDODPrice();
    requestPayments();
    requestStoreStatus();
    // The two route rows are drawn at once because numberOfRows is fixed at 2 and does not wait
    // for the payments reply.
    m_tableView->reloadData();
    layoutViews();
}

void PayMoneyViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Coming back to a screen whose header could not load asks again.
    if (m_tableView && !m_headerView && !m_termsOut)
        requestDODPrice();
    // A payment left unknown when the screen was left is checked again on return, unless it is
    // already paid.
    if (m_outcomeUnknown && !m_paid)
        requestPaidState();
    if (NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(Qt::white);
        nav->navigationBar()->setTintColor(Brand::color());
        nav->navigationBar()->setTitleTextColor(Qt::black);
    }
}

void PayMoneyViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    layoutViews();
}

void PayMoneyViewController::layoutViews()
{
    if (!m_tableView)
        return;
    const int w = width();
    const int h = height();
    const int line = m_outcomeLine->isHidden() ? 0 : kOutcomeLineHeight;
    // When shown, the outcome line takes 32 pixels between table and bar. For example, a height of
    // 600 gives a table of 518, the line at 518 and the bar at 550.
    m_tableView->setGeometry(0, 0, w, qMax(0, h - kBottomBarHeight - line));
    m_outcomeLine->setGeometry(0, h - kBottomBarHeight - line, w, line);
    m_bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    m_actualCaption->setGeometry(15, 0, 75, kBottomBarHeight);
    m_actualMoneyLabel->setGeometry(90, 0, qMax(0, w - 220), kBottomBarHeight);
    m_surePayButton->setGeometry(w - 120, 0, 120, kBottomBarHeight);
}

// Requests -----------------------------------------------------------------

void PayMoneyViewController::requestDODPrice()
{
    // Prefers seller_id and falls back to store_id for the store whose terms are asked.
    const QString storeId = PayOrderRecord::has(m_orderInfo, QStringLiteral("seller_id"))
                                ? PayOrderRecord::text(m_orderInfo, QStringLiteral("seller_id"))
                                : PayOrderRecord::text(m_orderInfo, QStringLiteral("store_id"));
    // Marks the request as in flight so viewWillAppear does not send a second one. Both the
    // success path and headerFailed clear the mark.
    m_termsOut = true;
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=member&act=getDODPrice"), {{QStringLiteral("store_id"), storeId}},
        this, [this](const NetReply& reply) {
            if (!isSuccess(reply)) {
                headerFailed();
                return;
            }
            m_termsOut = false;
            const QJsonValue data = Json::at(reply, "data");
            // Only keys that are present and non-null are merged into m_orderInfo, so a missing
            // key keeps the record's own value. They are in place before the header below reads
            // the record.
            for (const char* key : {"consume_coupon", "brokerage_value", "percentage"}) {
                const QJsonValue value = Json::at(data, key);
                if (!Json::isNull(value))
                    m_orderInfo.insert(QString::fromLatin1(key), value.toVariant());
            }
            // A header already shown is kept as it is; a later successful reply only refreshes the
            // merged record.
            if (m_headerView)
                return;
            auto* header = new PayMoneyHeaderView(m_orderInfo);
            // The header's countdown running out takes the same path as the controller's own
            // deadline; orderTimedOut ignores the second call.
            header->timeOutBlock = [this] { orderTimedOut(); };
            m_headerView = header;
            m_tableView->setTableHeaderView(header);
        },
        [this](const NetError&) { headerFailed(); });
}

void PayMoneyViewController::headerFailed()
{
    m_termsOut = false;
    // A failure after the header exists keeps that header. Otherwise one ReloadView is built here
    // and reused for every later failure.
    if (m_headerView)
        return;
    // The amount, order and time left stay unknown: a retry takes their place.
    if (!m_retryHeader) {
        m_retryHeader = new ReloadView([this] { requestDODPrice(); });
        m_retryHeader->setFixedHeight(kRetryHeaderHeight);
    }
    m_tableView->setTableHeaderView(m_retryHeader);
}

void PayMoneyViewController::requestPayments()
{
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=order&act=get_store_payment"),
        {{QStringLiteral("store_id"), m_storeId}}, this,
        [this](const NetReply& reply) {
            hideLoading();
            // A failed reply leaves the route list as it was, and the two fixed rows still show.
            if (!isSuccess(reply))
                return;
            m_paywayList = Json::array(Json::at(reply, "data")).toVariantList();
            m_tableView->reloadData();
        },
        [this](const NetError&) { hideLoading(); });
}

void PayMoneyViewController::requestStoreStatus()
{
    // Uses m_storeId when set, otherwise the record's seller_id.
    const QString storeId = m_storeId.isEmpty() ? PayOrderRecord::text(m_orderInfo, QStringLiteral("seller_id"))
                                                : m_storeId;
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=store&act=check_store_status"),
        {{QStringLiteral("store_id"), storeId}}, this, [this](const NetReply& reply) {
            // Only a reply whose status is not 1 relabels and disables the button.
            if (isSuccess(reply))
                return;
            m_surePayButton->setText(QStringLiteral("商家已失效"));
            m_surePayButton->setAccessibleName(QStringLiteral("商家已失效"));
            disablePayButton();
        });
}

// Table --------------------------------------------------------------------

int PayMoneyViewController::numberOfRows(TableView*, int) { return 2; }

QWidget* PayMoneyViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // Both rows share one reuse identifier, so a cell from either row may come back for the other;
    // setCellNum and setChosen refill it.
    auto* cell = static_cast<PayMoneyCell*>(table->dequeueReusableCell(kPayWayCell));
    if (!cell) {
        cell = new PayMoneyCell;
        cell->setReuseIdentifier(kPayWayCell);
    }
    const int number = cellNumberForRow(indexPath.row);
    cell->setCellNum(number);
    // The comparison is number + 1: cell 0 is chosen at id 1 and cell 2 at id 3, so these must
    // match the ids didSelectRow stores.
    cell->setChosen(m_currentPayWayId == number + 1);
    return cell;
}

int PayMoneyViewController::heightForRow(TableView*, const IndexPath&) { return kRowHeight; }

QWidget* PayMoneyViewController::viewForHeaderInSection(TableView*, int)
{
    auto* header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    // Falls back to a width of 375 before the view has a size.
    header->resize(width() > 0 ? width() : 375, 25);
    auto* label = new QLabel(QStringLiteral("请选择支付方式"), header);
    label->setGeometry(20, 0, 150, 25);
    label->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 13px;"));
    return header;
}

int PayMoneyViewController::heightForHeaderInSection(TableView*, int) { return 25; }

void PayMoneyViewController::didSelectRow(const IndexPath& indexPath)
{
    // Any row except 0 chooses the messaging route, matching cellNumberForRow; reloadData redraws
    // both marks.
    m_currentPayWayId = indexPath.row == 0 ? PayTypeBankCard : PayTypeMessaging;
    m_tableView->reloadData();
}

// Paying -------------------------------------------------------------------

void PayMoneyViewController::disablePayButton()
{
    // Called by the deadline and by a failed store check. surePay also tests isEnabled, so a
    // disabled button stops presses that reach it by other means.
    m_surePayButton->setEnabled(false);
    auto* effect = new QGraphicsOpacityEffect(m_surePayButton);
    effect->setOpacity(0.4);
    m_surePayButton->setGraphicsEffect(effect);
}

void PayMoneyViewController::orderTimedOut()
{
    // Both the deadline timer and the header's timeOutBlock call here; the flag limits the work to
    // one run.
    if (m_expired)
        return;
    m_expired = true;
    if (m_deadline) {
        Scheduler::instance().cancel(m_deadline);
        m_deadline = 0;
    }
    disablePayButton();
    // Paid or not, it can be paid no more: one last word from the shop ends
    // an outcome not known.
    if (m_outcomeUnknown) {
        // The pending retry is cancelled first so this direct, final check is not doubled by it.
        m_paidRetry->cancel();
        requestPaidState();
    }
}

void PayMoneyViewController::surePay()
{
    // An order whose time is up can no longer be paid.
    if (m_expired || !m_surePayButton->isEnabled())
        return;
    // A payment may have been taken: the shop is asked before any other.
    if (m_outcomeUnknown) {
        // Set before the check so its answer can re-enter surePay when the shop says not paid, or
        // hide the loading if the check fails.
        m_payAfterCheck = true;
        showLoading();
        m_paidRetry->cancel();
        requestPaidState();
        return;
    }
    // Checked before the "choose a route" tip, because the messaging id is only set by tapping row
    // 1.
    if (m_currentPayWayId == PayTypeMessaging && !MessagingPayService::instance().isInstalled()) {
        auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("没有安装微信,不能使用微信支付."),
                                    QStringLiteral("确定"), {});
        alert->setOwner(this);
        alert->show(window());
        return;
    }
    // Id 0 is the value before any row is tapped.
    if (m_currentPayWayId == 0) {
        Helper::showTip(QStringLiteral("请选择支付方式"));
        return;
    }

    const QString storeName = PayOrderRecord::storeNameForPayment(m_orderInfo);
    PayOrderParameter parameter;
    if (m_currentPayWayId == PayTypeBankCard) {
        m_currentPayWayName = QStringLiteral("华融支付");
        parameter.insert(QStringLiteral("store_name"), storeName);
        parameter.insert(QStringLiteral("order_sn"), PayOrderRecord::text(m_orderInfo, QStringLiteral("order_sn")));
        parameter.insert(QStringLiteral("pay_amount"), PayOrderRecord::text(m_orderInfo, QStringLiteral("pay_amount")));
        parameter.insert(QStringLiteral("userId"), UserEntityPart::getInstance().getHRUserId());
        // Local time as 14 digits in yyyyMMddHHmmss order.
        parameter.insert(QStringLiteral("date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
        parameter.insert(QStringLiteral("controller"), QVariant::fromValue<QObject*>(this));
    } else if (m_currentPayWayId == PayTypeMessaging || m_currentPayWayId == PayTypeWallet) {
        m_currentPayWayName = m_currentPayWayId == PayTypeMessaging ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
        parameter.insert(QStringLiteral("orderId"), PayOrderRecord::text(m_orderInfo, QStringLiteral("order_sn")));
        parameter.insert(QStringLiteral("price"), PayOrderRecord::text(m_orderInfo, QStringLiteral("pay_amount")));
        parameter.insert(QStringLiteral("name"), storeName);
        parameter.insert(QStringLiteral("des"), storeName);
    } else {
        return;
    }

    // The payment callbacks may arrive after this screen is gone, so each checks the QPointer
    // before touching it.
    QPointer<PayMoneyViewController> guard(this);
    PayHelper::getInstance().invokeToPayWithOrderDic(
        parameter, m_currentPayWayId,
        [guard](int) {
            if (guard) {
                guard->hideLoading();
                guard->openSuccessPage();
            }
        },
        // A payment that says it failed may have been taken all the same
        // (its answer lost on the way): the shop's order says.
        [guard](int code) {
            if (guard) {
                guard->hideLoading();
                guard->paymentFailed(code);
            }
        },
        [guard](int) {
            if (guard)
                guard->hideLoading();
        },
        // The provider is asked: no second 确认支付 meanwhile.
        [guard] {
            if (guard)
                guard->showLoading();
        });
}

void PayMoneyViewController::paymentFailed(int code)
{
    // The pay route already told the member: a failure, or an outcome not
    // known ("网络不给力,请稍后查看结果"), never both.
    if (PayHelper::outcomeOf(m_currentPayWayId, code) == PayOutcome::Unknown)
        setOutcomeUnknown(true);
    // The shop is asked even after a plain failure, so a payment the provider called failed but
    // the shop recorded as paid still opens the success page.
    requestPaidState();
}

void PayMoneyViewController::setOutcomeUnknown(bool unknown)
{
    // Every call restarts the "not paid" clock, so the settle window begins afresh with the next
    // unknown outcome.
    m_notPaidSince = -1;
    if (!unknown)
        m_paidRetry->answered();
    // When the state does not change, the line and layout are left alone; only the clock reset and
    // answered() above apply.
    if (unknown == m_outcomeUnknown)
        return;
    m_outcomeUnknown = unknown;
    m_outcomeLine->setVisible(unknown);
    layoutViews();
}

void PayMoneyViewController::requestPaidState()
{
    // Only one check runs at a time, and none after payment. A call made during a running check is
    // dropped, and that check's answer serves any pending m_payAfterCheck.
    if (m_checkingPaid || m_paid)
        return;
    m_checkingPaid = true;
    auto answered = [this](const NetReply& reply) {
        m_checkingPaid = false;
        if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1) {
            paidStateAnswered(false);
            return;
        }
        const qint64 state = OrderDetailInfo::fromValue(Json::at(reply, QStringLiteral("data"))).status();
        // Paid and AwaitingSignOff both count as paid. Any other order status, or a reply status
        // other than 1, counts as "not paid".
        paidStateAnswered(state == OrderDetailInfo::Paid || state == OrderDetailInfo::AwaitingSignOff);
    };
    auto unanswered = [this](const NetError&) {
        m_checkingPaid = false;
        // A check made for a press of 确认支付 ends its loading even when it fails, and nothing is
        // paid.
        if (m_payAfterCheck) {
            m_payAfterCheck = false;
            hideLoading();
        }
        // Retries happen only while the outcome is unknown and the order is still open. A lost
        // answer after expiry, or for a plain failure, is not asked again.
        if (m_outcomeUnknown && !m_expired)
            m_paidRetry->unanswered();
    };
    const QVariantMap order{{QStringLiteral("order_id"), PayOrderRecord::text(m_orderInfo, QStringLiteral("order_sn"))}};
    // While the outcome is not known the member has his tip and the line;
    // the checks he did not ask for say nothing more.
    if (m_outcomeUnknown && !m_payAfterCheck)
        NetRequest::getInstance().getJsonWithoutTip(kOrderInfoPath, order, this, answered, unanswered);
    else
        NetRequest::getInstance().getJsonWithUrl(kOrderInfoPath, order, this, answered, unanswered);
}

void PayMoneyViewController::paidStateAnswered(bool paid)
{
    // The flag is read and cleared at once, so the surePay called at the end starts fresh. It is
    // reached only with the outcome known and the shop saying not paid, so that press goes on to
    // the provider.
    const bool payAfter = std::exchange(m_payAfterCheck, false);
    if (payAfter)
        hideLoading();
    if (paid) {
        setOutcomeUnknown(false);
        openSuccessPage();
        return;
    }
    if (m_outcomeUnknown) {
        // "Not paid" may come before a try held on the way reaches the shop:
        // it is final once it has held for a while, or the order is over.
        const double now = Scheduler::instance().now();
        // The first "not paid" of an unknown outcome starts the clock; later ones measure against
        // it.
        if (m_notPaidSince < 0)
            m_notPaidSince = now;
        // If the first "not paid" came at time t, answers before t + kSettleSeconds retry. One at
        // or after that time, or any after expiry, ends the unknown state.
        if (m_expired || now - m_notPaidSince >= kSettleSeconds) {
            setOutcomeUnknown(false);
        } else {
            m_paidRetry->unanswered();
            if (payAfter)
                Helper::showTip(kStillConfirming);
            return;
        }
    }
    // The shop says it is not paid: the member may pay it again.
    if (payAfter)
        surePay();
}

void PayMoneyViewController::openSuccessPage()
{
    // One order is paid once: a second word of it (the shop's order after a
    // payment's own answer) opens nothing more.
    if (m_paid)
        return;
    // Set first so requestPaidState stops asking and a second success callback returns above.
    m_paid = true;
    setOutcomeUnknown(false);
    PayHelper::getInstance().orderPaid(PayOrderRecord::text(m_orderInfo, QStringLiteral("order_sn")));
    QVariantMap record = m_orderInfo;
    record.insert(QStringLiteral("paywayName"), m_currentPayWayName);
    // The calendar year: a date shown to the customer.
    record.insert(QStringLiteral("currentTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    auto* success = new SuccessPayViewController;
    success->setOrderInfo(record);
    // Without a navigation controller the page is deleted at once. m_paid stays true, so no later
    // answer builds another.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(success, true);
    else
        delete success;
}
