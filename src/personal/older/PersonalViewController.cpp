/*
 * Runs the older personal tab: a table of the menu sections from PersonalCell, headed by
 * PersonalHeaderView, with a settings button in the navigation bar. It requests the member profile
 * when the view loads, on pull to refresh, and half a second after a login or profile-refresh
 * notification. Each reply updates the stored dictionary, the header and the table. A logout, or a
 * login by a different user, clears the stored profile first. Selecting a row pushes the screen
 * for that section and row.
 */
#include "personal/older/PersonalViewController.h"

#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "personal/MemberProfile.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/collection/CollectionViewController.h"
#include "personal/dod/MyDODViewController.h"
#include "personal/help/HelpCenterViewController.h"
#include "personal/me/MyQRViewController.h"
#include "personal/older/PersonalCell.h"
#include "personal/older/PersonalHeaderView.h"
#include "personal/order/OrderListViewController.h"
#include "personal/settings/SystemSetViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMenuCell = QStringLiteral("myCell");
// Seconds handed to Scheduler::after before the profile is requested again after a notification.
constexpr double kReloadDelay = 0.5;
constexpr int kRowHeight = 50;
constexpr int kSectionGap = 10;

QString textOf(const QJsonObject& info, const QString& key)
{
    return Json::text(info.value(key));
}

} // namespace

PersonalViewController::PersonalViewController(QWidget* parent) : TabRootViewController(parent) {}

void PersonalViewController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("我的"));

    m_settingButton = new QPushButton;
    m_settingButton->setFixedSize(22, 22);
    m_settingButton->setFlat(true);
    m_settingButton->setAccessibleName(QStringLiteral("设置"));
    m_settingButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_settingButton->setIcon(Images::icon(QStringLiteral("nav_setting"), QSize(22, 22)));
    m_settingButton->setIconSize(QSize(22, 22));
    connect(m_settingButton, &QPushButton::clicked, this, [this] {
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(new SystemSetViewController, true);
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(m_settingButton));

    // The header is built with whatever m_infoDic holds at load time. viewForHeaderInSection later
    // hands it to the table as section 0's header.
    m_headerView = new PersonalHeaderView(m_infoDic);
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("我的"));
    m_tableView->setDataSource(this);
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) { didSelectRow(indexPath); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    m_refreshHeader = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshData(); });
    m_tableView->setRefreshHeader(m_refreshHeader);
    // The profile has no pages: pulling up has nothing more to bring.
    m_refreshFooter = KPRefreshAutoFooter::footerWithRefreshingTarget(this, [this] {
        if (m_refreshFooter)
            m_refreshFooter->endRefreshingWithNoMoreData();
    });
    m_tableView->setRefreshFooter(m_refreshFooter);
    m_tableView->reloadData();

    requestProfile();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both notifications share one handler. The captured name separates a login, which may need to
    // clear the old member, from a plain refresh.
    for (const QString& name : {QStringLiteral("Login"), QStringLiteral("RefreshInfo")}) {
        center.addObserver(this, name, [this, name](const QVariant&) {
            // Someone else's profile must not show while the new member's loads.
            if (name == QLatin1String("Login")
                && textOf(m_infoDic, QStringLiteral("mis_user_id")) != UserEntityPart::getInstance().getUserId())
                forgetMember();
            Scheduler::instance().after(kReloadDelay, this, [this] { requestProfile(); });
        });
    }
    center.addObserver(this, QStringLiteral("Logout"), [this](const QVariant&) { forgetMember(); });
}

// Clears both the dictionary and the command code so a later QR screen receives neither. The
// header then falls back to its defaults.
void PersonalViewController::forgetMember()
{
    m_infoDic = QJsonObject();
    m_commandCode.clear();
    if (m_headerView)
        m_headerView->setInfoDic(m_infoDic);
}

void PersonalViewController::refreshData()
{
    requestProfile();
}

void PersonalViewController::requestProfile()
{
    // The loading indicator shown here is hidden only in the second callback, which also ends both
    // refresh controls.
    showLoading();
    MemberProfile::request(
        this,
        [this](const MemberProfile& profile) {
            // The dictionary and the command code are replaced together, so the QR row reads both
            // values from the same reply.
            m_infoDic = profile.record();
            m_commandCode = profile.misUserId();
            if (m_headerView)
                m_headerView->setInfoDic(m_infoDic);
            m_tableView->reloadData();
        },
        [this] {
            hideLoading();
            endRefreshing();
        });
}

void PersonalViewController::endRefreshing()
{
    if (m_refreshHeader)
        m_refreshHeader->endRefreshing();
    if (m_refreshFooter)
        m_refreshFooter->endRefreshing();
}

void PersonalViewController::didSelectRow(const IndexPath& indexPath)
{
    m_tableView->deselectRow(indexPath, false);
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    ViewController* next = nullptr;
    if (indexPath.section == 0) {
        next = new OrderListViewController;
    } else if (indexPath.section == 1) {
        next = new MyDODViewController;
    } else {
        // Section 2 maps rows 0 to 3 onto appraisals, favourites, help centre and QR code, the
        // same order as that section's titles in PersonalCell. Any other row pushes nothing.
        switch (indexPath.row) {
        case 0:
            next = new AppraiseViewController;
            break;
        case 1:
            next = new CollectionViewController;
            break;
        case 2:
            next = new HelpCenterViewController;
            break;
        case 3: {
            auto* qr = new MyQRViewController;
            // The QR screen gets the member id stored from the last profile reply, together with
            // the dictionary's "qrcode" text.
            qr->setCommandCode(m_commandCode);
            qr->setQrcode(textOf(m_infoDic, QStringLiteral("qrcode")));
            next = qr;
            break;
        }
        default:
            return;
        }
    }
    navigation->pushViewController(next, true);
}

int PersonalViewController::numberOfSections(TableView*)
{
    return int(PersonalCell::personalTitleArray().size());
}

int PersonalViewController::numberOfRows(TableView*, int section)
{
    // A section outside the title table has 0 rows.
    return int(PersonalCell::personalTitleArray().value(section).size());
}

QWidget* PersonalViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // Every cell this controller stores under kMenuCell is created below as a PersonalCell, which
    // is what the static_cast relies on.
    auto* cell = static_cast<PersonalCell*>(table->dequeueReusableCell(kMenuCell));
    if (!cell) {
        cell = new PersonalCell;
        cell->setReuseIdentifier(kMenuCell);
    }
    cell->setDataWithIndexPath(indexPath);
    // The accessibility action is set again on each use, so a reused cell opens the row it now
    // shows, not the one it showed before.
    Accessibility::makeButton(cell, cell->accessibleName(), [this, indexPath] { didSelectRow(indexPath); });
    return cell;
}

int PersonalViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}

QWidget* PersonalViewController::viewForHeaderInSection(TableView*, int section)
{
    // Only section 0 carries the profile header. Other sections get an empty gap of kSectionGap
    // height, as heightForHeaderInSection sets.
    return section == 0 ? m_headerView.data() : nullptr;
}

int PersonalViewController::heightForHeaderInSection(TableView*, int section)
{
    return section == 0 ? PersonalHeaderView::kHeight : kSectionGap;
}

int PersonalViewController::heightForFooterInSection(TableView*, int)
{
    return 0;
}
