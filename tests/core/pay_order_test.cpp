// The wallet order composed on the device: its starting fields, the order
// text's key order and "&" rule, and the shop's ids taken from the settings.
#include "support/TestSupport.h"

#include "core/AppSettings.h"
#include "core/pay/PayOrder.h"
#include "platform/Config.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

using testsupport::AppTest;

namespace {

// The API base set before each case; every expected notify_url is this base followed by the plugin
// path, so changing it changes each expected text.
const QString kBase = QStringLiteral("http://127.0.0.1:8618/");
// The text a fresh PayOrder gives: partner and seller from the registered default settings,
// notify_url built on kBase, then the six fixed service fields. The other cases derive their
// expected text from it by cutting or splicing.
const QString kDefaults = QStringLiteral(
    "partner=\"2088000000000000\"&seller_id=\"pay@heyuefang.example\""
    "&notify_url=\"http://127.0.0.1:8618/plugins/appapi/pay_alipay/notify_url.php\""
    "&service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\""
    "&show_url=\"m.wallet.example\"");

class PayOrderTest : public AppTest {
protected:
    // Defaults are registered and the base set before any PayOrder is built, so each order in
    // these tests picks up both.
    void SetUp() override
    {
        AppTest::SetUp();
        AppSettings::registerDefaults();
        Config::instance().setApiBase(kBase);
    }
    // Deletes the settings file the second test writes and reloads, so later tests see the
    // registered defaults again.
    void TearDown() override
    {
        QFile::remove(Config::instance().home() + "/settings.json");
        Config::instance().reloadSettings();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(PayOrderTest, OrderTextKeepsTheKeyOrderAndLeavesUnsetFieldsOut)
{
    struct Case {
        const char* name;
        std::function<void(PayOrder&)> fill;
        QString text;
    };
    // A null QString leaves a pair out, while an empty one is written as key="". The "no partner"
    // case expects kDefaults cut at "&seller_id", so its text starts with "&". The empty trade
    // number is spliced in as out_trade_no="" just before "&notify_url".
    const QList<Case> cases = {
        {"a new order: the shop's ids and the service's fixed fields", [](PayOrder&) {}, kDefaults},
        // Set from last to first: the text still follows the fixed order.
        {"every field",
         [](PayOrder& o) {
             o.setAppID("2016031501");
             o.setRsaDate("2016-03-15 12:30:00");
             o.setAmount("85.01");
             o.setProductDescription(QStringLiteral("粤香茶餐厅"));
             o.setProductName(QStringLiteral("粤香茶餐厅买单"));
             o.setTradeNO("2016031512300001");
         },
         QStringLiteral("partner=\"2088000000000000\"&seller_id=\"pay@heyuefang.example\""
                        "&out_trade_no=\"2016031512300001\"&subject=\"粤香茶餐厅买单\"&body=\"粤香茶餐厅\""
                        "&total_fee=\"85.01\"&notify_url=\"http://127.0.0.1:8618/plugins/appapi/pay_alipay/"
                        "notify_url.php\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\""
                        "&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.wallet.example\""
                        "&sign_date=\"2016-03-15 12:30:00\"&app_id=\"2016031501\"")},
        // Only the partner's pair goes without "&", so without it the text
        // starts with one.
        {"no partner", [](PayOrder& o) { o.setPartner(QString()); },
         kDefaults.mid(kDefaults.indexOf(QStringLiteral("&seller_id")))},
        {"a field set empty is sent empty", [](PayOrder& o) { o.setTradeNO(""); },
         QString(kDefaults).replace("&notify_url", "&out_trade_no=\"\"&notify_url")},
        {"fixed fields cleared", [](PayOrder& o) {
             // Each fixed field is cleared with a null string, so each of the six pairs is dropped
             // and only the two ids remain.
             o.setNotifyURL(QString());
             o.setService(QString());
             o.setPaymentType(QString());
             o.setInputCharset(QString());
             o.setItBPay(QString());
             o.setShowUrl(QString());
         },
         QStringLiteral("partner=\"2088000000000000\"&seller_id=\"pay@heyuefang.example\"")},
        {"extra pairs come last, in the order added",
         [](PayOrder& o) {
             o.setAppID("2016031501");
             // The pairs are appended through the list extraParams() returns, and they land after
             // app_id, the last keyed field.
             o.extraParams() << qMakePair(QStringLiteral("return_url"), QStringLiteral("zadarivez://pay"))
                             << qMakePair(QStringLiteral("goods_type"), QStringLiteral("1"));
         },
         kDefaults + "&app_id=\"2016031501\"&return_url=\"zadarivez://pay\"&goods_type=\"1\""},
        {"the signature is kept, not written", [](PayOrder& o) { o.setSignedString("c2lnbmVk"); }, kDefaults},
    };
    // Each case gets a fresh order and is compared on the whole text; SCOPED_TRACE names the case
    // in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayOrder order;
        c.fill(order);
        EXPECT_EQ(order.description(), c.text);
    }
}

TEST_F(PayOrderTest, TheShopsIdsComeFromTheSettings)
{
    // Writes the two wallet keys into settings.json under the config home; reloadSettings then
    // makes them the current values.
    QFile file(Config::instance().home() + "/settings.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"walletPartnerId", "2088123412341234"},
                                         {"walletSellerAccount", "shop@example.cn"}})
                   .toJson());
    file.close();
    Config::instance().reloadSettings();
    // Set after the reload, so the notify URL below must come from this base rather than the one
    // set in SetUp.
    Config::instance().setApiBase("https://api.example.cn/");

    const PayOrder order;
    EXPECT_EQ(order.partner(), "2088123412341234");
    EXPECT_EQ(order.seller(), "shop@example.cn");
    EXPECT_EQ(order.notifyURL(), "https://api.example.cn/plugins/appapi/pay_alipay/notify_url.php");
    // The trailing "&" checks that more pairs still follow the two ids.
    EXPECT_TRUE(order.description().startsWith("partner=\"2088123412341234\"&seller_id=\"shop@example.cn\"&"));
}
