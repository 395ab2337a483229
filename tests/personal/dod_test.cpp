// "我的DOD" and the consumption notice: the balance whichever reply comes
// first, the explanation, the way from the bill entry, and the notice that
// closes its screen.
#include "personal/PersonalFixture.h"

#include "DemoDod.h"
#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/controls/showError.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/consume/ConsumeController.h"
#include "personal/consume/ConsumeViews.h"
#include "personal/dod/MyDODCell.h"
#include "personal/dod/MyDODViewController.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Keys for the profile, the DOD explanation and the points records; `kDesc` is the scripted
// explanation text.
const QString kMember = QStringLiteral("member");
const QString kDod = QStringLiteral("member/getUserDod");
const QString kPoints = QStringLiteral("member/getPersonalPoints");
const QString kDesc = QStringLiteral("DOD是消费奖励。");

// `ok` wraps `data` in a status-1 envelope; `refused` is a status-0 answer with no data at all.
Reply ok(const QJsonObject& data) { return Reply::json(QJsonObject{{"status", 1}, {"msg", "ok"}, {"data", data}}); }
Reply refused() { return Reply::json(QJsonObject{{"status", 0}, {"msg", "no"}}); }

class DodTest : public personaltest::PersonalTest {
protected:
    void SetUp() override
    {
        PersonalTest::SetUp();
    }

    // Falls back to the text "<no row>" when there is no cell, so a missing row shows up as a
    // mismatch rather than a null dereference.
    QString description(MyDODViewController* screen)
    {
        auto* cell = qobject_cast<MyDODCell*>(screen->tableView()->cellForRow({0, 0}));
        return cell ? cell->contentLabel()->text() : QStringLiteral("<no row>");
    }

};

// The two replies race; the balance must not depend on which comes first.
TEST_F(DodTest, BalanceIsTheProfilesWhicheverReplyComesFirst)
{
    struct Case {
        const char* name;
        Reply profile;
        Reply dod;
        bool profileFirst;
        QString balance;
        QString description;
    };
    // The explanation reply also carries a `dod` of 999, which must never show: the balance comes
    // from the profile, and a profile with no `dod` shows "0".
    const Reply profile = ok(QJsonObject{{"dod", "128.5"}, {"user_id", "HR1"}});
    const Reply explained = ok(QJsonObject{{"dod_desc", kDesc}, {"dod", "999"}});
    const Case cases[] = {
        {"ProfileFirst", profile, explained, true, "128.5", kDesc},
        {"DodFirst", profile, explained, false, "128.5", kDesc},
        {"NoDodInTheProfile", ok(QJsonObject{{"user_id", "HR1"}}), explained, false, "0", kDesc},
        // A refused explanation still lets the balance show, in either order.
        {"DodRefusedAfter", profile, refused(), true, "128.5", ""},
        {"DodRefusedBefore", profile, refused(), false, "128.5", ""},
        // Without a profile there is no balance to show.
        {"ProfileRefused", refused(), explained, false, "--", kDesc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `held()` makes the server keep each answer until it is released, so the test chooses
        // which reply arrives first.
        server.scriptOnce(kMember, c.profile.held());
        server.scriptOnce(kDod, c.dod.held());
        auto* screen = new MyDODViewController;
        nav->pushViewController(screen, false);
        EXPECT_EQ(screen->title(), QStringLiteral("我的DOD"));
        // Both requests are in flight and held, and the screen is still loading.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount(kMember) == 1 && server.heldCount(kDod) == 1; }));
        EXPECT_TRUE(screen->isLoading());

        ASSERT_TRUE(server.release(c.profileFirst ? kMember : kDod));
        // One fewer answer than requests means exactly the released reply has been handled.
        ASSERT_TRUE(waitUntil([&] { return apiAnswered >= apiSent() - 1; }));
        // With only one reply in, the balance keeps its "--" placeholder, whichever reply came
        // first.
        EXPECT_EQ(screen->dodLabel()->text(), "--") << "no balance from one reply alone";
        ASSERT_TRUE(server.release(c.profileFirst ? kDod : kMember));
        ASSERT_TRUE(waitUntil([&] { return apiAnswered >= apiSent(); }));

        EXPECT_EQ(screen->dodLabel()->text(), c.balance);
        EXPECT_EQ(description(screen), c.description);
        EXPECT_FALSE(screen->isLoading());
        // Popped so that each case starts with a fresh screen and fresh requests.
        nav->popViewController(false);
    }
}

TEST_F(DodTest, TheBillEntryLinkOpensTheDemoUsersDod)
{
    // Logged in here because the bill screen's link is followed as the demo user.
    logIn();
    auto* bill = new OrderPayViewController;
    bill->setOrderInfo(QVariantMap{{"store_id", "51"}, {"store_name", QStringLiteral("粤香茶餐厅")}});
    nav->pushViewController(bill, false);
    // The header view is made asynchronously after the push, so the test waits for it before
    // touching its button.
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() != nullptr; }));
    EXPECT_EQ(bill->headerView()->dodButton()->accessibleName(), QStringLiteral("我的DOD"));
    // The click pushes the DOD screen, which sends both the explanation request and the profile
    // request.
    bill->headerView()->dodButton()->click();

    auto* screen = qobject_cast<MyDODViewController*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kDod) == 1 && apiAnswered >= apiSent(); }));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kMember) == 1 && apiAnswered >= apiSent(); }));
    EXPECT_TRUE(description(screen).startsWith(QStringLiteral("DOD是禾悦坊为会员提供的消费奖励")));
    // The seeded 128.5 and what the demo user's paid orders earned.
    EXPECT_EQ(screen->dodLabel()->text(), shopserver::demodod::balanceOf(server.demo(), "1"));
    EXPECT_NE(screen->dodLabel()->text(), "0");
}

TEST_F(DodTest, ConsumptionOpensUnderItsNoticeWhoseButtonCloses)
{
    auto* screen = new ConsumeController;
    nav->pushViewController(screen, false);
    // Exactly one notice is shown as soon as the screen is pushed, and it covers the screen's
    // whole rect.
    const QList<showError*> notices = showError::visibleNotices(screen);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()->recommendCode()->text(), QStringLiteral("此功能即将开通"));
    EXPECT_EQ(notices.first()->acceptCLick()->text(), QStringLiteral("取消"));
    EXPECT_EQ(notices.first()->geometry(), screen->rect());
    // The navigation bar tint is white while this screen is shown; closing the notice restores the
    // red tint.
    EXPECT_EQ(nav->navigationBar()->tintColor(), QColor(Qt::white));

    // Under the notice: the figures of an empty summary.
    auto* personal = qobject_cast<PersonalConsumeCell*>(screen->ConsumeTableView()->cellForRow({0, 0}));
    auto* fans = qobject_cast<FansConsumeCell*>(screen->ConsumeTableView()->cellForRow({1, 0}));
    ASSERT_TRUE(personal && fans);
    EXPECT_EQ(personal->GRXFLab()->text(), "0.00");
    EXPECT_EQ(personal->GRXFFHLab()->text(), "0.00");
    EXPECT_EQ(fans->FSTLab()->text(), QStringLiteral("0人"));
    EXPECT_EQ(fans->FSTXFLab()->text(), "0.00");
    EXPECT_EQ(fans->FSXFFHLab()->text(), "0.00");
    // The notice is shown instead of a load, so no points request is made.
    EXPECT_EQ(server.requestCount(kPoints), 0) << "the records are not loaded";

    // The notice's button closes the whole screen, leaving the root on top.
    QTest::mouseClick(notices.first()->acceptCLick(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(nav->navigationBar()->tintColor(), QColor(246, 65, 64));
}

// The loader nothing calls yet: the summary of the demo user, and zeros for
// an empty one.
TEST_F(DodTest, TheRecordsLoaderFillsHeaderAndRows)
{
    logIn();
    struct Case {
        const char* name;
        // `nullopt` leaves the demo server's own answer in place; a reply is scripted only for the
        // other cases.
        std::optional<Reply> reply;
        QStringList header;
        QStringList rows;
    };
    const Case cases[] = {
        {"DemoUser", std::nullopt, {shopserver::demodod::balanceOf(server.demo(), "1"), "356.00"}, {"2865.50", "243.57", QStringLiteral("6人"), "5120.00", "153.60"}},
        {"EmptyData", ok(QJsonObject()), {"0.00", "0.00"}, {"0.00", "0.00", QStringLiteral("0人"), "0.00", "0.00"}},
        {"Refused", refused(), {"0.00", "0.00"}, {"0.00", "0.00", QStringLiteral("0人"), "0.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            server.scriptOnce(kPoints, *c.reply);
        auto* screen = new ConsumeController;
        nav->pushViewController(screen, false);
        bool done = false;
        // The loader is called directly, with a completion callback that the test waits on.
        screen->getConsumeInfo([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_FALSE(screen->isLoading());
        EXPECT_EQ((QStringList{screen->headerView()->CurrentDODLab()->text(), screen->headerView()->PersonalDODLab()->text()}),
                  c.header);
        auto* personal = qobject_cast<PersonalConsumeCell*>(screen->ConsumeTableView()->cellForRow({0, 0}));
        auto* fans = qobject_cast<FansConsumeCell*>(screen->ConsumeTableView()->cellForRow({1, 0}));
        ASSERT_TRUE(personal && fans);
        EXPECT_EQ((QStringList{personal->GRXFLab()->text(), personal->GRXFFHLab()->text(), fans->FSTLab()->text(),
                               fans->FSTXFLab()->text(), fans->FSXFFHLab()->text()}),
                  c.rows);
        // Popped so the next case builds a new screen.
        nav->popViewController(false);
    }
}

} // namespace
