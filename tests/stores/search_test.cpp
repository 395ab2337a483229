// Store search over loopback HTTP: what the return key sends, the tip for
// nothing found, and the result list opening a store.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/search/SearchResultViewController.h"
#include "stores/search/SearchViewController.h"

#include <QAbstractAnimation>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

const QString kSearch = "home/search";
const QString kNothingFound = "没有找到相关信息";

class SearchTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        window = new Window;
        window->makeKeyAndVisible();
        nav = new BaseNavigationController(new BaseViewController);
        window->setRootViewController(nav);
    }

    SearchViewController* open(const QString& cityId)
    {
        auto* search = new SearchViewController;
        search->setCurrentCityId(cityId);
        nav->pushViewController(search, false);
        return search;
    }

    // Types the keyword and presses return; waits for the answer when one is asked for.
    void search(SearchViewController* screen, const QString& keyword)
    {
        screen->searchField()->setText(keyword);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        // The overlay shows from the request to its answer.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }

    void finishAnimations()
    {
        for (QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
        QCoreApplication::processEvents();
    }

    ShopServer server;
    AppDelegate delegate;
    Window* window = nullptr;
    BaseNavigationController* nav = nullptr;
};

TEST_F(SearchTest, TheReturnKeySearchesTheOpenersCity)
{
    struct Case {
        const char* name;
        QString city;
        QString keyword;
        bool asked;
        QStringList found; // stores of the result screen; none: the search stays
        QString tip;
    };
    const Case cases[] = {
        {"tea in 深圳市", "2765", "茶", true, {"粤香茶餐厅", "茶语茶叶行"}, {}},
        {"tea in 广州市", "2755", "茶", true, {"西关早茶楼"}, {}},
        {"nothing by that name", "2765", "火星", true, {}, kNothingFound},
        // Blank words are not sent.
        {"empty", "2765", "", false, {}, "请输入商家名称"},
        {"blanks", "2765", "   ", false, {}, "请输入商家名称"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount(kSearch);
        SearchViewController* screen = open(c.city);
        search(screen, c.keyword);
        EXPECT_EQ(server.requestCount(kSearch), before + (c.asked ? 1 : 0));
        if (c.asked) {
            const shopserver::Request sent = server.lastRequest(kSearch);
            EXPECT_EQ(sent.param("keyword"), c.keyword);
            EXPECT_EQ(sent.param("type"), "2");
            EXPECT_EQ(sent.param("city_id"), c.city);
        }
        auto* results = qobject_cast<SearchResultViewController*>(nav->topViewController());
        if (c.found.isEmpty()) {
            EXPECT_EQ(nav->topViewController(), screen);
            EXPECT_TRUE(Helper::visibleTips(window).contains(c.tip));
        } else {
            ASSERT_NE(results, nullptr);
            QStringList names;
            for (const QJsonValue& store : results->searchResultArray())
                names << store["store_name"].toString();
            EXPECT_EQ(names, c.found);
            EXPECT_EQ(results->tableView()->numberOfRows(0), c.found.size());
            EXPECT_EQ(results->title(), "搜索结果");
        }
        nav->popToRootViewController(false);
        clock().advance(3); // the tip goes
    }
}

TEST_F(SearchTest, PagesWithoutRowsSayNothingWasFound)
{
    // A server that counts pages but sends no rows: the customer is told.
    server.scriptOnce(kSearch, Reply::json(QJsonObject{{"status", 1}, {"page_total", 2}, {"data", QJsonArray{}}}));
    SearchViewController* screen = open("2765");
    search(screen, "茶");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(Helper::visibleTips(window).contains(kNothingFound));

    // A refusal says nothing more, and a second search opens its own result.
    clock().advance(3);
    server.scriptOnce(kSearch, Reply::json(QJsonObject{{"status", 0}, {"msg", ""}}));
    search(screen, "茶");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(Helper::visibleTips(window).isEmpty());
}

TEST_F(SearchTest, AResultRowOpensItsStore)
{
    SearchViewController* screen = open("2765");
    search(screen, "茶");
    auto* results = qobject_cast<SearchResultViewController*>(nav->topViewController());
    ASSERT_NE(results, nullptr);
    finishAnimations(); // taps wait for the push to end
    QWidget* row = results->tableView()->cellForRow({0, 1});
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), "78");
    EXPECT_EQ(detail->storeName(), "茶语茶叶行");
    waitUntil([&] { return !detail->isLoading(); });

    // Back on the search, the keyword is still there.
    nav->popViewController(false);
    nav->popViewController(false);
    EXPECT_EQ(screen->searchField()->text(), "茶");
}

} // namespace

namespace {

// The screen is opened to type in: the field has the keyboard at once.
TEST_F(SearchTest, TheFieldTakesTheKeyboardOnArrival)
{
    SearchViewController* screen = open("2765");
    finishAnimations();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->searchField(); }));
    QTest::keyClicks(QApplication::focusWidget(), "tea");
    EXPECT_EQ(screen->searchField()->text(), "tea");
}

} // namespace
