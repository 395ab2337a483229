// Help list and article, about and feedback over loopback HTTP, and the me
// tab's entries that open about and feedback.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/ServerHtml.h"
#include "core/AppDelegate.h"
#include "core/AppSettings.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "personal/MyInfoController.h"
#include "personal/help/AboutMeViewController.h"
#include "personal/help/FeedbackViewController.h"
#include "personal/help/HelpCenterCell.h"
#include "personal/help/HelpCenterViewController.h"
#include "personal/help/HelpDetailViewController.h"
#include "personal/me/EntryButton.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/Window.h"

#include <QJsonArray>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Endpoint keys, and the tip shown after feedback is accepted.
const QString kHelp = QStringLiteral("home/help_center");
const QString kAbout = QStringLiteral("home/get_agreement");
const QString kFeedback = QStringLiteral("feedback/add_feedback");
const QString kThanks = QStringLiteral("提交成功，感谢您的反馈！");

// A transport failure (an HTTP error answer, which the gateway fails).
Reply broken()
{
    // An HTTP 500 with an empty JSON body.
    return Reply::json(QJsonObject{}, 500);
}

// Builds its own server, window and navigation stack on `AppTest`, so nothing in it is logged in
// until a test logs in itself.
class HelpTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // If the server does not start, the assertion ends `SetUp` and the test body never runs.
        ASSERT_TRUE(testsupport::startShopServer(server));
        window = new Window;
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
    }

    void TearDown() override
    {
        // Waits until no remote image load is pending before the base teardown runs.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    // Pushes without animation and returns the same pointer with its own type, so a test can push
    // and keep the screen in one line.
    template <typename Screen>
    Screen* push(Screen* screen)
    {
        nav->pushViewController(screen, false);
        return screen;
    }

    // Waits for the screen's request number `count` of `key` to be answered.
    bool answered(BaseViewController* screen, const QString& key, int count)
    {
        // The loading wait runs only once the request count has reached `count`. An exact match is
        // needed, so a request beyond the expected one fails the wait.
        return waitUntil([&] { return server.requestCount(key) == count; }) && waitUntil([&] {
                   return !screen->isLoading();
               });
    }

    QStringList tips() const { return Helper::visibleTips(window); }
    // Lets the tips of one step go before the next.
    void clearTips() { clock().advance(2); }

    QStringList titles(HelpCenterViewController* help) const
    {
        QStringList list;
        for (const HelpItem& item : help->dataArray())
            list << item.title;
        return list;
    }

    // The app delegate the code under test uses; the me-tab test asks it whether login succeeded.
    AppDelegate delegate;
    ShopServer server;
    Window* window = nullptr;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
};

TEST_F(HelpTest, HelpListPagesWithoutSkippingAndAPullDownReplacesIt)
{
    auto* help = push(new HelpCenterViewController);
    ASSERT_TRUE(answered(help, kHelp, 1));
    EXPECT_EQ(server.lastRequest(kHelp).param("p"), "1");
    EXPECT_EQ(server.lastRequest(kHelp).param("psize"), "10");
    EXPECT_EQ(help->dataArray().size(), 10);
    EXPECT_EQ(help->tableView()->numberOfRows(0), 10);
    const QStringList firstPage = titles(help);

    struct Step {
        const char* name;
        std::optional<Reply> reply; // else the demo's
        bool pullDown;
        QString askedPage;
        int rows;
    };
    // The demo has fourteen help articles: ten on page 1 and four on page 2.
    const Step steps[] = {
        {"pull-up: page 2 is appended", {}, false, "2", 14},
        {"pull-up past the end appends nothing", {}, false, "3", 14},
        // The empty page was not counted: the same page is asked for again.
        {"pull-up asks for the page past the end again", {}, false, "3", 14},
        {"a failed pull-up", broken(), false, "3", 14},
        {"a refused pull-down keeps the list",
         Reply::json(QJsonObject{{"status", 0}, {"msg", "no"}}), true, "1", 14},
        {"pull-down starts again from page 1 and replaces the list", {}, true, "1", 10},
        {"and the next pull-up asks for page 2", {}, false, "2", 14},
    };
    // The first load has already made one request.
    int requests = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.reply)
            server.scriptOnce(kHelp, *step.reply);
        // `refreshData` is the pull-down and `loadMoreData` the pull-up; each only schedules its
        // request.
        if (step.pullDown)
            help->refreshData();
        else
            help->loadMoreData();
        // Nothing goes out until the clock has moved on by `kLoadDelay`.
        EXPECT_EQ(server.requestCount(kHelp), requests) << "waits before it asks";
        clock().advance(HelpCenterViewController::kLoadDelay);
        ASSERT_TRUE(answered(help, kHelp, ++requests));
        EXPECT_EQ(server.lastRequest(kHelp).param("p"), step.askedPage);
        EXPECT_EQ(help->dataArray().size(), step.rows);
        EXPECT_EQ(help->tableView()->numberOfRows(0), step.rows);
        EXPECT_FALSE(help->tableView()->refreshFooter()->isRefreshing());
        EXPECT_EQ(help->tableView()->refreshFooter()->state(), RefreshComponent::State::Idle)
            << "the list never says there is no more";
        clearTips();
    }
    // After the pull-down replaced the list and page 2 was appended again, the first ten titles
    // match the first load.
    EXPECT_EQ(titles(help).mid(0, 10), firstPage);
}

TEST_F(HelpTest, RowOpensItsArticleWithPlusSignsKept)
{
    auto* help = push(new HelpCenterViewController);
    ASSERT_TRUE(answered(help, kHelp, 1));
    // Finds the row by its title rather than by position.
    const int row = int(titles(help).indexOf(QStringLiteral("优惠券如何使用？")));
    ASSERT_GE(row, 0);
    auto* cell = qobject_cast<HelpCenterCell*>(help->tableView()->cellForRow({0, row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title(), QStringLiteral("优惠券如何使用？"));
    // Taps the entry by its accessible name, as a user would, instead of calling the screen
    // directly.
    ASSERT_TRUE(testsupport::pressAccessible(help, QStringLiteral("优惠券如何使用？")));

    auto* article = qobject_cast<HelpDetailViewController*>(nav->topViewController());
    ASSERT_TRUE(article);
    EXPECT_EQ(article->title(), QStringLiteral("帮助中心"));
    const QString text = article->webView()->toPlainText();
    // The plus sign in the article survives into the rendered text instead of being turned into a
    // space.
    EXPECT_TRUE(text.contains(QStringLiteral("折扣+优惠券可以同时享受"))) << text.toStdString();
}

TEST_F(HelpTest, AboutShowsTheServersTextAndStaysEmptyWhenRefused)
{
    {
        SCOPED_TRACE("the demo's about text");
        auto* about = push(new AboutMeViewController);
        // The screen is in its loading state from the moment it is pushed.
        EXPECT_TRUE(about->isLoading());
        ASSERT_TRUE(answered(about, kAbout, 1));
        // The about page asks for its text with the code "about_us".
        EXPECT_EQ(server.lastRequest(kAbout).param("code"), "about_us");
        EXPECT_EQ(about->title(), QStringLiteral("关于禾悦坊"));
        EXPECT_TRUE(about->webView()->toPlainText().contains(QStringLiteral("合作商家1000+家")));
        nav->popToRootViewController(false);
    }
    struct Case {
        const char* name;
        Reply reply;
    };
    const Case cases[] = {
        {"refused", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("内容不存在")}})},
        {"transport failure", broken()},
    };
    // The demo's about load above was request 1.
    int requests = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.scriptOnce(kAbout, c.reply);
        auto* about = push(new AboutMeViewController);
        ASSERT_TRUE(answered(about, kAbout, ++requests));
        // Whether refused or failed in transport, the web view stays empty.
        EXPECT_TRUE(about->webView()->toPlainText().isEmpty());
        nav->popToRootViewController(false);
        clearTips();
    }
}

TEST_F(HelpTest, FeedbackRefusesBlankAndLongTextsSendsTheRestAndKeepsItUntilAccepted)
{
    auto* feedback = push(new FeedbackViewController);
    PKPTextView* text = feedback->textView();
    EXPECT_EQ(feedback->title(), QStringLiteral("意见反馈"));
    EXPECT_EQ(text->placeholder(), QStringLiteral("请输入你的反馈意见（500字以内）"));

    // `kMaxLength - 1` copies of one BMP character plus one emoji. The emoji is two UTF-16 units
    // in a QString, so `size()` is `kMaxLength + 1`, while a reader counts `kMaxLength`
    // characters.
    const QString longest = QString(FeedbackViewController::kMaxLength - 1, QChar(0x597D)) + QStringLiteral("😀");
    struct Case {
        const char* name;
        QString typed;
        std::optional<Reply> reply; // else the demo's
        bool sent;
        QString kept; // the text afterwards
        QString tip;  // empty: any non-empty tip
    };
    const Case cases[] = {
        {"empty", "", {}, false, "", QStringLiteral("请输入您的反馈意见")},
        {"only white space", " \n\t", {}, false, " \n\t", QStringLiteral("请输入您的反馈意见")},
        {"one character too many", longest + "a", {}, false, longest + "a", QStringLiteral("反馈意见不能超过500字")},
        // An emoji is one character, as a reader counts.
        {"500 characters", longest, {}, true, "", kThanks},
        {"refused: the server's message, the text kept", QStringLiteral("C++ 很好用"),
         Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("请勿频繁提交")}}), true,
         QStringLiteral("C++ 很好用"), QStringLiteral("请勿频繁提交")},
        {"transport failure: the text kept", QStringLiteral("扫码后没反应"), broken(), true,
         QStringLiteral("扫码后没反应"), QString()},
        {"accepted: the text is emptied", QStringLiteral("希望增加更多城市 1+1"), {}, true, "", kThanks},
    };
    // No feedback has been sent before the first case.
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            server.scriptOnce(kFeedback, *c.reply);
        text->setText(c.typed);
        QTest::mouseClick(feedback->submitButton(), Qt::LeftButton);
        // A sent case must be loading straight after the click, then wait for its own request
        // number.
        if (c.sent) {
            EXPECT_TRUE(feedback->isLoading());
            ASSERT_TRUE(answered(feedback, kFeedback, ++requests));
            EXPECT_EQ(server.lastRequest(kFeedback).param("content"), c.typed) << "sent as typed";
        } else {
            // A predicate that never holds makes `waitUntil` run out its whole limit, giving a
            // stray request time to arrive before the count is checked.
            waitUntil([] { return false; }, 100);
            EXPECT_EQ(server.requestCount(kFeedback), requests);
        }
        EXPECT_FALSE(feedback->isLoading());
        EXPECT_EQ(text->text(), c.kept);
        // The transport failure's tip text is not fixed, so only the number of tips is checked.
        if (c.tip.isEmpty())
            EXPECT_EQ(tips().size(), 1);
        else
            EXPECT_EQ(tips(), QStringList{c.tip});
        clearTips();
    }
    // The demo kept the two it accepted.
    const QJsonArray kept = server.demo().table("feedbacks");
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(1)["content"].toString(), QStringLiteral("希望增加更多城市 1+1"));
}

TEST_F(HelpTest, MeTabEntriesOpenAboutAndFeedback)
{
    // The app settings defaults are registered before logging in.
    AppSettings::registerDefaults();
    bool done = false;
    // Success and failure both set `done`, so the wait always ends, and `isLogin` then tells which
    // one happened.
    LoginHelper::loginWithUserName(testsupport::kDemoUser, testsupport::kDemoPassword, nullptr,
                                   [&] { done = true; }, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(delegate.isLogin());
    auto* tab = new MyInfoController;
    auto* stack = new BaseNavigationController(tab);
    auto* tabWindow = new Window;
    tabWindow->makeKeyAndVisible();
    tabWindow->setRootViewController(stack);
    // The profile's loading overlay would take the taps.
    ASSERT_TRUE(waitUntil([&] { return !tab->infoDic().isEmpty() && !tab->isLoading(); }));
    clock().advance(2); // the login's tip goes
    // Finds the tab's entry button by its accessible name; it gives null when none matches.
    const auto entry = [&](const QString& title) -> EntryButton* {
        for (EntryButton* button : tab->findChildren<EntryButton*>())
            if (button->accessibleName() == title)
                return button;
        return nullptr;
    };
    ASSERT_TRUE(entry(QStringLiteral("关于我们")));
    QTest::mouseClick(entry(QStringLiteral("关于我们")), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<AboutMeViewController*>(stack->topViewController()));
    // Popped so the feedback entry is tapped on the tab itself.
    stack->popViewController(false);
    QTest::mouseClick(entry(QStringLiteral("意见反馈")), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<FeedbackViewController*>(stack->topViewController()));
    // Let the tab's and the about page's answers come before the next test.
    EXPECT_TRUE(waitUntil([&] { return server.requestCount(kAbout) == 1; }));
    waitUntil([] { return false; }, 200);
}

} // namespace
