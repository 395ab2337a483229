/*
 * Drives the bill-entry screen: it builds an empty table, requests the store's DOD terms, and
 * installs an OrderPayHeaderView as the table header once they arrive. A ReloadView covers the
 * table while the terms are missing. The cover's retry, viewWillAppear and viewDidLoad all go
 * through requestDODPrice. m_termsOut marks a request in flight and m_headerView marks success,
 * and together they decide whether showing the screen asks again.
 */
#include "stores/order/OrderPayViewController.h"

#include "common/views/ReloadView.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderText.h"

#include <QVBoxLayout>

OrderPayViewController::OrderPayViewController(QWidget* parent) : BaseViewController(parent) {}

void OrderPayViewController::setOrderInfo(const QVariantMap& storeRecord)
{
    m_orderInfo = storeRecord;
}

void OrderPayViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(order::textOf(m_orderInfo.value(QStringLiteral("store_name"))));

    m_tableView = new TableView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->setDataSource(this);
    m_tableView->setDidScroll([this] {
        // Starting to drag the table puts the keyboard away.
        if (m_tableView->isDragging() && m_headerView) {
            if (QWidget* focused = m_headerView->focusWidget())
                focused->clearFocus();
        }
    });
    m_tableView->reloadData();
    m_reloadView = ReloadView::cover(m_tableView, [this] { requestDODPrice(); });

    requestDODPrice();
}

void OrderPayViewController::viewWillAppear(bool animated)
{
    // viewDidLoad's request is normally still out at the first appearance, so m_termsOut keeps
    // that appearance from sending a second one.
    BaseViewController::viewWillAppear(animated);
    // Coming back to a bill whose terms could not load asks again.
    if (m_reloadView && !m_headerView && !m_termsOut)
        requestDODPrice();
}

void OrderPayViewController::termsFailed()
{
    // The flag is cleared first so that the retry and a later appearance may ask again.
    m_termsOut = false;
    hideLoading();
    // Without the terms there is no calculator: the member may ask again.
    if (!m_headerView)
        m_reloadView->showOver();
}

void OrderPayViewController::requestDODPrice()
{
    showLoading();
    m_termsOut = true;
    // The cover stays hidden during the request; termsFailed shows it again only if the answer
    // fails.
    m_reloadView->hide();
    const QVariantMap parameters{{QStringLiteral("store_id"), order::textOf(m_orderInfo.value(QStringLiteral("store_id")))}};
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=member&act=getDODPrice"), parameters, this,
        [this](const NetReply& reply) {
            // Any status other than 1 is handled like a network error.
            if (Json::integer(Json::at(reply, "status")) != 1) {
                termsFailed();
                return;
            }
            m_termsOut = false;
            hideLoading();
            // The terms, with the store record's entries over them.
            QVariantMap bill = Json::object(Json::at(reply, "data")).toVariantMap();
            // Example: terms holding "dod" and "store_id", merged with a record holding "store_id"
            // and "store_name", keep the terms' "dod" and the record's "store_id".
            for (auto it = m_orderInfo.constBegin(); it != m_orderInfo.constEnd(); ++it)
                bill.insert(it.key(), it.value());
            auto* header = OrderPayHeaderView::initWithData(bill);
            // m_headerView is a QPointer, so if the header is destroyed it reads null again, and
            // the next appearance requests the terms again.
            m_headerView = header;
            m_tableView->setTableHeaderView(header);
            m_reloadView->contentShown(this);
        },
        [this](const NetError&) { termsFailed(); });
}

void OrderPayViewController::navgationLeftButtonClicked()
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    if (m_isComeFromQR)
        navigation->popToRootViewController(true);
    else
        navigation->popViewController(true);
}
