// The demo shop's member orders: the list by state and page, the detail's
// own states, the server's clock closing unpaid orders, cancel's answer and
// deleting a finished order.
#include "shopserver/ShopClient.h"

#include "DemoOrder.h"
#include "ShopServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <functional>

using shopserver::ShopServer;

namespace {

// Each test starts the demo shop server with its demo data on, logs the first demo member in with
// the hex MD5 of his password, and keeps the token that every call puts into the app API address.
// Tests read that member's orders through get_order_list and get_order_info and change them
// through cancel_order, del_order and sub_order. They reach into the server's demo store with the
// demoorders helpers to age an order's add_time past the payment window or to read the coupon
// balance. The ledger fixture adds placing one fixed bill, reading the DOD balance and paying by
// bank card. Seeds are dated on the first list read, so a test that rewrites add_time reads the
// list first.
class DemoMemberOrdersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both steps are ASSERTs, so a server that cannot start ends the test before any call is
        // made.
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex());
        // The login answer's data.token is empty when login fails, and the next line stops the
        // test in that case.
        token = call("member", "dologin", "user_name=13800138000&password=" + md5)["data"].toObject()["token"].toString();
        ASSERT_FALSE(token.isEmpty());
    }

    QJsonObject call(const QString& app, const QString& act, const QString& query)
    {
        // The token goes in even when it is empty; the guest check clears it so this same helper
        // then sends an empty token.
        return client.get(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act + "&token=" + token + "&" + query))
            .json();
    }

    QStringList ids(const QJsonObject& reply) const
    {
        QStringList result;
        // A reply with no data array gives an empty list, because QJsonValue::toArray returns an
        // empty array for anything that is not an array.
        for (const QJsonValue& row : reply["data"].toArray())
            result << row["order_id"].toString();
        return result;
    }

    QStringList allIds(const QString& status)
    {
        QStringList result;
        // Pages 1 to 5 of ten rows each are read, so at most 50 ids are seen, and pages past the
        // end add nothing: with 14 orders, page 1 gives 10, page 2 gives 4 and pages 3 to 5 give
        // none.
        for (int p = 1; p <= 5; ++p)
            result += ids(call("member", "get_order_list", QStringLiteral("status=%1&review=0&psize=10&p=%2").arg(status).arg(p)));
        return result;
    }

    ShopServer server;
    ShopClient client;
    QString token;
};

} // namespace

TEST_F(DemoMemberOrdersTest, ListsByStateNewestFirstInPages)
{
    struct Case {
        const char* name;
        QString status;
        QStringList ids;
    };
    // Each case lists the state's full set of ids across all pages, newest first.
    const QList<Case> cases = {
        {"awaiting payment", "1", {"901", "902"}},
        {"awaiting appraisal", "2", {"903", "904", "911"}},
        {"refunded", "3", {"907", "912"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allIds(c.status), c.ids);
    }
    // An empty status lists orders in every state: 14 orders at psize 10 make page_total 2, with
    // 10 rows on page 1.
    const QJsonObject first = call("member", "get_order_list", "status=&review=0&p=1&psize=10");
    EXPECT_EQ(first["status"].toInt(), 1);
    EXPECT_EQ(first["page_total"].toInt(), 2);
    EXPECT_EQ(ids(first).size(), 10);
    EXPECT_EQ(ids(first).first(), "901");
    EXPECT_EQ(allIds("").size(), 14);
    const QJsonObject open = first["data"].toArray().at(0).toObject();
    // The list row has its own status codes: 901 is 11 here, while its detail state in the next
    // test is 1.
    EXPECT_EQ(open["status"].toInt(), 11);
    // The band leaves room for seconds passing between the seeds being dated and this read.
    EXPECT_GT(open["remaining_time"].toInt(), 1400);
    EXPECT_LE(open["remaining_time"].toInt(), 1500);
    EXPECT_TRUE(open["store_logo_min"].toString().startsWith(server.baseUrl()));
    // A guest is refused.
    token.clear();
    // With the token cleared, call sends an empty token and the list answers status 0.
    EXPECT_EQ(call("member", "get_order_list", "status=&p=1")["status"].toInt(), 0);
}

TEST_F(DemoMemberOrdersTest, DetailHasItsOwnStates)
{
    struct Case {
        QString id;
        int state;
        QString payment;
    };
    // The detail's state is not the list's: 907 is listed as refunded (list status 3) but its
    // detail state is 4, the same state as unpaid 908.
    const QList<Case> cases = {
        {"901", 1, ""}, {"903", 2, "huarong"}, {"904", 2, "app_wechat"},
        // Refunded: nothing left to do, so no appraisal either.
        {"906", 3, "huarong"}, {"908", 4, ""}, {"907", 4, "huarong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const QJsonObject reply = call("member", "get_order_info", "order_id=" + c.id);
        ASSERT_EQ(reply["status"].toInt(), 1);
        const QJsonObject data = reply["data"].toObject();
        EXPECT_EQ(data["status"].toInt(), c.state);
        EXPECT_EQ(data["payment_code"].toString(), c.payment);
        EXPECT_FALSE(data["store_info"].toObject()["tel"].toString().isEmpty());
    }
    // An id the member has no order under gives status 0.
    EXPECT_EQ(call("member", "get_order_info", "order_id=999")["status"].toInt(), 0);
}

TEST_F(DemoMemberOrdersTest, TheServersClockClosesUnpaidOrders)
{
    call("member", "get_order_list", "status=1&p=1"); // seeds are dated on first read
    auto order = shopserver::demoorders::findOrder(server.demo(), "902");
    ASSERT_TRUE(order);
    // Moving add_time 1801 seconds into the past lets the server's clock close the order on its
    // next read, so the test needs no wait.
    order->insert("add_time", QString::number(QDateTime::currentSecsSinceEpoch() - 1801));
    shopserver::demoorders::updateOrder(server.demo(), *order);
    // Reading the list is what closes 902, leaving only 901 awaiting payment.
    EXPECT_EQ(allIds("1"), QStringList{"901"});
    const QJsonObject data = call("member", "get_order_info", "order_id=902")["data"].toObject();
    // Once closed, the detail shows state 4 and no time left to pay.
    EXPECT_EQ(data["status"].toInt(), 4);
    EXPECT_EQ(data["remaining_time"].toInt(), 0);
}

// Placing an order takes its coupons; one never paid gives them back.
TEST_F(DemoMemberOrdersTest, AnOrderNeverPaidGivesItsCouponsBack)
{
    namespace dorders = shopserver::demoorders;
    call("member", "get_order_list", "status=1&p=1"); // seeds are dated on first read
    // The balance comes back as a string with two decimals.
    EXPECT_EQ(dorders::couponBalance(server.demo(), "1"), "50.00");

    const QString sn = call("member", "get_order_info", "order_id=901")["data"].toObject()["order_sn"].toString();
    // cancel_order takes the order_sn, not the order id; status 0 is the answer for a cancelled
    // order.
    EXPECT_EQ(call("order", "cancel_order", "order_id=" + sn + "&user_id=1")["status"].toInt(-1), 0);
    // 50.00 plus the 10.00 that 901 held gives 60.00.
    EXPECT_EQ(dorders::couponBalance(server.demo(), "1"), "60.00") << "901 held 10.00";
    // A second cancel of the same order answers 2 and gives nothing back.
    EXPECT_EQ(call("order", "cancel_order", "order_id=" + sn + "&user_id=1")["status"].toInt(-1), 2);
    EXPECT_EQ(dorders::couponBalance(server.demo(), "1"), "60.00") << "given back once";

    auto order = dorders::findOrder(server.demo(), "902");
    ASSERT_TRUE(order);
    // The coupons are written straight into the stored order, then it is aged past the window.
    order->insert("coupons", "5.00");
    order->insert("add_time", QString::number(QDateTime::currentSecsSinceEpoch() - 1801));
    dorders::updateOrder(server.demo(), *order);
    // 901 was cancelled above and 902 times out on this read, so no order is left awaiting
    // payment.
    EXPECT_TRUE(allIds("1").isEmpty());
    // 60.00 plus 902's 5.00 gives 65.00, so closing by time gives coupons back just as cancelling
    // does.
    EXPECT_EQ(dorders::couponBalance(server.demo(), "1"), "65.00") << "902 ran out of time holding 5.00";
}

TEST_F(DemoMemberOrdersTest, CancelAnswersZeroAndDeleteTakesFinishedOrders)
{
    // The sn is read first because cancel_order and del_order both take it.
    const QString sn = call("member", "get_order_info", "order_id=902")["data"].toObject()["order_sn"].toString();
    struct Case {
        const char* name;
        QString query;
        int status;
        QString msg;
    };
    // Order matters: the two refusals leave 902 open, the third call cancels it and the fourth
    // finds it already cancelled.
    const QList<Case> cases = {
        {"someone else's id", "order_id=" + sn + "&user_id=2", 2, QStringLiteral("用户信息有误")},
        {"unknown order", "order_id=nope&user_id=1", 2, QStringLiteral("订单不存在")},
        // The server's wire: a cancelled order is "status" 0.
        {"cancelled", "order_id=" + sn + "&user_id=1", 0, QStringLiteral("订单已取消")},
        {"again", "order_id=" + sn + "&user_id=1", 2, QStringLiteral("订单已不能取消")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = call("order", "cancel_order", c.query);
        EXPECT_EQ(reply["status"].toInt(-1), c.status);
        EXPECT_EQ(reply["msg"].toString(), c.msg);
    }
    // The cancelled 902 has left the awaiting-payment list.
    EXPECT_EQ(allIds("1"), QStringList{"901"});

    const QString openSn = call("member", "get_order_info", "order_id=901")["data"].toObject()["order_sn"].toString();
    // del_order refuses an order still awaiting payment with status 0.
    EXPECT_EQ(call("member", "del_order", "order_id=" + openSn)["status"].toInt(), 0) << "an open order stays";
    EXPECT_EQ(call("member", "del_order", "order_id=" + sn)["status"].toInt(), 1);
    EXPECT_FALSE(allIds("").contains("902"));
}

namespace {

// Member 1's bill at store 51: 100.00 at 8.5 tenths, 8.67 DOD.
const QString kBill = QStringLiteral("store_id=51&goods_amount=100.00&norebate=0.00&discount=15.00&order_amount=85.00"
                                     "&dod=8.67&coupons=&pay_amount=85.00&order_from=5");

// Builds on the orders fixture, so each test starts logged in as the first demo member.
class DemoMemberLedgerTest : public DemoMemberOrdersTest {
protected:
    // The bill is placed as whichever member the current token belongs to; the data holds the new
    // order_id and order_sn.
    QJsonObject place() { return call("order", "sub_order", kBill)["data"].toObject(); }

    QString dod() { return call("member", "getUserDod", "")["data"].toObject()["dod"].toString(); }

    // The amount 85.00 matches kBill's pay_amount, and requestNo tells the card requests apart.
    // The tests expect "0000" for a taken payment and "2002" for a trade that is already paid.
    QString payByCard(const QString& orderSn, const QString& requestNo)
    {
        return client.post(server.url("payprovider/bankcard/pay"), formBody(cardPayment(orderSn, "85.00", requestNo)))
            .json()["respCode"]
            .toString();
    }

    // The sn comes back empty once the order is hidden from the member, since get_order_info then
    // answers "order does not exist".
    QString snOf(const QString& orderId)
    {
        return call("member", "get_order_info", "order_id=" + orderId)["data"].toObject()["order_sn"].toString();
    }
};

} // namespace

// Deleting an order hides it from its member's list: what was paid and the
// DOD it earned stay, the shop keeps its record, and its id is never given
// again, to anyone.
TEST_F(DemoMemberLedgerTest, DeletingAnOrderUndoesNothingPaidOrEarned)
{
    namespace dorders = shopserver::demoorders;
    call("member", "get_order_list", "status=&p=1"); // seeds are dated on first read
    const QJsonObject placed = place();
    const QString newest = placed["order_id"].toString();
    ASSERT_FALSE(newest.isEmpty());
    // DOD balances are compared as strings.
    const QString before = dod();
    ASSERT_EQ(payByCard(placed["order_sn"].toString(), "L1"), "0000");
    const QString earned = dod();
    EXPECT_NE(earned, before) << "the payment credits 8.67";

    struct Case {
        const char* name;
        QString orderId;
    };
    // A seeded order and the member's newest one are both deleted, so neither a seed nor a fresh
    // payment is a special case.
    const Case cases[] = {
        {"a seeded paid order", "903"},
        {"the order just paid, the member's newest", newest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sn = snOf(c.orderId);
        ASSERT_FALSE(sn.isEmpty());
        // Deleting a paid order answers 1.
        EXPECT_EQ(call("member", "del_order", "order_id=" + sn)["status"].toInt(), 1);
        // The DOD after each delete is still what the payment brought.
        EXPECT_EQ(dod(), earned);
        EXPECT_FALSE(allIds("").contains(c.orderId));
        // After a delete the member's own reads and a second delete all answer "order does not
        // exist".
        EXPECT_EQ(call("member", "get_order_info", "order_id=" + c.orderId)["msg"].toString(), QStringLiteral("订单不存在"));
        EXPECT_EQ(call("member", "del_order", "order_id=" + sn)["msg"].toString(), QStringLiteral("订单不存在"));
        // The shop's record of it stays, paid.
        const auto kept = dorders::findOrder(server.demo(), sn);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->value("status").toInt(), dorders::kStatusPaid);
    }
    // The card trade row stays under the order's sn.
    EXPECT_TRUE(server.demo().findRow("bankcard_trades", "order_sn", placed["order_sn"].toString()));
    // A paid card trade of the hidden order is not taken again.
    EXPECT_EQ(payByCard(placed["order_sn"].toString(), "L2"), "2002");

    // Another member's next order gets an id never given.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("abc123", QCryptographicHash::Md5).toHex());
    // The token is replaced, so place() now runs as the second demo member.
    token = call("member", "dologin", "user_name=heyue_li&password=" + md5)["data"].toObject()["token"].toString();
    ASSERT_FALSE(token.isEmpty());
    const QString next = place()["order_id"].toString();
    ASSERT_FALSE(next.isEmpty());
    // Ids are compared as numbers; the new id is above the deleted newest, so deleting gave no id
    // back.
    EXPECT_GT(next.toLongLong(), newest.toLongLong());
}

// A member has at most kMaxUnpaidOrders orders awaiting payment: past it he
// is told to pay or cancel one, and may order again once he has.
TEST_F(DemoMemberLedgerTest, AMembersOrdersAwaitingPaymentAreBounded)
{
    namespace dorders = shopserver::demoorders;
    // The count starts from the seeded orders already awaiting payment.
    const int open = int(allIds("1").size());
    ASSERT_GT(open, 0);
    QStringList placed;
    // The loop tops up to the cap: with 2 seeded open orders it places kMaxUnpaidOrders minus 2
    // more.
    for (int i = open; i < dorders::kMaxUnpaidOrders; ++i) {
        const QJsonObject order = place();
        ASSERT_FALSE(order["order_id"].toString().isEmpty()) << i;
        placed << order["order_sn"].toString();
    }
    // One more bill at the cap is refused with status 0 and the kTooManyUnpaid message.
    const QJsonObject refused = call("order", "sub_order", kBill);
    EXPECT_EQ(refused["status"].toInt(), 0);
    EXPECT_EQ(refused["msg"].toString(), QString::fromUtf8(dorders::kTooManyUnpaid));
    EXPECT_EQ(allIds("1").size(), dorders::kMaxUnpaidOrders);

    struct Case {
        const char* name;
        std::function<void()> frees;
    };
    // The cases run in order and share placed. Each one frees a slot using the last sn placed,
    // refills it with one order, then expects the next bill to be refused, so each case starts at
    // the cap.
    const Case cases[] = {
        {"one cancelled", [&] { call("order", "cancel_order", "order_id=" + placed.takeLast() + "&user_id=1"); }},
        {"one paid", [&] { ASSERT_EQ(payByCard(placed.takeLast(), "B1"), "0000"); }},
        {"one out of time", [&] {
             auto order = dorders::findOrder(server.demo(), placed.takeLast());
             ASSERT_TRUE(order);
             // One second past the payment window makes the next read close the order.
             order->insert("add_time", QString::number(QDateTime::currentSecsSinceEpoch() - dorders::kPaymentWindow - 1));
             dorders::updateOrder(server.demo(), *order);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.frees();
        const QJsonObject again = place();
        EXPECT_FALSE(again["order_id"].toString().isEmpty());
        placed << again["order_sn"].toString();
        EXPECT_EQ(call("order", "sub_order", kBill)["msg"].toString(), QString::fromUtf8(dorders::kTooManyUnpaid));
    }
}
