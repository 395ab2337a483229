// What a client can make the demo shop keep: feedback is limited per hour
// for each member and for guests together, and kept on disk rather than in
// memory; preparing a messaging payment again and again keeps one prepare.
#include "shopserver/ShopClient.h"

#include "DemoOrder.h"
#include "ShopServer.h"

#include <QTemporaryDir>

using shopserver::DemoShop;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

// One hour in milliseconds; the last guest-store case adds it to both fake clocks to move past the
// hourly limit.
constexpr qint64 kHourMs = 3600 * 1000;
// taken() counts a feedback as taken only when the reply's "msg" equals this text exactly; any
// other reply counts as refused.
const QString kThanks = QStringLiteral("提交成功，感谢您的反馈！");
// The reply expected once the guests' shared limit is used up for the current hour.
const QString kTooOften = QStringLiteral("反馈提交过于频繁,请稍后再试");

class DemoGuestStoresTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The server reads time only through these lambdas, which capture this, so each case's
        // changes to wallMs and steadyMs take effect on the very next request; the clock is
        // installed before openState and load.
        server.demo().setClock([this] { return wallMs; }, [this] { return steadyMs; });
        QString error;
        // State lives in the temporary folder, so each test starts from its own folder, and rows
        // written there are what rowCount and table read back at the end.
        ASSERT_TRUE(server.demo().openState(folder.path(), ShopState::Start::Keep, &error)) << error.toStdString();
        ASSERT_TRUE(server.demo().load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
    }

    QJsonObject api(const QString& app, const QString& act, const Params& params)
    {
        // An empty act leaves out "&act=", which the wxpay call relies on.
        return client.post(server.url("plugins/appapi/index.php?app=" + app + (act.isEmpty() ? "" : "&act=" + act)),
                           formBody(params))
            .json();
    }
    QString login(const QString& user, const QString& password)
    {
        // The password is sent as its MD5; if login fails the chain yields an empty token, which
        // the tests' ASSERT_FALSE checks catch.
        return api("member", "dologin", {{"user_name", user}, {"password", md5(password)}})["data"].toObject()["token"].toString();
    }
    QString feedback(const QString& token)
    {
        // An empty token sends the feedback as a guest.
        return api("feedback", "add_feedback", {{"token", token}, {"content", "店铺信息有误"}})["msg"].toString();
    }
    // How many of `times` feedbacks were taken.
    int taken(const QString& token, int times)
    {
        int count = 0;
        for (int i = 0; i < times; ++i)
            count += feedback(token) == kThanks ? 1 : 0;
        return count;
    }

    QTemporaryDir folder;
    ShopServer server;
    ShopClient client;
    // Wall and steady time start apart and are moved separately, so a case can shift one clock
    // without the other.
    qint64 wallMs = 1'700'000'000'000;
    qint64 steadyMs = 1'000;
};

TEST_F(DemoGuestStoresTest, FeedbackIsLimitedPerHourAndKeptOutOfMemory)
{
    const QString member = login("13800138000", "123456");
    const QString other = login("heyue_li", "abc123");
    ASSERT_FALSE(member.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    struct Case {
        const char* name;
        std::function<void(DemoGuestStoresTest&)> before;
        QString token;
        int tried;
        int taken;
    };
    // Cases run in order against one server, so each count depends on those before it: guests get
    // 30 of 40, the member 10 of 15, and the clock set back a day still refuses him; after both
    // clocks move an hour, guests get 30 of 31 again.
    const QList<Case> cases = {
        // Every guest comes from 127.0.0.1: guests share one limit.
        {"guests, an hour's worth and more", [](DemoGuestStoresTest&) {}, "", 40, 30},
        {"a member, on his own limit", [](DemoGuestStoresTest&) {}, member, 15, 10},
        {"another member is not held by the first", [](DemoGuestStoresTest&) {}, other, 1, 1},
        {"the clock set back a day lifts nothing", [](DemoGuestStoresTest& t) { t.wallMs -= 24 * kHourMs; },
         member, 1, 0},
        {"guests again once the hour is over",
         [](DemoGuestStoresTest& t) {
             t.wallMs += kHourMs;
             t.steadyMs += kHourMs;
         },
         "", 31, 30},
    };
    // Sum of every case's taken count: 30 + 10 + 1 + 0 + 30 = 71.
    qint64 kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*this);
        const int count = taken(c.token, c.tried);
        EXPECT_EQ(count, c.taken);
        kept += count;
    }
    // The last case used the guests' 30 for the new hour, so one more guest feedback is refused.
    EXPECT_EQ(feedback(""), kTooOften);
    // On disk and read when asked for; none of it held with the data.
    EXPECT_EQ(server.demo().rowCount("feedbacks"), kept);
    EXPECT_EQ(server.demo().table("feedbacks").size(), kept);
    // rowCount equals kept, so the table starts empty, and ids are numbered from 1 in order, which
    // makes the last id equal kept (71).
    EXPECT_EQ(server.demo().table("feedbacks").last()["feedback_id"].toString(), QString::number(kept));
    EXPECT_TRUE(server.demo().value("feedbacks").isUndefined());
}

// Was: every prepare of an order kept another row (2,000 of them, 12 MB).
TEST_F(DemoGuestStoresTest, AnOrderHasOneLiveMessagingPrepare)
{
    const QString token = login("13800138000", "123456");
    ASSERT_FALSE(token.isEmpty());
    // .value() requires order 901 to be in the bundled data.
    QJsonObject order = shopserver::demoorders::findOrder(server.demo(), "901").value();
    order.remove("age_seconds");
    // add_time is reset to the fake wall clock in seconds, and age_seconds is dropped beforehand.
    order.insert("add_time", QString::number(wallMs / 1000));
    ASSERT_TRUE(shopserver::demoorders::updateOrder(server.demo(), order));
    const QString orderSn = order["order_sn"].toString();
    // Baseline, because the table may already hold rows from the data.
    const int before = server.demo().table("messaging_prepays").size();

    QStringList prepays;
    // Twenty prepares of the same order, amount and token.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject reply = api("wxpay", "", {{"token", token}, {"orderId", orderSn},
                                                    {"price", order["pay_amount"].toString()}, {"name", "x"}, {"des", "x"}});
        ASSERT_EQ(reply["status"].toInt(), 1) << reply["msg"].toString().toStdString();
        prepays << reply["data"].toObject()["prepayid"].toString();
    }
    // Twenty prepares add exactly one row in all.
    EXPECT_EQ(server.demo().table("messaging_prepays").size(), before + 1);
    // A prepay id counts as known when the payment provider's prepay endpoint answers it with 200.
    auto known = [&](const QString& prepayId) {
        return client.get(server.url("payprovider/messaging/prepay?prepayid=" + prepayId)).status == 200;
    };
    EXPECT_TRUE(known(prepays.last()));
    EXPECT_FALSE(known(prepays.first())) << "replaced by the last";
}

} // namespace
