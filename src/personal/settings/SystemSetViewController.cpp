/*
 * Builds the settings screen: a table of rows from m_titleArray with a log-out button in its
 * footer. Taps are routed by row index to the messages screen, a cache-clearing alert, or the
 * password screen. setupParameters computes the row values when the screen is built and again
 * after the cache is cleared. Each cell's switch block forwards to registering or unregistering
 * remote notifications. Log-out checks the login state first and returns to the root screen only
 * when the logout completes.
 */
#include "personal/settings/SystemSetViewController.h"

#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/helpers/FileHelper.h"
#include "core/shell/Brand.h"
#include "core/shell/Screens.h"
#include "personal/settings/ModifyPasswordViewController.h"
#include "personal/settings/SystemMessagesViewController.h"
#include "platform/Bundle.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace {

const QString kSettingCell = QStringLiteral("myCell");
constexpr int kRowHeight = 50;
constexpr int kFooterHeight = 100;
constexpr int kExitWidth = 240;
constexpr int kExitHeight = 40;
constexpr int kExitTop = 50;

// A missing app delegate counts as logged out.
bool isLogin()
{
    AppDelegate* delegate = AppDelegate::shared();
    return delegate && delegate->isLogin();
}

} // namespace

SystemSetViewController::SystemSetViewController(QWidget* parent) : BaseViewController(parent) {}

void SystemSetViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initialize();
}

void SystemSetViewController::initialize()
{
    setTitle(QStringLiteral("系统设置"));
    // The rows are filled before the table gets this as its data source and reloads, so the first
    // layout already shows them.
    setupParameters();

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("系统设置"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    // The row is deselected before it is handled, so it does not stay highlighted behind a pushed
    // screen or an alert.
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        didSelectRow(indexPath.row);
    });
    m_tableView->setTableFooterView(makeExitFooter());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->reloadData();
}

void SystemSetViewController::setupParameters()
{
    // The order here must match RowIndex, because didSelectRow picks the action by position; for
    // example, row 1 is the cache row. The cache size is printed with two decimals, so 0.8567
    // becomes "0.86M".
    m_titleArray = {
        {QStringLiteral("系统消息"), QString()},
        {QStringLiteral("清除缓存"), QString::asprintf("%.2fM", FileHelper::folderSize())},
        {QStringLiteral("当前版本"), QStringLiteral("V%1").arg(Bundle::shortVersionString())},
        {QStringLiteral("密码修改"), QString()},
    };
}

QWidget* SystemSetViewController::makeExitFooter()
{
    auto* footer = new QWidget;
    // The view's width can still be 0 before layout, so 375 serves as the starting width.
    footer->resize(width() > 0 ? width() : 375, kFooterHeight);
    footer->setFixedHeight(kFooterHeight);
    m_exitButton = new CustomButton(0, 0, kExitWidth, kExitHeight, Brand::color(), Qt::white, 17,
                                    QStringLiteral("退出当前账号"), QPixmap(), footer);
    m_exitButton->setCornerRadius(5);
    m_exitButton->setFixedSize(kExitWidth, kExitHeight);
    auto* layout = new QVBoxLayout(footer);
    // The margins make the footer add up to its height: 50 above, the 40 px button, and 10 below
    // make 100.
    layout->setContentsMargins(0, kExitTop, 0, kFooterHeight - kExitTop - kExitHeight);
    layout->addWidget(m_exitButton, 0, Qt::AlignHCenter);
    connect(m_exitButton, &QPushButton::clicked, this, &SystemSetViewController::exitButtonClicked);
    return footer;
}

void SystemSetViewController::exitButtonClicked()
{
    requestExitNowAccount();
}

void SystemSetViewController::requestExitNowAccount()
{
    showLoading();
    // Without a login, the overlay comes down at once and the login screen is pushed, provided
    // there is a navigation controller and Screens::login() returns a screen.
    if (!isLogin()) {
        hideLoading();
        Helper::showTip(QStringLiteral("请先登录"));
        NavigationController* navigation = navigationController();
        if (ViewController* login = navigation ? Screens::login() : nullptr)
            navigation->pushViewController(login, true);
        return;
    }
    // A refused or failed logout takes the overlay down too, so the user can
    // try again; the session is left as it was.
    LoginHelper::logoutWithCompletion(
        this,
        [this] {
            // On success the overlay is removed and the stack returns to its root, closing the
            // settings screen.
            hideLoading();
            if (NavigationController* navigation = navigationController())
                navigation->popToRootViewController(true);
        },
        [this] { hideLoading(); });
}

void SystemSetViewController::didSelectRow(int row)
{
    NavigationController* navigation = navigationController();
    // The version row and any other index do nothing when tapped.
    switch (row) {
    case MessagesRow:
        if (navigation)
            navigation->pushViewController(new SystemMessagesViewController, true);
        break;
    case CacheRow:
        askToClearCache();
        break;
    case PasswordRow:
        if (navigation)
            navigation->pushViewController(new ModifyPasswordViewController, true);
        break;
    default:
        break;
    }
}

void SystemSetViewController::askToClearCache()
{
    auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("你确定要清除缓存吗?"), QStringLiteral("取消"),
                                {QStringLiteral("好的")});
    alert->setOwner(this);
    alert->setCallback([this](int index) {
        // Only the second button, index 1, clears the cache; cancel or any other index returns at
        // once.
        if (index != 1)
            return;
        FileHelper::clearCache();
        // The size is read again after the clearing.
        setupParameters();
        m_tableView->reloadData();
    });
    alert->show();
}

void SystemSetViewController::switchChanged(bool on)
{
    if (on)
        RemoteNotifications::instance().registerForRemoteNotifications();
    else
        RemoteNotifications::instance().unregisterForRemoteNotifications();
}

int SystemSetViewController::numberOfRows(TableView*, int)
{
    return int(m_titleArray.size());
}

QWidget* SystemSetViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<SystemSetCell*>(table->dequeueReusableCell(kSettingCell));
    if (!cell) {
        cell = new SystemSetCell;
        cell->setReuseIdentifier(kSettingCell);
    }
    const int row = indexPath.row;
    // The block is set on every fill because prepareForReuse clears it; it forwards the switch
    // state to switchChanged.
    cell->setSwitchBlock([this](bool on) { switchChanged(on); });
    // value() yields an empty Row for an index outside the list.
    cell->setData(m_titleArray.value(row), row);
    return cell;
}

int SystemSetViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}
