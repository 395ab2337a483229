// The bank-card provider beside the demo shop: what it takes money for, the
// trade it records, and the shop's notify address, which takes no notice
// from anyone over HTTP.
#include "shopserver/ShopClient.h"

#include "DemoOrder.h"
#include "DemoShop.h"
#include "ShopServer.h"

#include <QDateTime>
#include <QJsonArray>

using shopserver::ShopServer;
namespace demoorders = shopserver::demoorders;

namespace {

const QString kNotice = QStringLiteral("plugins/appapi/pay_huarong/notify_url.php");

class DemoCardProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
        server.demo().setConsole([](const QString&) {});
        const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
        const QString old = QString::number(QDateTime::currentSecsSinceEpoch() - demoorders::kPaymentWindow - 1);
        auto order = [](const char* id, const char* sn, int status, const QString& added) {
            return QJsonObject{{"order_id", id}, {"order_sn", sn},   {"user_id", "1"},
                               {"pay_amount", "88.00"}, {"add_time", added}, {"status", status}};
        };
        server.demo().setTable("orders", QJsonArray{order("961", "C1", demoorders::kStatusAwaitingPayment, now),
                                                    order("962", "C2", demoorders::kStatusAwaitingPayment, now),
                                                    order("963", "C3", demoorders::kStatusCancelled, now),
                                                    order("964", "C4", demoorders::kStatusAwaitingPayment, old),
                                                    order("965", "C5", demoorders::kStatusPaid, now)});
    }

    QJsonObject pay(const Params& form)
    {
        return client.post(server.url("payprovider/bankcard/pay"), formBody(form)).json();
    }

    int status(const QString& orderSn)
    {
        return server.demo().findRow("orders", "order_sn", orderSn)->value("status").toInt();
    }

    ShopServer server;
    ShopClient client;
};

// Each with its own fields changed after signing, or signed otherwise.
Params changed(Params form, const QString& name, const QString& value)
{
    for (auto& field : form) {
        if (field.first == name)
            field.second = value;
    }
    return form;
}

} // namespace

TEST_F(DemoCardProviderTest, TakesMoneyOnlyForAnOpenOrderOfItsAmount)
{
    struct Case {
        const char* name;
        Params form;
        QString code;
        QString msg;
    };
    const Case refused[] = {
        {"signed with another key", cardPayment("C1", "88.00", "R1", "guessed"), "1001", QStringLiteral("商户信息有误")},
        {"unsigned", changed(cardPayment("C1", "88.00"), "sign", ""), "1001", QStringLiteral("商户信息有误")},
        {"amount changed after signing", changed(cardPayment("C1", "88.00"), "amount", "0.01"), "1001",
         QStringLiteral("商户信息有误")},
        {"another merchant", changed(cardPayment("C1", "88.00"), "merchant_id", "1"), "1001",
         QStringLiteral("商户信息有误")},
        {"the order by its id", cardPayment("961", "88.00"), "2001", QStringLiteral("订单不存在")},
        {"an unknown order", cardPayment("C404", "88.00"), "2001", QStringLiteral("订单不存在")},
        {"no order", cardPayment("", "88.00"), "2001", QStringLiteral("订单不存在")},
        {"another amount", cardPayment("C1", "8.80"), "2005", QStringLiteral("支付金额有误")},
        {"not an amount", cardPayment("C1", "88.00元"), "2005", QStringLiteral("支付金额有误")},
        {"a cancelled order", cardPayment("C3", "88.00"), "2003", QStringLiteral("订单已取消")},
        {"past its window", cardPayment("C4", "88.00"), "2004", QStringLiteral("订单已超时")},
        {"a paid order", cardPayment("C5", "88.00"), "2002", QStringLiteral("订单已支付")},
        // Without its number a confirmation sent again would pay twice.
        {"no request number", cardPayment("C1", "88.00", ""), "1003", QStringLiteral("交易流水号不能为空")},
        {"a blank request number", cardPayment("C1", "88.00", " "), "1003", QStringLiteral("交易流水号不能为空")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = pay(c.form);
        EXPECT_EQ(reply["respCode"].toString(), c.code);
        EXPECT_EQ(reply["respMsg"].toString(), c.msg);
    }
    const Fetched asGet = client.get(server.url("payprovider/bankcard/pay?" + formBody(cardPayment("C1", "88.00"))));
    EXPECT_EQ(asGet.json()["respCode"].toString(), "1000");
    EXPECT_EQ(status("C1"), demoorders::kStatusAwaitingPayment);
    EXPECT_EQ(status("C3"), demoorders::kStatusCancelled);
    EXPECT_TRUE(server.demo().table("bankcard_trades").isEmpty());

    // Taken: the order is paid by the time the answer leaves, and the trade
    // holds the order's own amount.
    const QJsonObject taken = pay(cardPayment("C1", "88", "R7"));
    ASSERT_EQ(taken["respCode"].toString(), "0000") << taken["respMsg"].toString().toStdString();
    EXPECT_EQ(taken["order_sn"].toString(), "C1");
    EXPECT_EQ(taken["amount"].toString(), "88.00");
    EXPECT_EQ(status("C1"), demoorders::kStatusPaid);
    EXPECT_EQ(server.demo().findRow("orders", "order_sn", "C1")->value("payment_code").toString(), "huarong");
    const QJsonArray trades = server.demo().table("bankcard_trades");
    ASSERT_EQ(trades.size(), 1);
    EXPECT_EQ(trades[0]["order_sn"].toString(), "C1");
    EXPECT_EQ(trades[0]["amount"].toString(), "88.00");
    EXPECT_EQ(trades[0]["trade_no"].toString(), taken["trade_no"].toString());

    // The same confirmation again (its answer was lost): the same trade, not
    // a second one. A new one for the paid order, or its number on another
    // order, is refused.
    const QJsonObject again = pay(cardPayment("C1", "88", "R7"));
    EXPECT_EQ(again["respCode"].toString(), "0000");
    EXPECT_EQ(again["trade_no"].toString(), taken["trade_no"].toString());
    EXPECT_EQ(pay(cardPayment("C1", "88.00", "R8"))["respMsg"].toString(), QStringLiteral("订单已支付"));
    EXPECT_EQ(pay(cardPayment("C2", "88.00", "R7"))["respCode"].toString(), "1002");
    EXPECT_EQ(status("C2"), demoorders::kStatusAwaitingPayment);
    EXPECT_EQ(server.demo().table("bankcard_trades").size(), 1);
}

// The shop hears of a card payment from its provider in-process: a notice at
// its notify address, whatever it carries, marks nothing paid.
TEST_F(DemoCardProviderTest, TheNotifyAddressTakesNoNotice)
{
    // As the app's own outbox used to sign it, with the key every copy of the
    // app holds.
    QUrlQuery appSigned;
    for (const auto& [name, value] : Params{{"merchant_id", "58271640920746"}, {"order_sn", "C2"},
                                            {"pay_amount", "88.00"}, {"result_code", "1"}})
        appSigned.addQueryItem(name, value);
    appSigned.addQueryItem("sign", md5(appSigned.query(QUrl::FullyEncoded) + "&key=Wq4NzrhEa7Jm"));

    // C1 is paid through the provider first, so that its notice can be replayed.
    ASSERT_EQ(pay(cardPayment("C1", "88.00"))["respCode"].toString(), "0000");
    struct Case {
        const char* name;
        QString query;
    };
    const Case cases[] = {
        {"unsigned", "order_sn=C2&pay_amount=88.00"},
        {"signed with the app's key", appSigned.query(QUrl::FullyEncoded)},
        {"wrongly signed", "order_sn=C2&pay_amount=88.00&sign=0123456789abcdef0123456789abcdef"},
        {"the order by its id", "order_sn=962&pay_amount=88.00"},
        {"another amount", "order_sn=C2&pay_amount=0.01"},
        {"the provider's request sent here", QString::fromLatin1(formBody(cardPayment("C2", "88.00")))},
        {"a paid order's notice replayed", "order_sn=C1&pay_amount=88.00&result_code=1"},
        {"a cancelled order", "order_sn=C3&pay_amount=88.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched byGet = client.get(server.url(kNotice + "?" + c.query));
        EXPECT_EQ(byGet.body, "fail");
        const Fetched byPost = client.post(server.url(kNotice), c.query.toLatin1());
        EXPECT_EQ(byPost.body, "fail");
    }
    EXPECT_EQ(status("C2"), demoorders::kStatusAwaitingPayment);
    EXPECT_EQ(status("C3"), demoorders::kStatusCancelled);
    EXPECT_EQ(server.demo().table("bankcard_trades").size(), 1);
}
