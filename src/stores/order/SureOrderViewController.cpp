/*
 * Builds the order confirmation screen as a table with no rows whose header is the
 * SureOrderHeaderView made from the bill. The bill must be set through setOrderInfo before
 * viewDidLoad runs. Dragging the table takes focus from the header, which puts the keyboard away.
 */
#include "stores/order/SureOrderViewController.h"

#include "platform/table/TableView.h"
#include "platform/ui/Window.h"
#include "stores/order/SureOrderHeaderView.h"

#include <QVBoxLayout>

SureOrderViewController::SureOrderViewController(QWidget* parent) : BaseViewController(parent) {}

void SureOrderViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("确认订单"));

    m_tableView = new TableView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->setDataSource(this);

    // The header sits in a holder of the window's width and 400 pixels high, and the holder, not
    // the header, becomes the table's header view.
    auto* holder = new QWidget;
    holder->setGeometry(0, 0, Window::kWidth, 400);
    m_headerView = SureOrderHeaderView::initWithData(m_orderInfo, holder);
    m_tableView->setTableHeaderView(holder);
    m_tableView->setDidScroll([this] {
        // Starting to drag the table puts the keyboard away.
        if (m_tableView->isDragging() && m_headerView) {
            if (QWidget* focused = m_headerView->focusWidget())
                focused->clearFocus();
        }
    });
    m_tableView->reloadData();
}
