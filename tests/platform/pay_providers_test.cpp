// The payment providers' answers are bounded as the shop's are: one that
// floods is given up at the cap, one that trickles at its deadline, and a
// payment whose answer is lost so is asked again, then not known.
#include "support/BendingProxy.h"
#include "support/EndlessServer.h"
#include "support/TestSupport.h"

#include "platform/services/ApplicationURL.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrlQuery>
#include <optional>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

class CardOutcome : public BankCardPayDelegate {
public:
    void onPayResult(const QString& resultCode, const QString&) override { code = resultCode; }
    QString code;
};

class PayProvidersTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
        MessagingPayService::instance().registerApp(QStringLiteral("wxtest"), QStringLiteral("test"));
        ApplicationURL::setOpenHandler([this](const QUrl& url) {
            handedBack = QUrlQuery(url).queryItemValue(QStringLiteral("ret")).toInt();
            return true;
        });
    }
    void TearDown() override
    {
        ApplicationURL::setOpenHandler({});
        BankCardPayPlugin::instance().setRequestHook(nullptr);
        BankCardPayPlugin::instance().abandon();
        MessagingPayService::instance().setRequestHook(nullptr);
        MessagingPayService::instance().abandon();
        MessagingPayService::instance().setProviderUrl(QUrl());
        AppTest::TearDown();
    }

    // Moves the clock in small steps, letting the answers in between, until
    // `done` holds; the seconds it took on the clock, or -1. While `busy`
    // holds (an answer is arriving) the clock stands, so that it counts
    // only the waits and deadlines the app sets.
    double until(const std::function<bool()>& done, double limit = 120, const std::function<bool()>& busy = {})
    {
        const double start = clock().now();
        QElapsedTimer real;
        real.start();
        while (!done()) {
            if (clock().now() - start > limit || real.elapsed() > 30000)
                return -1;
            waitUntil([] { return false; }, 5);
            if (!busy || !busy())
                clock().advance(0.25);
        }
        return clock().now() - start;
    }

    void payByCard(const QString& provider, CardOutcome& outcome)
    {
        BankCardPayPlugin& card = BankCardPayPlugin::instance();
        card.setProviderUrl(QUrl(provider));
        card.setRequestHook([](const BankCardPayRequest&) {});
        card.startPay("898440379930020", "1", "P1", "粤香茶餐厅", "买单", "8800", "20240101", "", "key", "", nullptr,
                      &outcome);
        card.choose(PayChoice::Pay);
    }

    void payByMessaging(const QString& provider)
    {
        MessagingPayService& messaging = MessagingPayService::instance();
        messaging.setProviderUrl(QUrl(provider));
        messaging.setRequestHook([](const MessagingPayRequest&) {});
        messaging.sendReq(MessagingPayRequest{"1900000109", "wx1", "Sign=WXPay", "nonce", 1704067200, "sign"});
        messaging.choose(PayChoice::Pay);
    }

    QPointer<QWidget> window;
    std::optional<int> handedBack;
};

} // namespace

TEST_F(PayProvidersTest, APaymentsAnswerPastItsCapIsLostAndAskedAgain)
{
    EndlessServer flood({"application/json", "{\"respCode\":\"", 256 * 1024, 1, -1});
    const QString provider = flood.url("payprovider/");

    // Given up at the cap, not at the 15 s deadline: the three tries take
    // the back-offs between them, 2 s and 6 s.
    CardOutcome card;
    payByCard(provider, card);
    auto flooding = [&] { return flood.openAnswers() > 0; };
    const double cardSeconds = until([&] { return !card.code.isEmpty(); }, 120, flooding);
    EXPECT_EQ(card.code, BankCardPayPlugin::kOutcomeUnknown);
    EXPECT_GE(cardSeconds, 8);
    EXPECT_LT(cardSeconds, 10);

    payByMessaging(provider);
    const double messagingSeconds = until([&] { return handedBack.has_value(); }, 120, flooding);
    EXPECT_EQ(handedBack.value_or(0), MessagingPayService::kOutcomeUnknown);
    EXPECT_GE(messagingSeconds, 8);
    EXPECT_LT(messagingSeconds, 10);
    EXPECT_TRUE(waitUntil([&] { return flood.openAnswers() == 0; }));
}

// The look-up that fills the sheet: one that never ends left no sheet at
// all; it is given up at the cap, or 15 s after it went out however it
// trickles, and the sheet offers to ask again.
TEST_F(PayProvidersTest, TheLookUpBeforeTheSheetIsBounded)
{
    struct Case {
        const char* name;
        EndlessServer::Answer answer;
        double seconds; // until the sheet, on the clock
    };
    const QList<Case> cases = {
        {"flooding", {"application/json", "{\"merchant_name\":\"", 256 * 1024, 1, -1}, 0},
        {"trickling", {"application/json", "{\"merchant_name\":\"", 1, 20, -1}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessServer endless(c.answer);
        MessagingPayService& messaging = MessagingPayService::instance();
        messaging.setProviderUrl(QUrl(endless.url("payprovider/")));
        messaging.sendReq(MessagingPayRequest{"1900000109", "wx1", "Sign=WXPay", "nonce", 1704067200, "sign"});
        ASSERT_TRUE(waitUntil([&] { return endless.bytesSent() > 0 || !PaySheet::visibleSheets(window).isEmpty(); }));
        // A flood is given up without the clock moving; a trickle at its
        // deadline.
        const double seconds = until([&] { return !PaySheet::visibleSheets(window).isEmpty(); }, 60, [&] {
            return c.seconds == 0 && endless.openAnswers() > 0;
        });
        EXPECT_GE(seconds, c.seconds);
        EXPECT_LT(seconds, c.seconds + 1);
        ASSERT_EQ(PaySheet::visibleSheets(window).size(), 1);
        EXPECT_TRUE(PaySheet::visibleSheets(window).first()->amount().isEmpty());
        EXPECT_TRUE(waitUntil([&] { return endless.openAnswers() == 0; }));
        messaging.abandon();
        clock().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A card payment whose answer was cut on the way: taken once, asked again
// with the same request number, and told as paid.
TEST_F(PayProvidersTest, ACutCardAnswerIsAskedAgainWithTheSameRequest)
{
    using Shape = BendingProxy::Shape;
    for (const Shape shape : {Shape::CutMidBody, Shape::NotJson, Shape::BadGateway}) {
        SCOPED_TRACE(int(shape));
        BendingProxy proxy;
        proxy.bend("/payprovider/pay", {shape});
        CardOutcome card;
        payByCard(proxy.baseUrl() + "payprovider/", card);
        EXPECT_GE(until([&] { return !card.code.isEmpty(); }), 2);
        EXPECT_EQ(card.code, "10") << "the stand-in answers {\"status\":1}, not a payment";
        ASSERT_EQ(proxy.bodies().size(), 2);
        EXPECT_EQ(proxy.bodies().at(1), proxy.bodies().at(0)) << "the same confirmation, req_no and all";
        EXPECT_TRUE(proxy.bodies().at(0).contains("req_no="));
    }
}
