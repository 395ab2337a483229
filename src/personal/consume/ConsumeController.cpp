/*
 * Builds the consumption screen: a table with a brand-coloured header showing two figures and two
 * sections of one row each, covered from load by a notice overlay. getConsumeInfo fetches the
 * points summary into m_infoDic, then setHeaderViewData and reloadData read that map, so the
 * header and both cells show whatever it holds, or zeros when it is empty. A posted kAlert
 * notification pops the screen through CloseView. viewWillAppear makes the navigation bar
 * see-through with a white tint, and viewWillDisappear puts it back, so the two must stay paired.
 */
#include "personal/consume/ConsumeController.h"

#include "common/controls/showError.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "personal/consume/ConsumeViews.h"
#include "platform/NotificationCenter.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace {

const QString kPointsPath = QStringLiteral("plugins/appapi/index.php?app=member&act=getPersonalPoints");
const QString kPersonalCell = QStringLiteral("PersonalConsumeCell");
const QString kFansCell = QStringLiteral("FansConsumeCell");
const QString kAlert = QStringLiteral("AlertYesorNO");

// A 1×1 transparent image; given as the bar's background and shadow it lets the header colour show
// through, while viewWillDisappear passes a null QPixmap instead.
QPixmap clearPixmap()
{
    QPixmap pixmap(1, 1);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

ConsumeController::ConsumeController(QWidget* parent) : BaseViewController(parent) {}

void ConsumeController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Starts empty, so the first reload shows "0.00" in every cell until a summary replaces the
    // map.
    m_infoDic.clear();

    m_consumeTableView = new TableView(this);
    m_consumeTableView->setAccessibleName(QStringLiteral("消费记录"));
    m_consumeTableView->setDataSource(this);
    m_consumeTableView->setAutoFillBackground(true);
    QPalette pal = m_consumeTableView->palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 239));
    m_consumeTableView->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_consumeTableView);

    m_headerView = new ConsumeHeaderView;
    m_consumeTableView->setTableHeaderView(m_headerView);
    m_consumeTableView->reloadData();

    // Any post of kAlert pops the screen through CloseView; the observer is registered against
    // this controller.
    NotificationCenter::defaultCenter().addObserver(this, kAlert, [this](const QVariant&) { CloseView(); });
    getError();
}

void ConsumeController::getError()
{
    m_notice = new showError({{QStringLiteral("title"), QStringLiteral("此功能即将开通")},
                              {QStringLiteral("btnValue"), QStringLiteral("取消")},
                              {QStringLiteral("typeCode"), QStringLiteral("cusume")}},
                             this);
    // The overlay is sized to the whole view here and again in resizeEvent, so it keeps covering
    // the table; m_notice is a QPointer, so resizeEvent skips it once the notice is gone.
    m_notice->setGeometry(rect());
    m_notice->show();
    m_notice->raise();
}

void ConsumeController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    if (m_notice)
        m_notice->setGeometry(rect());
}

void ConsumeController::CloseView()
{
    // Pops only while this screen is on top, so a late notification never pops a screen pushed
    // above it.
    if (navigationController() && navigationController()->topViewController() == this)
        navigationController()->popViewController(true);
}

void ConsumeController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        // The header's colour runs up under the bar.
        navigation->navigationBar()->setTranslucent(true);
        navigation->navigationBar()->setBackgroundImage(clearPixmap());
        navigation->navigationBar()->setShadowImage(clearPixmap());
        navigation->navigationBar()->setTintColor(Qt::white);
    }
}

void ConsumeController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setTranslucent(false);
        navigation->navigationBar()->setBackgroundImage(QPixmap());
        navigation->navigationBar()->setShadowImage(QPixmap());
        navigation->navigationBar()->setTintColor(Brand::color());
    }
}

void ConsumeController::getConsumeInfo(std::function<void()> done)
{
    showLoading();
    // finish runs on a good reply, a refused reply and a network error alike, so loading is always
    // hidden and `done` always called; a refused reply or an error leaves m_infoDic as it was.
    auto finish = [this, done] {
        setHeaderViewData();
        m_consumeTableView->reloadData();
        hideLoading();
        if (done)
            done();
    };
    NetRequest::getInstance().getJsonWithUrl(
        kPointsPath, {}, this,
        [this, finish](const NetReply& reply) {
            // Only status 1 replaces the map; e.g. data {"price":"12.50"} shows 12.50 as the first
            // figure and an empty second figure, because the missing "accountIntegral" reads as an
            // empty string.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) == 1)
                m_infoDic = Json::object(Json::at(reply, QStringLiteral("data"))).toVariantMap();
            finish();
        },
        [finish](const NetError&) { finish(); });
}

void ConsumeController::setHeaderViewData()
{
    // Only a wholly empty map gets the zeros; a non-empty map with a missing key shows empty text.
    if (m_infoDic.isEmpty()) {
        m_headerView->setFigures(QStringLiteral("0.00"), QStringLiteral("0.00"));
        return;
    }
    m_headerView->setFigures(m_infoDic.value(QStringLiteral("price")).toString(),
                             m_infoDic.value(QStringLiteral("accountIntegral")).toString());
}

int ConsumeController::numberOfSections(TableView*)
{
    // Section 0 holds the personal cell and section 1 holds the fans cell.
    return 2;
}

int ConsumeController::numberOfRows(TableView*, int)
{
    return 1;
}

QWidget* ConsumeController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        // The static_cast relies on each reuse identifier being set only on its own cell type, as
        // it is below.
        auto* cell = static_cast<PersonalConsumeCell*>(table->dequeueReusableCell(kPersonalCell));
        if (!cell) {
            cell = new PersonalConsumeCell;
            cell->setReuseIdentifier(kPersonalCell);
        }
        cell->setData(m_infoDic);
        return cell;
    }
    auto* cell = static_cast<FansConsumeCell*>(table->dequeueReusableCell(kFansCell));
    if (!cell) {
        cell = new FansConsumeCell;
        cell->setReuseIdentifier(kFansCell);
    }
    cell->setData(m_infoDic);
    return cell;
}

int ConsumeController::heightForRow(TableView*, const IndexPath& indexPath)
{
    // 88 pixels for the personal row and 285 for the fans row, the kHeight each cell also resizes
    // itself to.
    return indexPath.section == 0 ? PersonalConsumeCell::kHeight : FansConsumeCell::kHeight;
}

int ConsumeController::heightForHeaderInSection(TableView*, int section)
{
    // No gap above the first section, and a 10-pixel gap before the fans section.
    return section == 0 ? 0 : 10;
}
