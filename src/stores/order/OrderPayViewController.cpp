#include "stores/order/OrderPayViewController.h"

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

    requestDODPrice();
}

void OrderPayViewController::requestDODPrice()
{
    showLoading();
    const QVariantMap parameters{{QStringLiteral("store_id"), order::textOf(m_orderInfo.value(QStringLiteral("store_id")))}};
    NetRequest::getInstance().getJsonWithUrl(
        QStringLiteral("plugins/appapi/index.php?app=member&act=getDODPrice"), parameters, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (Json::integer(Json::at(reply, "status")) != 1)
                return;
            // The terms, with the store record's entries over them.
            QVariantMap bill = Json::object(Json::at(reply, "data")).toVariantMap();
            for (auto it = m_orderInfo.constBegin(); it != m_orderInfo.constEnd(); ++it)
                bill.insert(it.key(), it.value());
            auto* header = OrderPayHeaderView::initWithData(bill);
            m_headerView = header;
            m_tableView->setTableHeaderView(header);
        },
        [this](const NetError&) { hideLoading(); });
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
