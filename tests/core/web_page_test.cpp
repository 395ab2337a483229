// The web page screen on the real browser engine, over loopback HTTP: its
// goToApp bridge, the loading overlay and failed loads. The engine takes a
// while to start in each process, so the cases share a few tests.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "core/web/ExplainWebViewController.h"
#include "platform/Config.h"
#include "platform/ui/CycleBannerView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/home/HomePageHeaderView.h"
#include "stores/home/HomePageViewController.h"

#include <QTest>
#include <unistd.h>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The engine's first start in a process may take seconds on a busy machine.
constexpr int kEngineMs = 20000;
// The tip shown when a page fails or its address is refused; it is compared whole against
// Helper::visibleTips.
const QString kLoadFailed = QStringLiteral("网页加载失败,请检查您的网络");

class WebPageTest : public AppTest {
protected:
    // Runs once, before the suite's first test; the variable must be set before the engine starts.
    static void SetUpTestSuite()
    {
        // The engine refuses its sandbox when run as root.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // The shop server and the engine are started before any window. The window's root is a
    // navigation stack with a plain root, which openPage pushes onto by default.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        ASSERT_TRUE(WebView::loadEngine());
        window = new Window;
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
    }

    // Title and address are set before the push, so the page loads its address on appearing; the
    // push is not animated.
    ExplainWebViewController* openPage(const QString& url, NavigationController* on = nullptr)
    {
        auto* page = new ExplainWebViewController;
        page->setWebTitle(QStringLiteral("热门活动"));
        page->setUrlString(url);
        (on ? on : nav)->pushViewController(page, false);
        return page;
    }

    // Returns true once the page's web view reports loadFinished, allowing up to kEngineMs for the
    // engine's first start.
    bool waitLoaded(ExplainWebViewController* page)
    {
        bool loaded = false;
        QObject::connect(page->webView(), &WebView::loadFinished, page, [&loaded] { loaded = true; });
        return waitUntil([&] { return loaded; }, kEngineMs);
    }

    // Store ids of the store details on the stack, bottom first.
    static QStringList storesOn(NavigationController* stack)
    {
        QStringList ids;
        for (ViewController* vc : stack->viewControllers())
            if (auto* detail = qobject_cast<StoreDetailViewController*>(vc))
                ids << detail->storeId();
        return ids;
    }

    // Wraps a script in a minimal UTF-8 page, so its goToApp calls run while the page loads.
    QString page(const QString& script) const
    {
        return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                              "<body><p>页面</p><script>%1</script></body></html>")
            .arg(script);
    }

    ShopServer server;
    AppDelegate delegate;
    Window* window = nullptr;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
};

TEST_F(WebPageTest, GoToAppOpensAStoreOnlyFromTheServersOwnPages)
{
    {
        SCOPED_TRACE("a home page banner opens its page, whose button opens its store");
        auto* home = new HomePageViewController;
        auto* homeStack = new BaseNavigationController(home);
        window->setRootViewController(homeStack);
        // Banners come from the shop server, so the click waits until they have arrived.
        ASSERT_TRUE(waitUntil([&] { return !home->bannerArray().isEmpty(); }));
        QTest::mouseClick(home->headerView()->bannerView(), Qt::LeftButton);
        auto* web = qobject_cast<ExplainWebViewController*>(homeStack->topViewController());
        ASSERT_TRUE(web);
        EXPECT_EQ(web->title(), QStringLiteral("热门活动"));
        EXPECT_EQ(web->urlString(), server.url("pages/article.html?id=1"));
        ASSERT_TRUE(waitLoaded(web));
        // Clicks the article's button from inside the page, as a user would, so it goes through
        // the bridge.
        web->webView()->runJavaScript(QStringLiteral("document.querySelector('button.go').click()"));
        ASSERT_TRUE(waitUntil([&] { return !storesOn(homeStack).isEmpty(); }, kEngineMs));
        EXPECT_EQ(storesOn(homeStack), QStringList{"51"});
        window->setRootViewController(nav);
    }
    {
        SCOPED_TRACE("the last argument is the store; a call without one does nothing");
        // goToApp() has no argument and opens nothing; goToApp('ad', '52') opens store 52, its
        // last argument.
        server.script("/pages/calls.html", Reply::raw(page("goToApp(); goToApp('ad', '52');").toUtf8()));
        openPage(server.url("pages/calls.html"));
        ASSERT_TRUE(waitUntil([&] { return !storesOn(nav).isEmpty(); }, kEngineMs));
        // Calls arrive in order, so the empty one has been handled by now.
        QCoreApplication::processEvents();
        EXPECT_EQ(storesOn(nav), QStringList{"52"});
        nav->popToRootViewController(false);
    }
    {
        SCOPED_TRACE("a double click opens its store once; back on the page it opens again");
        server.script("/pages/twice.html", Reply::raw(page("goToApp('54'); goToApp('54'); goToApp('55');").toUtf8()));
        ExplainWebViewController* web = openPage(server.url("pages/twice.html"));
        ASSERT_TRUE(waitUntil([&] { return storesOn(nav).size() >= 2; }, kEngineMs));
        // Waits 200 ms so a late duplicate would show up as a third store.
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(storesOn(nav), (QStringList{"54", "55"}));
        // Back on the page, the same store opens again: the repeat check applies only to a double
        // call.
        nav->popToViewController(web, false);
        web->webView()->runJavaScript(QStringLiteral("goToApp('54')"));
        ASSERT_TRUE(waitUntil([&] { return !storesOn(nav).isEmpty(); }, kEngineMs));
        EXPECT_EQ(storesOn(nav), QStringList{"54"});
        nav->popToRootViewController(false);
    }
    {
        SCOPED_TRACE("a page of another origin gets neither the function nor the channel");
        const QString other = QStringLiteral("http://localhost:%1/pages/other.html").arg(server.port());
        server.script("/pages/other.html",
                      Reply::raw(page("var f = typeof goToApp, q = typeof qt;"
                                      "try { goToApp('53'); } catch (e) {}"
                                      "new Image().src = '/pages/report?goToApp=' + f + '&qt=' + q;")
                                     .toUtf8()));
        openPage(other);
        // The image request reports what typeof gave for goToApp and qt on that page.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount("/pages/report") == 1; }, kEngineMs));
        const shopserver::Request report = server.lastRequest("/pages/report");
        EXPECT_EQ(report.param("goToApp"), QStringLiteral("undefined"));
        EXPECT_EQ(report.param("qt"), QStringLiteral("undefined"));
        // Gives any bridge call 300 ms to arrive before checking that none opened a store.
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(storesOn(nav).isEmpty());
    }
}

TEST_F(WebPageTest, OverlayWhileLoadingAndATipWhenAPageFails)
{
    {
        SCOPED_TRACE("the overlay shows while the page loads and goes when it has");
        // The reply is held until releaseAll, which keeps the page loading; heldCount reaching 1
        // means the request has arrived.
        server.script("/pages/slow.html", Reply::raw(page(QString()).toUtf8()).held());
        ExplainWebViewController* web = openPage(server.url("pages/slow.html"));
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }, kEngineMs));
        EXPECT_TRUE(waitUntil([&] { return web->isLoading(); }));
        server.releaseAll();
        ASSERT_TRUE(waitLoaded(web));
        EXPECT_FALSE(web->isLoading());
        EXPECT_TRUE(Helper::visibleTips(window).isEmpty());
        nav->popToRootViewController(false);
    }
    {
        SCOPED_TRACE("a page that cannot load: overlay gone, a tip");
        // Started only to get a URL on a port, then stopped so the load fails.
        ShopServer closed;
        ASSERT_TRUE(closed.start());
        const QString url = closed.url("pages/gone.html");
        closed.stop();
        ExplainWebViewController* web = openPage(url);
        ASSERT_TRUE(waitUntil([&] { return Helper::visibleTips(window).contains(kLoadFailed); }, kEngineMs));
        EXPECT_FALSE(web->isLoading());
        clock().advance(2);
        nav->popToRootViewController(false);
    }
    {
        SCOPED_TRACE("an address that is no web page is not loaded");
        // The file address is refused at once: the tip is already shown without waiting, and after
        // 300 ms the web view still has no URL.
        ExplainWebViewController* web = openPage(QStringLiteral("file:///etc/passwd"));
        EXPECT_EQ(Helper::visibleTips(window), QStringList{kLoadFailed});
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(web->webView()->url().isEmpty());
        EXPECT_FALSE(web->isLoading());
    }
}

} // namespace
