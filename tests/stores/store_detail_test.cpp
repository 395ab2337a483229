/*
 * Tests the store detail screen against a local shop server: the header and appraisal rows, the
 * buy button by login and store status, login prompts, the favourite heart, the call sheet,
 * leaving while requests run, and the cutting of huge texts. open() pushes the screen and waits
 * for the status check, because that check is sent only after the detail has been answered.
 * waitForAnswers() uses a reply counter on the shared network manager, minus the server's image
 * requests, to know that every API request has been handed on. UrlOpener is replaced so URLs are
 * recorded instead of opened, and reachability starts as Unknown so each test sets the network
 * state it needs.
 */
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "core/session/LoginHelper.h"
#include "core/views/CallSellerView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "common/lists/RXStarRatingView.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/services/UrlOpener.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraisal.h"
#include "stores/appraise/StoreAppraiseViewController.h"
#include "stores/appraise/StoreDetailAppraiseCell.h"
#include "stores/appraise/StoreDetailReplyCell.h"
#include "stores/detail/StoreDetailAboutDiscountCell.h"
#include "stores/detail/StoreDetailInfo.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/order/OrderPayViewController.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::scrollToRow;
using testsupport::waitUntil;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Route keys of the detail, the status check and the favourite toggle; the server counts, scripts
// and holds by them.
const QString kDetail = QStringLiteral("store/get_store_detail");
const QString kStatus = QStringLiteral("store/check_store_status");
const QString kCollect = QStringLiteral("home/collect_items");
// Prompt shown to a guest who tries to buy, reach customer service or use the favourite heart; it
// is compared verbatim.
const QString kNeedLogin = QStringLiteral("您还没有登录，请您先登录");
// Tip shown when reachability reports no network; it is compared verbatim.
const QString kNoNetwork = QStringLiteral("网络不给力,请开启您的网络");

class StoreDetailTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        // Every test starts from an unknown network state; tests that need none set NotReachable
        // themselves.
        Reachability::sharedManager().setStatus(Reachability::Status::Unknown);
        // Records each URL and reports success, so the call sheet's dialling can be checked
        // through the opened list. One test swaps in a handler that returns false.
        UrlOpener::setHandler([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // Counts every finished reply of the shared manager; waitForAnswers compares this count
        // with the server's request count.
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &observer, [this] { ++answers; });
        window = new Window;
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // Nothing may still be on its way to the next test's window.
        waitForAnswers();
        // The image loader's downloads must also have finished before the next test starts.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        Reachability::sharedManager().stopMonitoring();
        // The empty handler removes the recording lambda, which captures this fixture.
        UrlOpener::setHandler({});
        AppTest::TearDown();
    }

    // push() does not wait for anything. A null id skips setStoreId, but an empty non-null string
    // would still be set. The list's name is set first, so tests can tell it from the name the
    // detail brings in the title.
    StoreDetailViewController* push(const QString& storeId)
    {
        auto* screen = new StoreDetailViewController;
        if (!storeId.isNull())
            screen->setStoreId(storeId);
        screen->setStoreName(QStringLiteral("来自列表的店名"));
        nav->pushViewController(screen, false);
        return screen;
    }

    // Opens the store and waits until its status check has been answered.
    StoreDetailViewController* open(const QString& storeId)
    {
        // Counting from the current total lets open() be called several times in one test, as the
        // buy cases do.
        const int before = server.requestCount(kStatus);
        StoreDetailViewController* screen = push(storeId);
        // The status check leaves only after the detail has been answered, so one more status
        // request means both have been sent.
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kStatus) == before + 1; }));
        EXPECT_TRUE(waitForAnswers());
        return screen;
    }

    // Every request sent so far has been answered and handed on.
    bool waitForAnswers()
    {
        // Requests still held by the server are compared with testsupport's open replies. Replies
        // must reach the server's request count minus its image requests.
        return waitUntil([&] {
            return testsupport::openApiReplies() <= server.heldCount()
                && answers >= server.requestCount() - imageRequests();
        });
    }
    int imageRequests() const
    {
        int count = 0;
        // Image requests are told apart by a routeKey starting with "/images/".
        for (const shopserver::Request& request : server.requests())
            count += request.routeKey.startsWith("/images/") ? 1 : 0;
        return count;
    }

    void logIn()
    {
        bool done = false;
        // Both success and failure callbacks end the wait; the isLogin assertion after it decides
        // which one happened.
        LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(delegate.isLogin());
        clock().advance(5); // its tip goes
    }

    QStringList tips() const { return Helper::visibleTips(window); }
    // Texts of the alert views visible in the window, in the order the view class returns them.
    QStringList alerts() const
    {
        QStringList texts;
        for (CustomSimpleAlertView* alert : CustomSimpleAlertView::visibleAlerts(window))
            texts << alert->contentLabel()->text();
        return texts;
    }
    // Lets queued reports (reachability) and replies through.
    void settle() { waitUntil([] { return false; }, 150); }

    // The delegate's login flag is what the screens read. Tests set it directly, or log in through
    // LoginHelper.
    AppDelegate delegate;
    ShopServer server;
    QObject observer;
    int answers = 0;
    // URLs handed to UrlOpener by the recording handler.
    QStringList opened;
    Window* window = nullptr;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace

TEST_F(StoreDetailTest, DetailThenStatusFillTheScreen)
{
    StoreDetailViewController* screen = open("51");

    // The detail first, then the status check of the same store.
    ASSERT_EQ(server.requestCount(kDetail), 1);
    // The index records the order of arrival, so the detail must have reached the server before
    // the status check.
    EXPECT_LT(server.requestsFor(kDetail).first().index, server.requestsFor(kStatus).first().index);
    EXPECT_EQ(server.lastRequest(kDetail).param("store_id"), "51");
    EXPECT_EQ(server.lastRequest(kStatus).param("store_id"), "51");

    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->title(), QStringLiteral("粤香茶餐厅"));
    ASSERT_FALSE(screen->storeDetailInfoDict().isNull());
    EXPECT_EQ(screen->storeList().size(), 1);
    EXPECT_TRUE(screen->phoneButton()->isEnabled());
    EXPECT_TRUE(screen->payButton()->isEnabled());
    EXPECT_EQ(screen->payButton()->text(), QStringLiteral("买单"));
    // Store 51 is not a favourite of the current customer, so the heart shows its empty image.
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_noCollect"));

    StoreDetailHeaderView* header = screen->headerView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->shopNameLabel()->text(), QStringLiteral("粤香茶餐厅"));
    EXPECT_EQ(header->discountLabel()->text(), QStringLiteral("8.5折"));
    EXPECT_EQ(header->addressLabel()->text(), QStringLiteral("福田区 福华三路88号国际商会中心1楼"));
    EXPECT_EQ(header->openTimeLabel()->text(), QStringLiteral("10:00-22:00"));
    EXPECT_FLOAT_EQ(header->scroeStarView()->score(), 0.9f);
    // The header's top image loads the store logo from the detail.
    EXPECT_EQ(RemoteImageLoader::imageURL(header->topImageView()).toString(),
              screen->storeDetailInfoDict().storeLogo());
    // "商家介绍" is the header's last row, down to its end, with the chevron
    // of a row that leads on.
    EXPECT_EQ(header->height(), screen->heightForHeaderInSection(screen->tableView(), 0));
    EXPECT_EQ(header->introductionButton()->geometry().bottom(), header->height() - 1);
    EXPECT_TRUE(header->introductionChevron()->isVisible());
    // The chevron sits in the rightmost quarter of the header.
    EXPECT_GT(header->introductionChevron()->mapTo(header, QPoint()).x(), header->width() * 3 / 4);

    auto* discount = qobject_cast<StoreDetailAboutDiscountCell*>(screen->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(discount);
    EXPECT_TRUE(discount->discountContentLabel()->text().startsWith(QStringLiteral("到店消费全单8.5折")));
    // Row 0 of section 0 is the discount row; it must be at least as tall as its label.
    EXPECT_GE(screen->tableView()->rectForRow({0, 0}).height(), discount->discountContentLabel()->height());

    // The latest appraisals, each row of the kind its replies call for, with
    // its photo strip.
    const QJsonArray comment = screen->storeDetailInfoDict().comment();
    // Section 1 has one row per appraisal in the detail's comment array, and the count label shows
    // that number.
    ASSERT_EQ(screen->commentNum(), comment.size());
    ASSERT_GT(comment.size(), 0);
    ASSERT_EQ(screen->tableView()->numberOfRows(1), comment.size());
    EXPECT_EQ(screen->sectionView()->appraiseCountLabel()->text(), QStringLiteral("%1条").arg(comment.size()));
    EXPECT_TRUE(screen->sectionView()->noCommentLabel()->isHidden());
    bool sawReply = false;
    bool sawPhotos = false;
    for (int i = 0; i < comment.size(); ++i) {
        const StoreAppraisal appraisal = StoreAppraisal::fromValue(comment.at(i));
        // scrollToRow brings the row into view so that a cell exists for it.
        QWidget* row = scrollToRow(screen->tableView(), {1, i});
        // hadReplyArray holds "1" or "0" for each row and decides which cell class the row gets.
        EXPECT_EQ(screen->hadReplyArray().at(i), appraisal.hasReply() ? "1" : "0");
        auto* cell = qobject_cast<StoreAppraisalCell*>(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(qobject_cast<StoreDetailReplyCell*>(row) != nullptr, appraisal.hasReply()) << i;
        EXPECT_EQ(cell->thumbnails().size(), appraisal.photoUrls().size()) << i;
        EXPECT_EQ(cell->contentLabel()->text(), appraisal.content());
        if (auto* reply = qobject_cast<StoreDetailReplyCell*>(row)) {
            sawReply = true;
            EXPECT_EQ(reply->storeReplyContentLabel()->text(), appraisal.replies().first().content);
        }
        sawPhotos = sawPhotos || !appraisal.photoUrls().isEmpty();
        // A row is as high as what it shows.
        EXPECT_EQ(screen->tableView()->rectForRow({1, i}).height(), cell->fittingHeight(cell->width())) << i;
    }
    EXPECT_TRUE(sawReply);
    EXPECT_TRUE(sawPhotos);

    // The see-all button opens the list of the same store.
    QTest::mouseClick(screen->sectionView()->lookAllAppraiseButton(), Qt::LeftButton);
    auto* list = qobject_cast<StoreAppraiseViewController*>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->storeId(), "51");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("store/get_store_comment") == 1; }));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(server.lastRequest("store/get_store_comment").param("store_id"), "51");
}

TEST_F(StoreDetailTest, StoreWithoutAppraisalsOrWithoutId)
{
    // "61" has none: no rows, the no-appraisal label, and the button only tips.
    StoreDetailViewController* screen = open("61");
    // Store 61 has no appraisals: section 1 is empty, the no-comment label shows, and the count
    // label is hidden.
    EXPECT_EQ(screen->commentNum(), 0);
    EXPECT_EQ(screen->tableView()->numberOfRows(1), 0);
    EXPECT_FALSE(screen->sectionView()->noCommentLabel()->isHidden());
    EXPECT_TRUE(screen->sectionView()->appraiseCountLabel()->isHidden());
    // With nothing to show, the button stays on this screen and only shows a tip.
    QTest::mouseClick(screen->sectionView()->lookAllAppraiseButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(tips(), QStringList{QStringLiteral("暂无更多评价")});

    // Without a store id nothing is asked for: no stand-in store shows up.
    server.clearRequests();
    // A null id: setStoreId is never called.
    StoreDetailViewController* blank = push(QString());
    // settle() gives the screen time to send anything; nothing may be asked for.
    settle();
    EXPECT_EQ(server.requestCount(kDetail), 0);
    EXPECT_EQ(server.requestCount(kStatus), 0);
    EXPECT_TRUE(blank->storeDetailInfoDict().isNull());
    // Without a detail, the title stays the name set from the list, and both bottom buttons stay
    // disabled.
    EXPECT_EQ(blank->title(), QStringLiteral("来自列表的店名"));
    EXPECT_FALSE(blank->payButton()->isEnabled());
    EXPECT_FALSE(blank->phoneButton()->isEnabled());
}

TEST_F(StoreDetailTest, RefusedDetailTipsAndStaysWaiting)
{
    // A refusal's msg becomes the tip, word for word.
    server.scriptOnce(kDetail, Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("店铺不存在")}}));
    StoreDetailViewController* screen = push("51");
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    EXPECT_EQ(tips(), QStringList{QStringLiteral("店铺不存在")});
    settle();
    // No status check follows a refused detail, and the loading state is cleared.
    EXPECT_EQ(server.requestCount(kStatus), 0);
    EXPECT_EQ(screen->title(), QStringLiteral("来自列表的店名"));
    EXPECT_TRUE(screen->storeDetailInfoDict().isNull());
    EXPECT_FALSE(screen->isLoading());

    // Before the detail, the favourite button does nothing at all.
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(server.requestCount(kCollect), 0);
}

TEST_F(StoreDetailTest, BuyButtonByCustomerAndStore)
{
    // A status-0 reply: the store is refused.
    const QJsonObject refused{{"status", 0}, {"msg", QStringLiteral("商家已失效")}, {"data", QJsonArray()}};
    // Status 1 with an array under data counts as a refusal too: the button reads as lost, as the
    // case table shows.
    const QJsonObject arrayData{{"status", 1}, {"msg", QStringLiteral("商家正常")}, {"data", QJsonArray()}};
    struct Case {
        const char* name;
        bool loggedIn;
        QString storeId;
        // With no value, the demo server answers the status check by itself.
        std::optional<Reply> status; // scripted status reply, else the demo's
        bool enabled;
        QString title;
        QStringList alerts;
        QStringList tips;
        bool orders;
        // The check had no answer: buy stays tappable and its tap asks again
        // (here, with no answer again).
        bool unanswered = false;
    };
    // Each case sets login state, store and status reply. It expects the button's state and title,
    // the alerts and tips after a tap, and whether the bill screen opens.
    const QList<Case> cases{
        {"guest", false, "51", {}, true, "买单", {kNeedLogin}, {}, false},
        {"closed store", true, "54", {}, true, "买单", {}, {QStringLiteral("店铺已经打烊了！下次在来吧")}, false},
        {"refused status", true, "51", Reply::json(refused), false, "商家失效", {}, {}, false},
        {"status 1 with array data", true, "51", Reply::json(arrayData), false, "商家失效", {}, {}, false},
        {"unpublished store", true, "95", {}, false, "商家失效", {}, {}, false},
        {"status check failed", true, "51", Reply::raw("busy", "text/html", 500), true, "买单", {}, {}, false, true},
        {"open store", true, "51", {}, true, "买单", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.setIsLogin(c.loggedIn);
        // The key is cleared so that only a bill opened in this case can have written it.
        UserDefaults::standard().removeObjectForKey("storeImage");
        server.clearScripts();
        // The unanswered case scripts the failure for every status request, so the retry its tap
        // sends fails as well.
        if (c.status && c.unanswered)
            server.script(kStatus, *c.status);
        else if (c.status)
            server.scriptOnce(kStatus, *c.status);
        server.clearRequests();
        // Requests and answers restart from zero, so waitForAnswers in open() sees only this case.
        answers = 0;
        StoreDetailViewController* screen = open(c.storeId);
        clock().advance(5); // a failed check's own tip goes

        CustomButton* pay = screen->payButton();
        EXPECT_EQ(pay->isEnabled(), c.enabled);
        EXPECT_EQ(pay->text(), c.title);
        // A button reading as lost is grey (156, 156, 156).
        if (c.title == QStringLiteral("商家失效"))
            EXPECT_EQ(pay->backgroundColor(), QColor(156, 156, 156));
        // A failed check leaves the button enabled, but canOrder stays false until a check says
        // yes.
        EXPECT_EQ(screen->canOrder(), c.enabled && !c.unanswered);

        // A tap where the customer can tap, the action itself where not: a
        // store that did not say yes takes no bill either way.
        if (pay->isEnabled())
            QTest::mouseClick(pay, Qt::LeftButton);
        else
            screen->bottomButtonClicked(pay);
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_EQ(tips(), c.tips);
        if (c.unanswered) {
            // The tap asks for the status again: two status requests in all.
            EXPECT_TRUE(waitUntil([&] { return server.requestCount(kStatus) == 2; }));
            testsupport::settleRequests();
        }
        // Only a bill that opens stores the logo under storeImage.
        EXPECT_EQ(UserDefaults::standard().contains("storeImage"), c.orders);
        auto* bill = qobject_cast<OrderPayViewController*>(nav->topViewController());
        EXPECT_EQ(bill != nullptr, c.orders);
        if (c.orders) {
            EXPECT_EQ(UserDefaults::standard().stringForKey("storeImage"), screen->storeDetailInfoDict().storeLogo());
            EXPECT_TRUE(pay->isEnabled());
            ASSERT_TRUE(bill);
            // The bill receives the whole detail as its order info.
            EXPECT_EQ(bill->orderInfo(), screen->storeDetailInfoDict().toVariantMap());
            // The bill entry asks for its terms at once.
            ASSERT_TRUE(waitUntil([&] { return server.requestCount("member/getDODPrice") == 1; }));
            ASSERT_TRUE(waitForAnswers());
        }
        // The prompt's confirm opens a plain login over the store.
        if (!c.alerts.isEmpty()) {
            // Confirming the login prompt closes it and pushes the login screen above the store.
            QTest::mouseClick(CustomSimpleAlertView::visibleAlerts(window).first()->sureButton(), Qt::LeftButton);
            EXPECT_TRUE(alerts().isEmpty());
            auto* login = qobject_cast<EnterLoginViewController*>(nav->topViewController());
            ASSERT_TRUE(login);
            // The login is not a pay login and carries no order. The store stays below it at index
            // 1.
            EXPECT_FALSE(login->isGoToPay());
            EXPECT_TRUE(login->orderInfo().isEmpty());
            EXPECT_EQ(nav->viewControllers().value(1), screen);
        }
        // Emptying the stack and running deferred deletes removes this case's screens before the
        // next one. Five seconds let its tips expire.
        nav->popToRootViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().advance(5); // tips go
    }
}

TEST_F(StoreDetailTest, CustomerServiceAsksGuestsToLogIn)
{
    StoreDetailViewController* screen = open("51");
    QTest::mouseClick(screen->serviceButton(), Qt::LeftButton);
    EXPECT_EQ(alerts(), QStringList{kNeedLogin});
    // Cancelling only closes the prompt; the store stays on top.
    CustomSimpleAlertView::visibleAlerts(window).first()->cancelButton()->click();
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(nav->topViewController(), screen);
    // Once logged in, the service button shows neither a prompt nor a tip.
    delegate.setIsLogin(true);
    QTest::mouseClick(screen->serviceButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_TRUE(tips().isEmpty());
}

TEST_F(StoreDetailTest, FavouriteTogglesByTheServersWords)
{
    // A guest is asked to log in; nothing is sent.
    StoreDetailViewController* guest = open("52");
    // The prompt is waited for, and no toggle request may have been sent.
    QTest::mouseClick(guest->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }));
    EXPECT_EQ(alerts(), QStringList{kNeedLogin});
    EXPECT_EQ(server.requestCount(kCollect), 0);
    CustomSimpleAlertView::visibleAlerts(window).first()->cancelButton()->click();
    nav->popToRootViewController(false);

    logIn();
    // "52" is a favourite of the demo user.
    StoreDetailViewController* screen = open("52");
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_collect"));

    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCollect) == 1; }));
    ASSERT_TRUE(waitForAnswers());
    const shopserver::Request request = server.lastRequest(kCollect);
    // The toggle names the item as a store with its id; top_id and type are always "1" in these
    // requests.
    EXPECT_EQ(request.param("item_type"), "store");
    EXPECT_EQ(request.param("item_id"), "52");
    EXPECT_EQ(request.param("top_id"), "1");
    EXPECT_EQ(request.param("type"), "1");
    // The server's answer decides the tip and the heart: the first tap removes the favourite.
    EXPECT_EQ(tips(), QStringList{QStringLiteral("取消收藏成功")});
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_noCollect"));
    EXPECT_FALSE(screen->isLoading());
    clock().advance(5);

    // The second tap adds it back, with its own tip and the full heart.
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCollect) == 2; }));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(tips(), QStringList{QStringLiteral("收藏成功")});
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_collect"));
    clock().advance(5);

    // Later network changes do not toggle again: one answer per tap.
    Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWiFi);
    Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWWAN);
    settle();
    EXPECT_EQ(server.requestCount(kCollect), 2);

    // A refused toggle shows nothing and keeps the icon.
    server.scriptOnce(kCollect, Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("收藏失败")}}));
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCollect) == 3; }));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_TRUE(tips().isEmpty());
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_collect"));
    EXPECT_FALSE(screen->isLoading());

    // Without a network: the tip, nothing sent.
    Reachability::sharedManager().setStatus(Reachability::Status::NotReachable);
    settle();
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    EXPECT_EQ(tips(), QStringList{kNoNetwork});
    Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWiFi);
    settle();
    EXPECT_EQ(server.requestCount(kCollect), 3);
}

// A guest who logs in from the store page comes back to it: the heart must
// be the member's before the next tap, or that tap undoes a favourite.
TEST_F(StoreDetailTest, AGuestWhoLogsInSeesTheMembersFavourite)
{
    StoreDetailViewController* screen = open("52");
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_noCollect"));
    // The detail count before login, so the refetch that login triggers can be told apart.
    const int asked = server.requestCount(kDetail);
    logIn();
    // Logging in makes the open store ask for its detail again; the member's favourite then shows
    // without any toggle request.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kDetail) == asked + 1; }));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(screen->collectImageName(), QStringLiteral("nav_collect"));
    EXPECT_EQ(server.requestCount(kCollect), 0);
}

// The heart is not under the loading overlay: a second tap while the first
// is out must not toggle the favourite back.
TEST_F(StoreDetailTest, ASecondHeartTapWhileTheFirstIsOutSendsNothing)
{
    logIn();
    StoreDetailViewController* screen = open("52");
    // The first toggle's answer is held, so the second tap happens while it is still out.
    server.scriptOnce(kCollect, Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("取消收藏成功")}}).held());
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kCollect) == 1; }));
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    settle();
    // The second tap sends nothing.
    EXPECT_EQ(server.requestCount(kCollect), 1);
    // Once released, the held answer still gives its tip.
    ASSERT_TRUE(server.release(kCollect));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(tips(), QStringList{QStringLiteral("取消收藏成功")});
    // The scripted answer changed nothing at the shop: the heart, read
    // again, shows the favourite the shop still holds.
    EXPECT_TRUE(waitUntil([&] { return screen->collectImageName() == QStringLiteral("nav_collect"); }));

    // Answered, the heart works again.
    clock().advance(5);
    // After the answer and the tip, a tap sends a new toggle: the second request.
    QTest::mouseClick(screen->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCollect) == 2; }));
    ASSERT_TRUE(waitForAnswers());
}

TEST_F(StoreDetailTest, CallSheetCallsTheStore)
{
    StoreDetailViewController* screen = open("51");
    QTest::mouseClick(screen->phoneButton(), Qt::LeftButton);
    QList<CallSellerView*> sheets = CallSellerView::visibleViews(window);
    ASSERT_EQ(sheets.size(), 1);
    CallSellerView* sheet = sheets.first();
    // The sheet shows the store's number and covers the whole window.
    EXPECT_EQ(sheet->phoneNumLabel()->text(), QStringLiteral("拨打电话:0755-85766408"));
    EXPECT_EQ(sheet->geometry(), window->rect());

    // No network: a tip and no call, now or after the network comes back.
    Reachability::sharedManager().setStatus(Reachability::Status::NotReachable);
    QTest::mouseClick(sheet->callButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    EXPECT_EQ(tips(), QStringList{kNoNetwork});
    Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWiFi);
    settle();
    EXPECT_TRUE(opened.isEmpty());

    // With it: the number is called once, the button turns red, the sheet stays.
    QTest::mouseClick(sheet->callButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    Reachability::sharedManager().setStatus(Reachability::Status::ReachableViaWWAN);
    settle();
    EXPECT_EQ(opened, QStringList{QStringLiteral("tel://0755-85766408")});
    // After calling, the button is red (246, 65, 64) with a white title, and the sheet stays up.
    EXPECT_EQ(sheet->callButton()->backgroundColor(), QColor(246, 65, 64));
    EXPECT_EQ(sheet->callButton()->titleColor(), QColor(Qt::white));
    EXPECT_EQ(CallSellerView::visibleViews(window).size(), 1);

    // Nothing on this desktop can call: the user is told the number once,
    // and the sheet goes.
    UrlOpener::setHandler([](const QUrl&) { return false; });
    // Earlier tips expire first, so the tip checked next is the one from this tap.
    clock().advance(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tips().isEmpty());
    QTest::mouseClick(sheet->callButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    // The failed call gives one tip that carries the number, and the sheet closes.
    EXPECT_EQ(tips(), QStringList{QStringLiteral("此设备无法拨打电话,请用手机拨打0755-85766408")});
    EXPECT_TRUE(CallSellerView::visibleViews(window).isEmpty());

    // Cancel closes it; so does a touch beside the box.
    QTest::mouseClick(screen->phoneButton(), Qt::LeftButton);
    sheets = CallSellerView::visibleViews(window);
    ASSERT_EQ(sheets.size(), 1);
    QTest::mouseClick(sheets.first()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(CallSellerView::visibleViews(window).isEmpty());
    QTest::mouseClick(screen->phoneButton(), Qt::LeftButton);
    sheets = CallSellerView::visibleViews(window);
    ASSERT_EQ(sheets.size(), 1);
    // A click at (5, 5) of the sheet is beside the box and closes it.
    QTest::mouseClick(sheets.first(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(CallSellerView::visibleViews(window).isEmpty());

    // By a screen reader: the phone opens the sheet, and its icon, like any
    // touch off the buttons, closes it.
    ASSERT_TRUE(testsupport::pressAccessible(window, QStringLiteral("电话"), QAccessible::Button));
    sheets = CallSellerView::visibleViews(window);
    ASSERT_EQ(sheets.size(), 1);
    ASSERT_TRUE(testsupport::pressAccessible(sheets.first(), QStringLiteral("关闭"), QAccessible::Button));
    EXPECT_TRUE(CallSellerView::visibleViews(window).isEmpty());
}

// Opened from the keyboard, the call sheet takes the focus inside an alert
// named by its number, so a reader says the number as the sheet arrives.
TEST_F(StoreDetailTest, TheCallSheetSaysItsNumberOnArrival)
{
    StoreDetailViewController* screen = open("51");
    // Giving focus to the phone button and pressing it stands for opening the sheet from the
    // keyboard.
    KeyboardNavigation::giveFocus(screen->phoneButton());
    ASSERT_TRUE(KeyboardNavigation::instance()->pressFocused());
    const QList<CallSellerView*> sheets = CallSellerView::visibleViews(window);
    ASSERT_EQ(sheets.size(), 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Focus must have moved into the sheet.
    ASSERT_TRUE(sheets.first()->isAncestorOf(focus));
    // What a reader says of the focus's ancestors as it enters them.
    QStringList heard;
    // Walks up the accessibility parents from the focus and collects the names of alert roles.
    // Exactly one must be found: the number's text.
    for (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus); iface; iface = iface->parent()) {
        if (iface->role() == QAccessible::AlertMessage)
            heard << iface->text(QAccessible::Name);
    }
    EXPECT_EQ(heard, QStringList{QStringLiteral("拨打电话:0755-85766408")});
    // Going back by keyboard closes the sheet and returns focus to the phone button.
    ASSERT_TRUE(KeyboardNavigation::instance()->goBack());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CallSellerView::visibleViews(window).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), screen->phoneButton());
}

TEST_F(StoreDetailTest, LeavingWhileARequestRunsIsSafe)
{
    // Held: the detail (then no status check may follow), or the status check.
    for (const QString& held : {kDetail, kStatus}) {
        SCOPED_TRACE(held.toStdString());
        server.clearRequests();
        server.clearScripts();
        answers = 0;
        // The held detail carries only an id and a name; the held status check is a refusal.
        // Either arrives after the screen is gone.
        server.scriptOnce(held, Reply::json(held == kDetail
                                                ? QJsonObject{{"status", 1},
                                                              {"data", QJsonObject{{"store_id", "51"},
                                                                                   {"store_name", "粤香茶餐厅"}}}}
                                                : QJsonObject{{"status", 0}, {"data", QJsonArray()}})
                                        .held());
        // push() rather than open(), since open() waits for the status check.
        QPointer<StoreDetailViewController> screen = push("51");
        ASSERT_TRUE(waitUntil([&] { return server.heldCount(held) == 1; }));
        // Popping and running deferred deletes destroys the screen while its request is held.
        nav->popViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(screen.isNull());

        ASSERT_TRUE(server.release(held));
        ASSERT_TRUE(waitForAnswers());
        settle();
        // A held detail means no status check is ever sent, while a held status check was already
        // sent once. Either way, no tip appears.
        EXPECT_EQ(server.requestCount(kStatus), held == kDetail ? 0 : 1);
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_TRUE(tips().isEmpty());
    }
}

// A store or appraisal whose texts are megabytes long held the screen for
// over a second while its labels were laid out; what they show is cut.
TEST(StoreDetailTextsTest, HugeTextsAreCutToWhatALabelLaysOutInTime)
{
    // One character repeated 1 << 20 = 1,048,576 times, used for every long text.
    const QString huge(1 << 20, QChar(0x5E97));
    const QJsonObject reply{{"content", huge}, {"add_time", huge}};
    const StoreDetailInfo store(QJsonObject{{"store_name", huge}, {"address", huge}, {"discount_notice", huge},
                                            {"description", huge}, {"store_logo", "http://x/logo.png"}});
    const StoreAppraisal appraisal(QJsonObject{
        {"user_name", huge}, {"add_time", huge}, {"content", huge}, {"reply", QJsonArray{reply}}});
    struct Case {
        const char* name;
        QString shown;
        qsizetype limit;
    } cases[] = {
        {"store name", store.storeName(), TextLayout::kRowTextLimit},
        {"address", store.address(), TextLayout::kRowTextLimit},
        {"discount notice", store.discountNotice(), TextLayout::kParagraphLimit},
        {"description", store.description(), TextLayout::kParagraphLimit},
        {"appraiser", appraisal.userName(), TextLayout::kRowTextLimit},
        {"appraisal time", appraisal.addTime(), TextLayout::kRowTextLimit},
        {"appraisal", appraisal.content(), TextLayout::kParagraphLimit},
        {"reply", appraisal.replies().value(0).content, TextLayout::kParagraphLimit},
        {"reply time", appraisal.replies().value(0).addTime, TextLayout::kRowTextLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each shown text is cut to its limit, plus one ellipsis character, so its size is limit +
        // 1.
        EXPECT_EQ(c.shown.size(), c.limit + 1);
        EXPECT_TRUE(c.shown.endsWith(QChar(0x2026)));
    }
    // Addresses and short texts stay as sent.
    EXPECT_EQ(store.storeLogo(), "http://x/logo.png");
    EXPECT_EQ(StoreAppraisal(QJsonObject{{"content", "很好"}}).content(), "很好");
}
