#include "stores/detail/StoreDetailViewController.h"

#include "core/views/CallSellerView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "common/views/ReloadView.h"
#include "core/AppDelegate.h"
#include "core/helpers/DeviceLocation.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "core/network/ShopRetry.h"
#include "core/session/SessionKeeper.h"
#include "core/shell/Brand.h"
#include "platform/KeyWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraisalCell.h"
#include "stores/detail/StoreDetailAboutDiscountCell.h"
#include "stores/detail/StoreDetailHeaderView.h"
#include "stores/detail/StoreDetailSectionView.h"
#include "stores/map/BaiduMapViewController.h"
#include "core/shell/Screens.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kDetailPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_detail");
const QString kStatusPath = QStringLiteral("plugins/appapi/index.php?app=store&act=check_store_status");
const QString kCollectPath = QStringLiteral("plugins/appapi/index.php?app=home&act=collect_items");

const QString kCollected = QStringLiteral("nav_collect");
const QString kNotCollected = QStringLiteral("nav_noCollect");
const QString kCollectName = QStringLiteral("收藏");
// A tap then re-reads the heart rather than toggling it.
const QString kCollectUnknownName = QStringLiteral("收藏，状态未知");
const QString kNoNetwork = QStringLiteral("网络不给力,请开启您的网络");
const QString kNeedLogin = QStringLiteral("您还没有登录，请您先登录");
// Posted by the appraisal form, which this subsystem does not include.
const QString kAppraisalPosted = QStringLiteral("AppraisalPosted");

constexpr int kBottomBarHeight = 49;
constexpr int kHeaderHeight = 430;
constexpr int kSectionHeight = 40;
constexpr int kSectionGap = 10;
const char* const kTag = "tag";

QString message(const NetReply& reply)
{
    return Json::text(Json::at(reply, QStringLiteral("msg")));
}

qint64 status(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("status")));
}

} // namespace

StoreDetailViewController::StoreDetailViewController(QWidget* parent) : BaseViewController(parent) {}

void StoreDetailViewController::asMember(std::function<void()> action)
{
    // A session still waiting for the shop is asked first; only a guest is
    // asked to log in.
    SessionKeeper::whenLoggedIn(this, std::move(action),
                                [guard = QPointer<StoreDetailViewController>(this)] {
                                    if (guard)
                                        guard->setupNeedLoginAlertView();
                                });
}

void StoreDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_storeList.clear();
    initNavigation();
    initialize();
    m_collectRetry = new ShopRetry(this, [this] {
        // One that is out already re-arms the back-off if it fails too.
        if (m_collectUnknown && !m_detailOut)
            rereadCollect(true);
    });
    const auto shown = [this] { detailShown(); };
    requestStoreDetail(shown);
    // A guest who logs in from here comes back to this store: its record
    // (the favourite first) is now the member's, so ask again before a tap
    // on the heart undoes a favourite the member already has.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("Login"), [this, shown](const QVariant&) {
        if (navigationController()) // not once it has been left
            requestStoreDetail(shown);
    });
    // An appraisal of this store, usually from the form above this page: the
    // count and the list change.
    center.addObserver(this, kAppraisalPosted, [this, shown](const QVariant& storeId) {
        if (navigationController() && storeId.toString() == m_storeId)
            requestStoreDetail(shown);
    });
}

void StoreDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Coming back to a store that could not load asks again.
    if (m_storeDetailInfoDict.isNull() && !m_detailOut) {
        requestStoreDetail([this] { detailShown(); });
        return;
    }
    if (m_collectUnknown && !m_detailOut) {
        m_collectRetry->cancel();
        rereadCollect(true);
    }
    if (m_statusUnanswered && !m_statusOut)
        checkStoreStatus();
}

void StoreDetailViewController::detailShown()
{
    m_appraisalRows.clear();
    sortData();
    m_tableView->reloadData();
    m_reloadView->contentShown(this);
    checkStoreStatus();
}

void StoreDetailViewController::initNavigation()
{
    m_collectButton = new QPushButton;
    m_collectButton->setFixedSize(19, 18);
    m_collectButton->setProperty(kTag, 1);
    m_collectButton->setAccessibleName(kCollectName);
    m_collectButton->setFlat(true);
    m_collectButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_collectButton->setIconSize(QSize(19, 18));
    // A check box to a screen reader: it hears the heart fill and empty.
    Accessibility::makeControl(m_collectButton, Accessibility::Role::CheckBox, kCollectName,
                               [this] { navigationRightButtonClick(); });
    setCollectImage(kNotCollected);
    connect(m_collectButton, &QPushButton::clicked, this, [this] { navigationRightButtonClick(); });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(m_collectButton));
}

void StoreDetailViewController::initialize()
{
    setTitle(m_storeName);
    m_hadReplyArray.clear();

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("商家详情"));
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tableView, 1);
    m_reloadView = ReloadView::cover(m_tableView, [this] { requestStoreDetail([this] { detailShown(); }); });
    buildBottomBar();
    m_tableView->reloadData();
}

void StoreDetailViewController::buildBottomBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBottomBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QColor dark(51, 51, 51);
    m_phoneButton = new CustomButton(0, 0, 0, 0, Qt::white, dark, 15, QStringLiteral("电话"), QPixmap(), bar);
    m_phoneButton->setTag(CallTag);
    m_serviceButton = new CustomButton(0, 0, 0, 0, Qt::white, dark, 15, QStringLiteral("客服"), QPixmap(), bar);
    m_serviceButton->setTag(ServiceTag);
    m_payButton = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 17, QStringLiteral("买单"), QPixmap(), bar);
    m_payButton->setTag(BuyTag);
    // Both wait for the store: the phone for its number, buy for its status.
    m_phoneButton->setEnabled(false);
    m_payButton->setEnabled(false);
    for (CustomButton* button : {m_phoneButton, m_serviceButton, m_payButton}) {
        button->setMinimumHeight(kBottomBarHeight);
        connect(button, &QPushButton::clicked, this, [this, button] { bottomButtonClicked(button); });
    }
    row->addWidget(m_phoneButton, 1);
    row->addWidget(m_serviceButton, 1);
    row->addWidget(m_payButton, 2);
    layout()->addWidget(bar);
}

void StoreDetailViewController::requestStoreDetail(std::function<void()> completion, bool quiet)
{
    // Without a store there is nothing to ask for: the screen stays empty
    // rather than showing some other store.
    if (m_storeId.isEmpty()) {
        DTRACE(QStringLiteral("store detail opened without a store id"));
        return;
    }
    if (!quiet) {
        showLoading();
        m_reloadView->hide();
    }
    ++m_detailOut;
    NetRequest& gateway = NetRequest::getInstance();
    const QVariantMap parameters{{QStringLiteral("store_id"), m_storeId}};
    auto success = [this, quiet, completion = std::move(completion)](const NetReply& reply) {
        --m_detailOut;
        if (!quiet)
            hideLoading();
        // The shop is back: a refusal is not waited out.
        m_collectRetry->answered();
        if (status(reply) != 1) {
            if (!quiet)
                Helper::showTip(message(reply));
            if (m_storeDetailInfoDict.isNull())
                m_reloadView->showOver();
            return;
        }
        m_storeDetailInfoDict = StoreDetailInfo(Json::object(Json::at(reply, QStringLiteral("data"))));
        m_storeList = QList<StoreDetailInfo>{m_storeDetailInfoDict};
        // Every completion draws the heart from this record.
        setCollectUnknown(false);
        if (completion)
            completion();
    };
    auto failure = [this, quiet](const NetError&) {
        --m_detailOut;
        if (!quiet)
            hideLoading();
        if (m_collectUnknown)
            m_collectRetry->unanswered();
        // Nothing of the store shows: the member may ask again.
        if (m_storeDetailInfoDict.isNull())
            m_reloadView->showOver();
    };
    if (quiet)
        gateway.getJsonWithoutTip(kDetailPath, parameters, this, std::move(success), std::move(failure));
    else
        gateway.getJsonWithUrl(kDetailPath, parameters, this, std::move(success), std::move(failure));
}

void StoreDetailViewController::checkStoreStatus(std::function<void()> finished)
{
    m_statusOut = true;
    NetRequest::getInstance().getJsonWithUrl(
        kStatusPath, QVariantMap{{QStringLiteral("store_id"), m_storeId}}, this,
        [this, finished](const NetReply& reply) {
            m_statusOut = false;
            m_statusUnanswered = false;
            const bool open = !Json::at(reply, QStringLiteral("data")).isArray() && status(reply) == 1;
            m_canOrder = open;
            if (open)
                m_payButton->setEnabled(true);
            else
                showStoreInvalid();
            if (finished)
                finished();
        },
        [this, finished](const NetError&) {
            // No order without a yes, but buy stays tappable: its tap asks again.
            m_statusOut = false;
            m_statusUnanswered = true;
            m_payButton->setEnabled(true);
            if (finished)
                finished();
        });
}

void StoreDetailViewController::showStoreInvalid()
{
    m_payButton->setBackgroundColor(QColor(156, 156, 156));
    m_payButton->setText(QStringLiteral("商家失效"));
    m_payButton->setAccessibleName(m_payButton->text());
    m_payButton->setEnabled(false);
}

void StoreDetailViewController::sortData()
{
    setTitle(m_storeDetailInfoDict.storeName());
    const QJsonArray comment = m_storeDetailInfoDict.comment();
    m_commentNum = int(comment.size());
    setCollectImage(m_storeDetailInfoDict.isCollect() ? kCollected : kNotCollected);
    m_hadReplyArray.clear();
    for (const QJsonValue& appraisal : comment)
        m_hadReplyArray << (StoreAppraisal::fromValue(appraisal).hasReply() ? QStringLiteral("1") : QStringLiteral("0"));
    m_phoneButton->setEnabled(true);
}

void StoreDetailViewController::setCollectImage(const QString& name)
{
    m_collectImageName = name;
    m_collectButton->setIcon(Images::icon(name, QSize(19, 18)));
    Accessibility::setChecked(m_collectButton, name == kCollected);
}

void StoreDetailViewController::navigationRightButtonClick()
{
    if (m_storeDetailInfoDict.isNull())
        return;
    // The reachability handler is program-wide and reports every later
    // change too: only its first answer belongs to this tap.
    auto answered = std::make_shared<bool>(false);
    NetRequest::getInstance().netReachabilityStatus(this, [this, answered](const QString& reachable) {
        if (*answered)
            return;
        *answered = true;
        if (reachable == QLatin1String("NO")) {
            Helper::showTip(kNoNetwork);
            return;
        }
        asMember([this] {
            if (m_collectButton->property(kTag).toInt() == 1)
                requestCollectStore();
        });
    });
}

void StoreDetailViewController::requestCollectStore()
{
    // The heart sits above the loading overlay: a second tap before the
    // answer would toggle the favourite back.
    if (m_collecting)
        return;
    // Not knowing what the shop holds, a toggle could undo what the lost
    // one did: the member sees the heart first and taps again.
    if (m_collectUnknown) {
        m_collectRetry->cancel();
        rereadCollect();
        return;
    }
    m_collecting = true;
    showLoading();
    const QVariantMap parameters{
        {QStringLiteral("item_type"), QStringLiteral("store")},
        {QStringLiteral("item_id"), m_storeDetailInfoDict.storeId()},
        {QStringLiteral("top_id"), QStringLiteral("1")},
        {QStringLiteral("type"), QStringLiteral("1")},
    };
    // One key per tap: its tries are one toggle, never two.
    NetRequest::getInstance().getJsonWithUrl(
        kCollectPath, parameters, WriteKey::make(), this,
        [this](const NetReply& reply) {
            m_collecting = false;
            hideLoading();
            if (status(reply) != 1)
                return;
            // The same request adds and removes; the server's words tell
            // which it did, and the store's record what it holds now.
            const QString text = message(reply);
            Helper::showTip(text);
            setCollectImage(text == QStringLiteral("收藏成功") ? kCollected : kNotCollected);
            rereadCollect();
        },
        [this](const NetError&) {
            m_collecting = false;
            hideLoading();
        },
        [this] {
            m_collecting = false;
            hideLoading();
            setCollectUnknown(true);
            rereadCollect();
        });
}

void StoreDetailViewController::rereadCollect(bool quiet)
{
    requestStoreDetail([this] { setCollectImage(m_storeDetailInfoDict.isCollect() ? kCollected : kNotCollected); },
                       quiet);
}

void StoreDetailViewController::setCollectUnknown(bool unknown)
{
    if (unknown == m_collectUnknown)
        return;
    m_collectUnknown = unknown;
    m_collectButton->setAccessibleName(unknown ? kCollectUnknownName : kCollectName);
}

void StoreDetailViewController::setupNeedLoginAlertView()
{
    auto* alert = new CustomSimpleAlertView(kNeedLogin);
    alert->setOwner(this);
    alert->setSureButtonBlock([guard = QPointer<StoreDetailViewController>(this)] {
        if (guard)
            guard->pushLogin();
    });
    alert->show();
}

void StoreDetailViewController::bottomButtonClicked(CustomButton* sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case CallTag: {
        if (m_storeDetailInfoDict.isNull())
            return;
        auto* callView = new CallSellerView(m_storeDetailInfoDict.tel());
        callView->setOwner(this);
        callView->attach(keyWindow());
        callView->show();
        break;
    }
    case ServiceTag:
        asMember({});
        break;
    case BuyTag:
        buy();
        break;
    default:
        break;
    }
}

void StoreDetailViewController::buy()
{
    asMember([this] { buyAsMember(); });
}

void StoreDetailViewController::buyAsMember()
{
    if (m_storeDetailInfoDict.isNull())
        return;
    // A status check that had no answer is asked again by this tap.
    if (m_statusUnanswered) {
        if (m_statusOut)
            return;
        showLoading();
        checkStoreStatus([this] {
            hideLoading();
            if (!m_statusUnanswered)
                buyAsMember();
        });
        return;
    }
    // Only a store that said yes to the status check takes a bill.
    if (!m_canOrder)
        return;
    if (m_storeDetailInfoDict.isClosing()) {
        Helper::showTip(QStringLiteral("店铺已经打烊了！下次在来吧"));
        return;
    }
    // Not disabled around the push, which is over before another tap can
    // come: a disabled button hands the focus to the next control, and a
    // reader would hear that control before the bill's field.
    pushBillEntry();
}

void StoreDetailViewController::pushLogin()
{
    // A plain login: it pops itself afterwards and the customer taps buy again.
    NavigationController* navigation = navigationController();
    if (ViewController* login = navigation ? Screens::login() : nullptr)
        navigation->pushViewController(login, true);
}

void StoreDetailViewController::pushBillEntry()
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    ViewController* bill = Screens::billEntry(m_storeDetailInfoDict.record().toVariantMap());
    if (!bill)
        return;
    UserDefaults::standard().setObject(QStringLiteral("storeImage"), m_storeDetailInfoDict.storeLogo());
    navigation->pushViewController(bill, true);
}

void StoreDetailViewController::naviToStoreButtonClicked()
{
    creatMapView();
}

void StoreDetailViewController::creatMapView()
{
    // A fresh service for every tap; the one before is dropped with its answer.
    if (m_locationService) {
        m_locationService->stopUserLocationService();
        m_locationService->deleteLater();
    }
    // Where the desktop cannot tell, the user is where the list measured from.
    bool latOk = false;
    bool lngOk = false;
    const LocationService::Coordinate browsed{m_latitude.toDouble(&latOk), m_longitude.toDouble(&lngOk)};
    AppDelegate* app = AppDelegate::shared();
    const LocationService::Coordinate fallback = latOk && lngOk
        ? browsed
        : LocationService::Coordinate{app ? app->currentLatitude().toDouble() : 0, app ? app->currentLongitude().toDouble() : 0};
    m_locationService = makeDeviceLocationService(this, fallback);
    m_locationService->setDidUpdateLocation([this](LocationService::Coordinate fix) {
        hideLoading();
        m_locationService->stopUserLocationService();
        m_locationService->deleteLater();
        m_locationService = nullptr;
        NavigationController* navigation = navigationController();
        if (!navigation)
            return;
        auto* map = new BaiduMapViewController;
        map->setLatitude(QString::asprintf("%f", fix.latitude));
        map->setLongitude(QString::asprintf("%f", fix.longitude));
        QJsonArray stores;
        for (const StoreDetailInfo& store : std::as_const(m_storeList))
            stores.append(store.record());
        map->setStoreArray(stores);
        map->setIsPitchSelf(false);
        navigation->pushViewController(map, true);
    });
    // The fix may take a moment.
    showLoading();
    m_locationService->startUserLocationService();
}

int StoreDetailViewController::numberOfSections(TableView*)
{
    return 2;
}

int StoreDetailViewController::numberOfRows(TableView*, int section)
{
    if (section == 0)
        return 1;
    if (section == 1)
        return m_commentNum;
    return 0;
}

QWidget* StoreDetailViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        // The one discount row: made for the store shown, never reused.
        const int width = table && table->width() > 0 ? table->width() : Window::kWidth;
        auto* cell = new StoreDetailAboutDiscountCell;
        cell->resize(width, cell->height());
        cell->discountContentLabel()->setText(m_storeDetailInfoDict.discountNotice());
        return cell;
    }
    const QJsonArray comment = m_storeDetailInfoDict.comment();
    if (indexPath.row < 0 || indexPath.row >= comment.size())
        return nullptr;
    return StoreAppraisalRows::cell(table, StoreAppraisal::fromValue(comment.at(indexPath.row)));
}

int StoreDetailViewController::heightForRow(TableView* table, const IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        const int width = table && table->width() > 0 ? table->width() : Window::kWidth;
        return StoreDetailAboutDiscountCell::heightFor(m_storeDetailInfoDict.discountNotice(), width);
    }
    const QJsonArray comment = m_storeDetailInfoDict.comment();
    if (indexPath.row < 0 || indexPath.row >= comment.size())
        return 0;
    return m_appraisalRows.height(table, indexPath.row, StoreAppraisal::fromValue(comment.at(indexPath.row)));
}

QWidget* StoreDetailViewController::viewForHeaderInSection(TableView*, int section)
{
    if (section == 0) {
        StoreDetailHeaderView* header = StoreDetailHeaderView::create();
        connect(header->locationButton(), &QPushButton::clicked, this, [this] { naviToStoreButtonClicked(); });
        header->setData(m_storeDetailInfoDict);
        m_headerView = header;
        return header;
    }
    if (section == 1) {
        auto* view = new StoreDetailSectionView(
            QVariantMap{{QStringLiteral("count"), QString::number(m_commentNum)},
                        {QStringLiteral("storeId"), m_storeId}});
        m_sectionView = view;
        return view;
    }
    return nullptr;
}

int StoreDetailViewController::heightForHeaderInSection(TableView*, int section)
{
    if (section == 0)
        return kHeaderHeight;
    if (section == 1)
        return kSectionHeight;
    return 0;
}

int StoreDetailViewController::heightForFooterInSection(TableView*, int section)
{
    return section == 0 || section == 1 ? kSectionGap : 0;
}
