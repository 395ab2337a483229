// The demo shop's time, with its wall clock and its steady clock moved by
// hand: how long ago a code was sent, a number was locked or an order was
// placed is measured on the steady clock, so a wall clock set back or ahead
// stretches none of them; a wall time kept in the future counts as now; and
// the codes, their tries and their locks outlive a restart.
#include "shopserver/ShopClient.h"

#include "DemoOrder.h"
#include "ShopServer.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

using shopserver::DemoShop;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

namespace dorders = shopserver::demoorders;

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

const QString kNewcomer = QStringLiteral("13512345678");
const QString kSent = QStringLiteral("验证码已发送,请注意查收");
const QString kChecked = QStringLiteral("验证成功");
const QString kBadCode = QStringLiteral("验证码错误或已过期");
const QString kVoided = QStringLiteral("验证码错误次数过多,请重新获取");
const QString kLocked = QStringLiteral("验证码错误次数过多,请稍后再试");

class DemoClockTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        startShop();
    }

    void startShop()
    {
        server = std::make_unique<ShopServer>();
        server->demo().setClock([this] { return wallMs; }, [this] { return steadyMs; });
        server->demo().setConsole([this](const QString& line) { console << line; });
        QString error;
        ASSERT_TRUE(server->demo().openState(folder.path(), ShopState::Start::Keep, &error)) << error.toStdString();
        if (!server->demo().isLoaded())
            ASSERT_TRUE(server->demo().load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
        ASSERT_TRUE(server->setDemoFallback(true));
        ASSERT_TRUE(server->start());
    }
    // Another run on the same folder: its steady clock starts anew.
    void restart()
    {
        server.reset();
        steadyMs = 7;
        startShop();
    }
    // Time passing; the wall clock alone is set with wallMs.
    void pass(qint64 ms)
    {
        wallMs += ms;
        steadyMs += ms;
    }

    QString api(const QString& act, const Params& params)
    {
        const Fetched f = client.post(server->url("plugins/appapi/index.php?app=home&act=" + act), formBody(params));
        return f.json()["msg"].toString();
    }
    QString send() { return api("send_verify", {{"user_name", kNewcomer}, {"secret", "x"}}); }
    QString check(const QString& code)
    {
        return api("check_verify_code", {{"user_name", kNewcomer}, {"verify_code", code}, {"type", "4"}});
    }
    QString lastCode() const
    {
        const QString prefix = "verification code for " + kNewcomer + ": ";
        for (qsizetype i = console.size() - 1; i >= 0; --i)
            if (console.at(i).startsWith(prefix))
                return console.at(i).mid(prefix.size());
        return {};
    }
    static QString wrong(const QString& code) { return code == "000000" ? QString("000001") : QString("000000"); }

    // An open order of the first member, placed at `addedMs` on the wall clock.
    QString placeOrder(qint64 addedMs)
    {
        QJsonObject order = dorders::findOrder(server->demo(), "901").value();
        const QString id = QString::number(5000 + ++orders);
        order.remove("age_seconds");
        order.insert("order_id", id);
        order.insert("order_sn", "SN" + id);
        order.insert("status", dorders::kStatusAwaitingPayment);
        order.insert("add_time", QString::number(addedMs / 1000));
        server->demo().appendRow("orders", order);
        // As sub_order's reply does: its time to pay, as the shop first sees it.
        remaining("SN" + id);
        return "SN" + id;
    }
    QString login()
    {
        return client
            .get(server->url("plugins/appapi/index.php?app=member&act=dologin&user_name=13800138000&password="
                             + md5("123456")))
            .json()["data"]
            .toObject()["token"]
            .toString();
    }
    void listOrders(const QString& token)
    {
        client.get(server->url("plugins/appapi/index.php?app=member&act=get_order_list&status=&review=0&p=1"
                                         "&psize=10&token="
                                         + token));
    }
    int remaining(const QString& orderSn)
    {
        return dorders::remainingTime(server->demo(), dorders::findOrder(server->demo(), orderSn).value());
    }

    QTemporaryDir folder;
    std::unique_ptr<ShopServer> server;
    ShopClient client;
    QStringList console;
    qint64 wallMs = 1'700'000'000'000;
    qint64 steadyMs = 1'000;
    int orders = 0;
};

// A restart between 获取验证码 and 下一步 changes nothing: the code, its
// wrong tries, the wait before the next one and the number's lock are all
// as they were.
TEST_F(DemoClockTest, CodesTheirTriesAndLocksOutliveARestart)
{
    struct Case {
        const char* name;
        std::function<void(DemoClockTest&)> before; // then a restart
        std::function<QString(DemoClockTest&)> after;
        QString says;
    };
    const QList<Case> cases = {
        {"the code sent before is right after", [](DemoClockTest& t) { ASSERT_EQ(t.send(), kSent); },
         [](DemoClockTest& t) { return t.check(t.lastCode()); }, kChecked},
        {"the next code still waits its minute", [](DemoClockTest& t) { ASSERT_EQ(t.send(), kSent); },
         [](DemoClockTest& t) { return t.send(); }, QStringLiteral("请60秒后再获取验证码")},
        {"wrong tries before count after",
         [](DemoClockTest& t) {
             ASSERT_EQ(t.send(), kSent);
             for (int i = 0; i < DemoShop::kCodeTries - 1; ++i)
                 ASSERT_EQ(t.check(wrong(t.lastCode())), kBadCode);
         },
         [](DemoClockTest& t) { return t.check(wrong(t.lastCode())); }, kVoided},
        {"a locked number stays locked",
         [](DemoClockTest& t) {
             for (int i = 0; i < shopserver::DemoCodeGuard::kWrongTriesPerNumber; ++i)
                 t.check("000000");
             ASSERT_EQ(t.check("000000"), kLocked);
         },
         [](DemoClockTest& t) {
             EXPECT_EQ(t.send(), kSent);
             return t.check(t.lastCode());
         },
         kLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pass(2 * kHourMs); // whatever the case before left is over
        c.before(*this);
        restart();
        EXPECT_EQ(c.after(*this), c.says);
    }
}

// The wall clock set back a day, or ahead a day and then corrected: a code
// still lasts ten minutes, the next one still waits one minute, and a lock
// still lasts an hour.
TEST_F(DemoClockTest, ACodeAndALockLastTheirTimeWhateverTheWallClockDoes)
{
    struct Case {
        const char* name;
        std::function<void(DemoClockTest&)> run; // ends with the check
        std::function<QString(DemoClockTest&)> then;
        QString says;
    };
    const QList<Case> cases = {
        // Was: the next code refused for 86,460 s.
        {"set back a day, the next code after a minute",
         [](DemoClockTest& t) {
             ASSERT_EQ(t.send(), kSent);
             t.wallMs -= kDayMs;
             t.pass(61'000);
         },
         [](DemoClockTest& t) { return t.send(); }, kSent},
        // Was: the code still worked hours later.
        {"set back a day, a code lasts ten minutes",
         [](DemoClockTest& t) {
             ASSERT_EQ(t.send(), kSent);
             t.wallMs -= kDayMs;
             t.pass(DemoShop::kCodeLifetimeSeconds * 1000 + 1000);
         },
         [](DemoClockTest& t) { return t.check(t.lastCode()); }, kBadCode},
        {"set ahead a day, the lock is not lifted",
         [](DemoClockTest& t) {
             ASSERT_EQ(t.send(), kSent);
             for (int i = 0; i < shopserver::DemoCodeGuard::kWrongTriesPerNumber; ++i)
                 t.check("000000");
             t.wallMs += kDayMs;
         },
         [](DemoClockTest& t) { return t.check(t.lastCode()); }, kLocked},
        // Was: locked for about a day.
        {"set ahead a day and corrected, the lock lasts an hour",
         [](DemoClockTest& t) {
             t.wallMs += kDayMs;
             for (int i = 0; i < shopserver::DemoCodeGuard::kWrongTriesPerNumber; ++i)
                 t.check("000000");
             t.wallMs -= kDayMs;
             t.pass(kHourMs + kMinuteMs);
             ASSERT_EQ(t.send(), kSent);
         },
         [](DemoClockTest& t) { return t.check(t.lastCode()); }, kChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pass(2 * kHourMs);
        c.run(*this);
        EXPECT_EQ(c.then(*this), c.says);
    }
}

// An order may be paid for thirty minutes after it was placed, as its own
// time says: not longer because the clock was set back, and the same answer
// whether or not someone listed the orders first.
TEST_F(DemoClockTest, AnOrdersPayableWindowIsDecidedByItsOwnTime)
{
    const QString token = login();
    ASSERT_FALSE(token.isEmpty());
    struct Case {
        const char* name;
        std::function<QString(DemoClockTest&)> place; // the order's number, then time goes on
        bool payable;
    };
    const qint64 late = dorders::kPaymentWindow * 1000 + kMinuteMs;
    const QList<Case> cases = {
        {"paid in time",
         [](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs);
             t.pass(29 * kMinuteMs);
             return sn;
         },
         true},
        // Was: payable for six hours.
        {"placed while the clock was six hours ahead",
         [late](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs + 6 * kHourMs);
             t.pass(late);
             return sn;
         },
         false},
        {"the clock set back six hours after",
         [late](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs);
             t.wallMs -= 6 * kHourMs;
             t.pass(late);
             return sn;
         },
         false},
        {"kept six hours ahead, read by the next run",
         [late](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs + 6 * kHourMs);
             t.restart();
             EXPECT_EQ(t.remaining(sn), dorders::kPaymentWindow) << "counts as placed now";
             t.pass(late);
             return sn;
         },
         false},
        // Was: "success" unless someone had listed orders in between.
        {"a late paid notice, nothing listed",
         [late](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs);
             t.pass(late);
             return sn;
         },
         false},
        {"a late paid notice, orders listed first",
         [late, token](DemoClockTest& t) {
             const QString sn = t.placeOrder(t.wallMs);
             t.pass(late);
             t.listOrders(token);
             return sn;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sn = c.place(*this);
        EXPECT_EQ(remaining(sn) > 0, c.payable);
        EXPECT_EQ(dorders::markPaid(server->demo(), sn, "huarong"), c.payable);
    }
}

// A session lapses after 30 days unused, as the steady clock counts them.
// Was: a wall clock set a month ahead logged every member out.
TEST_F(DemoClockTest, ASessionLapsesByItsOwnTimeNotTheWallClocks)
{
    const QString token = login();
    ASSERT_FALSE(token.isEmpty());
    auto signedIn = [&] {
        return client.get(server->url("plugins/appapi/index.php?app=member&token=" + token)).json()["status"].toInt()
               == 1;
    };
    wallMs += 31 * kDayMs;
    EXPECT_TRUE(signedIn()) << "the clock set ahead a month";
    wallMs -= 31 * kDayMs;
    pass(29 * kDayMs);
    EXPECT_TRUE(signedIn()) << "used 29 days ago";
    pass(30 * kDayMs);
    EXPECT_FALSE(signedIn()) << "unused for 30 days";
}

} // namespace
