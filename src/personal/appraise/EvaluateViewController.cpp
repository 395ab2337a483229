#include "personal/appraise/EvaluateViewController.h"

#include "common/controls/PKPTextView.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/order/OrderDetailHeaderView.h"
#include "platform/table/TableView.h"

#include <QJsonObject>
#include <QScroller>
#include <QVBoxLayout>

EvaluateViewController::EvaluateViewController(QWidget* parent) : BaseViewController(parent) {}

void EvaluateViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("评价"));

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("评价"));
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    m_tableView->setTableHeaderView(new OrderDetailHeaderView(QJsonObject::fromVariantMap(m_orderInfo), false));
    m_footView = new EvaluateFootView(m_orderInfo);
    m_tableView->setTableFooterView(m_footView);
    // The form's own drags (the stars, selecting text) go to the form, not
    // to the list's drag scrolling; the wheel still scrolls it, and
    // scrolling puts the keyboard away.
    QScroller::ungrabGesture(m_tableView);
    m_tableView->setDidScroll([this] {
        if (m_footView)
            m_footView->contenTextView()->clearFocus();
    });
    m_tableView->reloadData();
}

int EvaluateViewController::numberOfRows(TableView*, int)
{
    return 0;
}

QWidget* EvaluateViewController::cellForRow(TableView*, const IndexPath&)
{
    return nullptr;
}
