/*
 * Lists the public-transport routes found between two coordinates, one table section per route.
 * viewDidLoad builds the table, shows the loading state and starts the transit search. A search
 * that cannot start shows a tip and pops the screen on a later event-loop turn. The search's
 * completion is attached in viewWillAppear and detached in viewWillDisappear, so results reach
 * routesFound only in between. routesFound turns each route into one string, and the data source
 * methods read m_busLineArray by section.
 */
#include "stores/map/LineOfBusViewController.h"

#include "common/Helper.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/map/BusLineCell.h"

#include <QVBoxLayout>

namespace {
const QString kBusLineCell = QStringLiteral("BusLineCell");
const QString kSearchCity = QStringLiteral("深圳市");
constexpr int kSectionFooter = 10;
} // namespace

LineOfBusViewController::LineOfBusViewController(QWidget* parent) : BaseViewController(parent) {}

LineOfBusViewController::~LineOfBusViewController()
{
    // Cleared first so the table, destroyed later as a child, keeps no data source pointing at
    // this object.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void LineOfBusViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("公交路线"));
    m_routeSearch = new TransitRouteSearch(this);
    m_tableView = new TableView(this);
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    // This first reload shows zero sections, since m_busLineArray is still empty.
    m_tableView->reloadData();

    showLoading();
    if (!m_routeSearch->transitSearch(kSearchCity, m_startCoor, m_endCoor)) {
        Helper::showTip(QStringLiteral("路线查询失败"));
        hideLoading();
        // Not while it is still being pushed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                NavigationController* nav = navigationController();
                // Pops only when this screen is on top, so a screen pushed over it in the meantime
                // is not removed.
                if (nav && nav->topViewController() == this)
                    nav->popViewController(true);
            },
            Qt::QueuedConnection);
    }
}

void LineOfBusViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    m_routeSearch->setDidFinish([this](const QList<TransitRouteSearch::Route>& routes) { routesFound(routes); });
}

void LineOfBusViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    m_routeSearch->setDidFinish(nullptr);
}

void LineOfBusViewController::routesFound(const QList<TransitRouteSearch::Route>& routes)
{
    // No routes: the loading state ends with a tip, and the table keeps what it showed.
    if (routes.isEmpty()) {
        hideLoading();
        Helper::showTip(QStringLiteral("没有可乘的公交信息"));
        return;
    }
    for (const TransitRouteSearch::Route& route : routes) {
        QStringList steps;
        for (const TransitRouteSearch::Step& step : route.steps)
            steps << step.instruction;
        // Steps "A" and "B" become the section text "A,B". Results are appended to earlier ones,
        // not put in their place.
        m_busLineArray << steps.join(QLatin1Char(','));
    }
    hideLoading();
    m_tableView->reloadData();
}

int LineOfBusViewController::numberOfSections(TableView*)
{
    return int(m_busLineArray.size());
}

int LineOfBusViewController::numberOfRows(TableView*, int)
{
    return 1;
}

QWidget* LineOfBusViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<BusLineCell*>(table->dequeueReusableCell(kBusLineCell));
    if (!cell) {
        cell = new BusLineCell;
        cell->setReuseIdentifier(kBusLineCell);
    }
    cell->setContent(m_busLineArray.value(indexPath.section));
    return cell;
}

int LineOfBusViewController::heightForRow(TableView* table, const IndexPath& indexPath)
{
    // Before layout the table can have no width; the window width stands in so the cell height can
    // still be measured.
    const int width = table && table->width() > 0 ? table->width() : Window::kWidth;
    return BusLineCell::heightFor(m_busLineArray.value(indexPath.section), width);
}

int LineOfBusViewController::heightForFooterInSection(TableView*, int)
{
    return kSectionFooter;
}
