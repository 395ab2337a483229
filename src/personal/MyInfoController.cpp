/*
 * Builds the personal tab: a header painted from the member profile, a two-section table of
 * shortcut cells, and the settings button. The profile starts from the kept copy, then
 * updateInfo() asks the shop. An accepted reply comes back only through the kLoaded notification,
 * which profileLoaded() stores and paints. m_loadingProfile and m_profileUnanswered track the
 * request, and a ShopRetry calls updateInfo() again on its back-off. Every entry except customer
 * service goes through asMember(), which opens the screen or the login screen. Callbacks handed to
 * the header and the cells hold a QPointer guard and do nothing once the controller is gone.
 */
#include "personal/MyInfoController.h"

#include "common/Helper.h"
#include "common/lists/KPRefreshHeader.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/ShopRetry.h"
#include "core/session/SessionKeeper.h"
#include "core/shell/Brand.h"
#include "core/shell/Screens.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/collection/CollectionViewController.h"
#include "personal/consume/ConsumeController.h"
#include "personal/help/AboutMeViewController.h"
#include "personal/help/FeedbackViewController.h"
#include "personal/me/MyQRViewController.h"
#include "personal/me/OrderStatusCell.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/me/PersonInfoCell.h"
#include "personal/me/PhoneAlertView.h"
#include "personal/order/OrderListViewController.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "personal/settings/SystemSetViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kOrderStatusCell = QStringLiteral("orderStatusCell");
const QString kPersonInfoCell = QStringLiteral("personInfoCell");
const QString kLoggedOutName = QStringLiteral("未登录");
const QString kNoLevel = QStringLiteral("无");
const QString kDefaultLevel = QStringLiteral("普通会员");
const QString kZero = QStringLiteral("0.00");
// In seconds: refreshHeaderView() waits this long before asking again.
constexpr double kReloadDelay = 0.5;
constexpr int kSectionGap = 10;

QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

bool isLogin()
{
    AppDelegate* delegate = AppDelegate::shared();
    // Without an AppDelegate this answers false, as if logged out.
    return delegate && delegate->isLogin();
}

} // namespace

MyInfoController::MyInfoController(QWidget* parent) : TabRootViewController(parent) {}

void MyInfoController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("个人"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 239));
    setPalette(pal);

    createRightBtn();
    // The header must exist before updateInfo() and setHeaderViewData() below, because
    // setHeaderViewData() writes straight into it.
    m_headerView = new PersonHeaderView;
    QPointer<MyInfoController> guard(this);
    m_headerView->setQrcodeSelectBlock([guard] {
        if (guard)
            guard->qrSelect();
    });
    m_headerView->setHeaderSelectBlock([guard] {
        if (guard)
            guard->hdSelect();
    });

    m_myInfoTable = new TableView(this);
    m_myInfoTable->setAccessibleName(QStringLiteral("个人中心"));
    m_myInfoTable->setDataSource(this);
    QPalette tablePalette = m_myInfoTable->palette();
    tablePalette.setColor(QPalette::Window, QColor(239, 239, 239));
    m_myInfoTable->setPalette(tablePalette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_myInfoTable);

    // The retry asks only while logged in and with no load running, so it never adds a second
    // request to one in flight.
    m_profileRetry = new ShopRetry(this, [this] {
        if (isLogin() && !m_loadingProfile)
            updateInfo();
    });
    // The figures the shop last sent show until it answers again.
    m_infoDic = MemberProfile::kept();
    // The QR code is filled from the kept copy too, so the QR screen has it before the shop
    // answers.
    if (!m_infoDic.isEmpty())
        m_commandCode = m_infoDic.displayName();
    updateInfo();
    // The kept profile, or the login name when there is none, is painted while the request started
    // above is running.
    setHeaderViewData();

    m_myInfoTable->setTableHeaderView(m_headerView);
    m_refreshHeader = KPRefreshHeader::headerWithRefreshingTarget(this, [this] { refreshHeaderView(); });
    m_myInfoTable->setRefreshHeader(m_refreshHeader);
    m_myInfoTable->reloadData();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("Login"), [this](const QVariant&) {
        // Someone else's profile must not show while the new member's loads.
        if (m_infoDic.misUserId() != UserEntityPart::getInstance().getUserId())
            forgetMember();
        refreshHeaderView();
    });
    // Logout also drops the kept copy, so the next start shows no figures for this member.
    center.addObserver(this, QStringLiteral("Logout"), [this](const QVariant&) { forgetMember(); });
    center.addObserver(this, QStringLiteral("RefreshInfo"), [this](const QVariant&) { refreshHeaderView(); });
    // Profiles loaded by any screen arrive here, including the ones asked for by this controller's
    // own updateInfo().
    center.addObserver(this, MemberProfile::kLoaded,
                       [this](const QVariant& object) { profileLoaded(MemberProfile::fromNotification(object)); });
}

void MyInfoController::profileLoaded(const MemberProfile& profile)
{
    m_infoDic = profile;
    // The server's scheme: the recommendation code is how the member is
    // known (telephone, e-mail or id).
    m_commandCode = profile.displayName();
    setHeaderViewData();
}

// The settings button goes through asMember() like the entries, so a logged-out tap leads to
// login.
void MyInfoController::createRightBtn()
{
    m_settingsButton = new QPushButton;
    m_settingsButton->setFixedSize(20, 20);
    m_settingsButton->setFlat(true);
    m_settingsButton->setAccessibleName(QStringLiteral("设置"));
    m_settingsButton->setCursor(Qt::PointingHandCursor);
    m_settingsButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_settingsButton->setIcon(Images::icon(QStringLiteral("personal_config"), QSize(20, 20)));
    m_settingsButton->setIconSize(QSize(20, 20));
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { rightBtnClick(); });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(m_settingsButton));
}

void MyInfoController::viewWillAppear(bool animated)
{
    // Coming here is the member acting: a session still waiting for the
    // shop is asked again, and a profile that could not load loads now.
    if (SessionKeeper* keeper = SessionKeeper::shared())
        keeper->tryNow();
    // Only a load whose last attempt failed on transport is asked again here. A refused one leaves
    // m_profileUnanswered false.
    if (m_headerView && isLogin() && m_profileUnanswered && !m_loadingProfile)
        updateInfo();
    // Repainting on every appearance makes a login or logout done on a pushed screen show on
    // return.
    if (m_headerView)
        setHeaderViewData();
    TabRootViewController::viewWillAppear(animated);
    setBarSeeThrough(true);
}

void MyInfoController::viewWillDisappear(bool animated)
{
    TabRootViewController::viewWillDisappear(animated);
    setBarSeeThrough(false);
}

void MyInfoController::setBarSeeThrough(bool seeThrough)
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    NavigationBar* bar = navigation->navigationBar();
    // The header's colour runs up under the bar; screens pushed from here get
    // the usual white bar back.
    QPixmap clear(1, 1);
    clear.fill(Qt::transparent);
    bar->setTranslucent(seeThrough);
    bar->setBackgroundImage(seeThrough ? clear : QPixmap::fromImage(Helper::imageWithColor(Qt::white)));
    bar->setShadowImage(clear);
    bar->setTintColor(seeThrough ? QColor(Qt::white) : Brand::color());
    bar->setTitleTextColor(seeThrough ? QColor(Qt::white) : QColor(Qt::black));
}

void MyInfoController::refreshHeaderView()
{
    // Each trigger schedules its own load; a later reply replaces an earlier one.
    Scheduler::instance().after(kReloadDelay, this, [this] { updateInfo(); });
}

void MyInfoController::updateInfo()
{
    // m_profileUnanswered is cleared before asking, so an earlier failure does not count against
    // this request. finished reads it after unanswered may have set it.
    showLoading();
    m_loadingProfile = true;
    m_profileUnanswered = false;
    // The accepted profile comes through MemberProfile::kLoaded, like one
    // another screen loaded.
    MemberProfile::request(
        this, {},
        [this] {
            // finished runs for every answer, accepted, refused or failed, so the overlay and the
            // pull-down spinner end here. The spinner is reached through a QPointer, so a missing
            // one is skipped.
            m_loadingProfile = false;
            hideLoading();
            if (m_refreshHeader)
                m_refreshHeader->endRefreshing();
            // The retry hears answered only when the shop replied, accepted or refused. After a
            // transport failure, unanswered has already run and set the flag, so answered is
            // skipped.
            if (!m_profileUnanswered)
                m_profileRetry->answered();
        },
        [this] {
            m_profileUnanswered = true;
            m_profileRetry->unanswered();
        });
}

void MyInfoController::forgetMember()
{
    // The kept copy, the profile and the QR code all go, so neither this screen nor a later start
    // shows the previous member.
    MemberProfile::forgetKept();
    m_infoDic = MemberProfile();
    m_commandCode.clear();
    if (m_headerView)
        setHeaderViewData();
}

void MyInfoController::setHeaderViewData()
{
    PersonHeaderView* header = m_headerView;
    // The session, not m_infoDic, decides the logged-out look, so a profile still held never shows
    // to a signed-out user.
    if (!SessionKeeper::hasSession()) {
        header->usernames()->setText(kLoggedOutName);
        RemoteImageLoader::instance().setImageWithURL(header->personHeaderImg(), QUrl(),
                                                      Images::named(QStringLiteral("personal_headerIcon")));
        header->gwjLable()->setText(kZero);
        header->xfjLable()->setText(kZero);
        header->mulLable()->setText(kNoLevel);
        return;
    }
    // Until his profile comes, the member is shown by the name he logged in with.
    header->usernames()->setText(m_infoDic.isEmpty() ? UserEntityPart::getInstance().getUserName()
                                                     : m_infoDic.displayName());
    // An empty portrait shows the bundled picture. Any other text is loaded as an address as it
    // stands.
    const QString portrait = m_infoDic.portrait();
    if (portrait.isEmpty())
        RemoteImageLoader::instance().setImageWithURL(header->personHeaderImg(), QUrl(),
                                                      Images::named(QStringLiteral("personal_headerIcon")));
    else
        RemoteImageLoader::instance().setImageWithURL(header->personHeaderImg(), QUrl(portrait));
    // No profile yet (the shop away, none kept): no figures rather than
    // defaults that would read as his rank and balance.
    if (m_infoDic.isEmpty()) {
        header->gwjLable()->clear();
        header->mulLable()->clear();
        header->xfjLable()->clear();
        return;
    }
    // With a profile, the first figure is fixed at kZero. The level falls back to kDefaultLevel
    // and the coupon to kZero when their text is empty; for example, a missing level_name shows
    // kDefaultLevel.
    header->gwjLable()->setText(kZero);
    header->mulLable()->setText(orDefault(m_infoDic.levelName(), kDefaultLevel));
    header->xfjLable()->setText(orDefault(m_infoDic.consumeCoupon(), kZero));
}

void MyInfoController::asMember(std::function<void()> open)
{
    // Only the login fallback is guarded here. The open callback goes to SessionKeeper with this
    // controller passed as its owner.
    QPointer<MyInfoController> guard(this);
    SessionKeeper::whenLoggedIn(this, std::move(open), [guard] {
        if (guard)
            guard->toLogin();
    });
}

void MyInfoController::toLogin()
{
    if (ViewController* login = Screens::login())
        push(login);
}

void MyInfoController::push(ViewController* screen)
{
    // Without a navigation controller nothing would take the new screen, so it is deleted here.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}

void MyInfoController::qrSelect()
{
    asMember([this] {
        // Built only after the login check passes, from the code and QR address of the profile
        // held at that moment.
        auto* qr = new MyQRViewController;
        qr->setCommandCode(m_commandCode);
        qr->setQrcode(m_infoDic.qrcode());
        push(qr);
    });
}

void MyInfoController::hdSelect()
{
    personSelect();
}

void MyInfoController::orderSelect(int segment)
{
    asMember([this, segment] {
        auto* list = new OrderListViewController;
        list->setCuurentSeindex(segment);
        push(list);
    });
}

void MyInfoController::personSelect()
{
    asMember([this] {
        auto* profile = new PersonalInfoViewController;
        // The profile screen gets m_infoDic as it stands, which is empty if the shop has not
        // answered yet.
        profile->setDataInfo(m_infoDic);
        push(profile);
    });
}

void MyInfoController::consumeSelect()
{
    asMember([this] { push(new ConsumeController); });
}

void MyInfoController::collectionSelect()
{
    asMember([this] { push(new CollectionViewController); });
}

// The empty callback still runs the login check, so a logged-out member is taken to the login
// screen.
void MyInfoController::browseSelect()
{
    // No screen: a logged-in member sees nothing happen.
    asMember({});
}

void MyInfoController::evalSelect()
{
    asMember([this] { push(new AppraiseViewController); });
}

void MyInfoController::aboutSelect()
{
    asMember([this] { push(new AboutMeViewController); });
}

void MyInfoController::helpSelect()
{
    asMember([this] { push(new FeedbackViewController); });
}

void MyInfoController::serviceSelect()
{
    auto* alert = new PhoneAlertView;
    // The overlay is given this controller as owner but is placed over the whole window rather
    // than inside this view.
    alert->setOwner(this);
    // Over the window: readers then meet nothing under it, bars included.
    alert->attach(window());
    alert->show();
}

void MyInfoController::rightBtnClick()
{
    asMember([this] { push(new SystemSetViewController); });
}

int MyInfoController::numberOfSections(TableView*)
{
    // Section 0 holds the order-state cell and section 1 the personal entries, one row each.
    return 2;
}

int MyInfoController::numberOfRows(TableView*, int section)
{
    return section == 0 || section == 1 ? 1 : 0;
}

QWidget* MyInfoController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    QPointer<MyInfoController> guard(this);
    if (indexPath.section == 0) {
        // Cells are reused by identifier, so this cast holds only while each identifier is given
        // to its own cell class alone.
        auto* cell = static_cast<OrderStatusCell*>(table->dequeueReusableCell(kOrderStatusCell));
        if (!cell) {
            cell = new OrderStatusCell;
            cell->setReuseIdentifier(kOrderStatusCell);
        }
        // The block is set again on every dequeue, so a reused cell calls back into this
        // controller through a fresh guard.
        cell->setOrderSelectBlock([guard](int tag) {
            if (guard)
                guard->orderSelect(tag);
        });
        return cell;
    }
    if (indexPath.section == 1) {
        auto* cell = static_cast<PersonInfoCell*>(table->dequeueReusableCell(kPersonInfoCell));
        if (!cell) {
            cell = new PersonInfoCell;
            cell->setReuseIdentifier(kPersonInfoCell);
        }
        // call turns a member-function pointer into a guarded callback:
        // call(&MyInfoController::personSelect) gives a lambda that runs personSelect() only while
        // the controller is alive.
        auto call = [guard](void (MyInfoController::*entry)()) {
            return [guard, entry] {
                if (guard)
                    (guard.data()->*entry)();
            };
        };
        cell->setPersonSelectBlock(call(&MyInfoController::personSelect));
        cell->setBrowseSelectBlock(call(&MyInfoController::browseSelect));
        cell->setConsumeSelectBlock(call(&MyInfoController::consumeSelect));
        cell->setCollectionSelectBlock(call(&MyInfoController::collectionSelect));
        cell->setEvalSelectBlock(call(&MyInfoController::evalSelect));
        cell->setAboutSelectBlock(call(&MyInfoController::aboutSelect));
        cell->setHelpSelectBlock(call(&MyInfoController::helpSelect));
        cell->setServiceSelectBlock(call(&MyInfoController::serviceSelect));
        return cell;
    }
    // The counts above give other sections no rows, so this is not reached through them.
    return nullptr;
}

int MyInfoController::heightForRow(TableView*, const IndexPath& indexPath)
{
    if (indexPath.section == 0)
        return OrderStatusCell::kHeight;
    if (indexPath.section == 1)
        return PersonInfoCell::kHeight;
    return 0;
}

int MyInfoController::heightForHeaderInSection(TableView*, int section)
{
    // kSectionGap separates the entries from the order cell. Section 0 sits directly under the
    // header.
    return section == 1 ? kSectionGap : 0;
}
