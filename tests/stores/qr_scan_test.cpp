// QR scanning: the code text parser, the demo shop's QR pictures read back
// from files, and the scan road from a store's code to the bill entry or
// the login screen, with the refusals on the way.
#include "shopserver/ShopClient.h"

#include "DemoMember.h"
#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "common/controls/CustomButton.h"
#include "platform/Config.h"
#include "platform/camera/QRCaptureSession.h"
#include "platform/camera/QRCodeReader.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/ImagePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageViewController.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/qrcode/QRCodeText.h"
#include "stores/qrcode/QRCodeViewController.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Base address handed to isApplicationCode in the parser table; the cases change its scheme, host,
// port and position around it to test the match.
const QString kBase = "http://127.0.0.1:8618/";
// Endpoint names as the shop server records them; tests read their calls through lastRequest and
// requestCount.
const QString kDetail = "store/get_store_detail";
const QString kStatus = "store/check_store_status";

// Recognition and parsing are separate: parse reads the query whatever the host, so a foreign code
// still yields its type and store id, while isApplicationCode alone decides whether the code
// belongs to the base.
TEST(QRCodeTextTest, RecognisesOnlyCodesUnderTheApiBase)
{
    struct Case {
        const char* name;
        QString text;
        bool ours;
        QString type;
        QString storeId;
        QString recommendCode;
    };
    // Worked rows: for invite_code=1 then user_id=2, both fill recommendCode and the later one, 2,
    // stays; for a trailing store_id with no "=", the id is empty; "SHOP" is kept as written
    // rather than folded to lower case.
    const QList<Case> cases = {
        {"store", kBase + "plugins/appapi/index.php?app=store&user_type=shop&store_id=12", true, "shop", "12", ""},
        {"member by invite_code", kBase + "x?user_type=user&invite_code=13800138000", true, "user", "", "13800138000"},
        {"member by user_id", kBase + "x?user_type=user&user_id=77", true, "user", "", "77"},
        {"the later code wins", kBase + "x?invite_code=1&user_type=user&user_id=2", true, "user", "", "2"},
        {"escaped code", kBase + "x?user_type=user&invite_code=li%40example.com", true, "user", "", "li@example.com"},
        {"key at the end has no value", kBase + "x?user_type=shop&store_id", true, "shop", "", ""},
        {"type in other case is unknown", kBase + "x?user_type=SHOP&store_id=12", true, "SHOP", "12", ""},
        {"base without a path", "http://127.0.0.1:8618?user_type=shop&store_id=3", true, "shop", "3", ""},
        {"foreign site", "https://example.com/?user_type=shop&store_id=12", false, "shop", "12", ""},
        // The base URL inside another address is not the base.
        {"base as a look-alike query", "http://evil.example/?next=" + kBase + "&user_type=shop&store_id=1", false, "shop", "1", ""},
        {"another port", "http://127.0.0.1:9999/x?user_type=shop&store_id=1", false, "shop", "1", ""},
        {"another scheme", "https://127.0.0.1:8618/x?user_type=shop&store_id=1", false, "shop", "1", ""},
        {"host as a prefix", "http://127.0.0.1.evil:8618/x?user_type=shop", false, "shop", "", ""},
        {"garbage", "???&&==", false, "", "", ""},
        {"empty", "", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Names the failing case in the report, since every case runs in this one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QRCodeText::isApplicationCode(c.text, kBase), c.ours);
        const QRCodeText code = QRCodeText::parse(c.text);
        EXPECT_EQ(code.userType, c.type);
        EXPECT_EQ(code.storeId, c.storeId);
        EXPECT_EQ(code.recommendCode, c.recommendCode);
    }
    // A base with a path takes only addresses below it.
    EXPECT_TRUE(QRCodeText::isApplicationCode("http://shop.example/api/index.php?user_type=shop", "http://shop.example/api/"));
    // The match respects path boundaries: "/apix/" begins with the characters "/api" but is not
    // below "/api/".
    EXPECT_FALSE(QRCodeText::isApplicationCode("http://shop.example/apix/index.php?user_type=shop", "http://shop.example/api/"));
}

// Each test gets a running shop server and an authorised camera; screens are built fresh by open()
// or by the test itself.
class QRScanTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // ASSERT in SetUp stops the test before any scan if the server did not start.
        ASSERT_TRUE(testsupport::startShopServer(server));
        // The home-button test changes this status; TearDown sets it back so the next test starts
        // authorised.
        CameraAuthorization::setStatusForTesting(CameraAuthorization::Status::Authorized);
    }

    void TearDown() override
    {
        // Drops any picked picture a test left unused, so it cannot be handed to the next test's
        // album button.
        ImagePicker::setScriptedPicks({});
        CameraAuthorization::setStatusForTesting(CameraAuthorization::Status::Authorized);
        window.clear();
        AppTest::TearDown();
    }

    // The scan screen pushed over a root screen.
    QRCodeViewController* open()
    {
        // Each call makes a new window and stack: the root screen at index 0 and the scan screen
        // at index 1, which the guest login test relies on.
        window = new Window;
        window->makeKeyAndVisible();
        navigation = new BaseNavigationController(new ViewController);
        window->setRootViewController(navigation);
        auto* scan = new QRCodeViewController;
        navigation->pushViewController(scan, false);
        // EXPECT, not ASSERT, because ASSERT cannot return from a function that answers a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        return scan;
    }

    // The address of a member's picture as his profile gives it.
    QString memberPicturePath(const QString& userId)
    {
        // The member's picture address is read from his profile only after ensureQrKey has run on
        // the demo data.
        shopserver::demomember::ensureQrKey(server.demo());
        const QString address = shopserver::demomember::profileOf(server.demo(), userId)->value("qrcode").toString();
        // Strips the server's base so the result is a path for server.url; for the base followed
        // by "a/b.png", this answers "a/b.png".
        return address.mid(server.baseUrl().size());
    }

    QImage picture(const QString& path)
    {
        // The picture is fetched over HTTP with the client, like any other server file.
        const Fetched f = client.get(server.url(path));
        EXPECT_EQ(f.status, 200) << path.toStdString();
        // Through a file, as a user saves it and picks it again.
        QFile file(files.filePath("code.png"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.body);
        file.close();
        return QImage(file.fileName());
    }

    // A store code under the server's own base, so it passes isApplicationCode and parses as type
    // shop with the given id.
    QString storeCode(const QString& storeId) { return server.baseUrl() + "plugins/appapi/index.php?app=store&act=get_store_detail&user_type=shop&store_id=" + storeId; }

    ShopServer server;
    ShopClient client;
    // setIsLogin on this delegate picks whether the scan road runs for a guest or a member.
    AppDelegate delegate;
    // Holds code.png for picture().
    QTemporaryDir files;
    QPointer<Window> window;
    NavigationController* navigation = nullptr;
};

TEST_F(QRScanTest, DemoShopPicturesReadBackFromFiles)
{
    struct Case {
        const char* name;
        QString path;
        QString type;
        QString storeId;
    };
    const QList<Case> cases = {
        {"an open store", "plugins/appapi/store_qrcode.php?store_id=51", "shop", "51"},
        {"a closed store", "plugins/appapi/store_qrcode.php?store_id=54", "shop", "54"},
        {"a member", memberPicturePath("1"), "user", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each demo picture must hold exactly one code, and that code must be under the server's
        // base.
        const QStringList texts = QRCodeReader::decodeNow(picture(c.path));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(QRCodeText::isApplicationCode(texts[0], server.baseUrl()));
        const QRCodeText code = QRCodeText::parse(texts[0]);
        EXPECT_EQ(code.userType, c.type);
        EXPECT_EQ(code.storeId, c.storeId);
        // A member's code has no store id; it must carry a recommend code instead.
        if (code.isMember())
            EXPECT_FALSE(code.recommendCode.isEmpty());
    }
    // A store that does not exist has no picture.
    EXPECT_EQ(client.get(server.url("plugins/appapi/store_qrcode.php?store_id=999")).status, 404);
    // A picture with no code in it yields no text rather than an error.
    EXPECT_TRUE(QRCodeReader::decodeNow(QImage(40, 40, QImage::Format_RGB32)).isEmpty());
}

TEST_F(QRScanTest, StoreCodeFromAPictureLeadsAGuestToLoginAndAMemberToTheBill)
{
    // The same road runs twice, guest first; open() builds a new stack each time, so the second
    // run does not see the first one's screens.
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "logged in" : "guest");
        delegate.setIsLogin(member);
        QRCodeViewController* scan = open();
        EXPECT_EQ(scan->title(), "二维码扫描");
        // With no camera the album button is the way in, fed by the scripted pick below.
        ASSERT_FALSE(scan->hasCamera()); // this desktop has none
        ImagePicker::setScriptedPicks({picture("plugins/appapi/store_qrcode.php?store_id=51")});
        scan->albumButton()->click();
        // The scan screen is left once both requests are answered; the next lines check that both
        // carried store 51.
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != scan; }));
        EXPECT_EQ(server.lastRequest(kDetail).param("store_id"), "51");
        EXPECT_EQ(server.lastRequest(kStatus).param("store_id"), "51");
        if (member) {
            auto* bill = qobject_cast<OrderPayViewController*>(navigation->topViewController());
            ASSERT_NE(bill, nullptr);
        } else {
            auto* login = qobject_cast<EnterLoginViewController*>(navigation->topViewController());
            ASSERT_NE(login, nullptr);
            // isGoToPay marks a login opened by the scan road, so a successful login continues to
            // the bill.
            EXPECT_TRUE(login->isGoToPay());
            // Logged in, the guest pays; "back" leads to the scanner, not the login.
            login->userNameField()->setText(testsupport::kDemoUser);
            login->pswField()->setText(testsupport::kDemoPassword);
            login->loginButton()->click();
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<OrderPayViewController*>(navigation->topViewController()); }));
            // Deletes screens queued with deleteLater, so the stack is counted without the login
            // screen that just closed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<ViewController*> stack = navigation->viewControllers();
            // Three screens: root, scanner, bill; the scanner at index 1 is where "back" from the
            // bill returns.
            ASSERT_EQ(stack.size(), 3);
            EXPECT_EQ(stack.at(1), scan);
            // Lets pending requests finish before the next pass or TearDown.
            testsupport::settleRequests();
        }
    }
}

TEST_F(QRScanTest, MemberCodeOffersRegistrationWithItsCode)
{
    const QString code = server.baseUrl() + "plugins/appapi/index.php?app=member&act=register&user_type=user&invite_code=13900139000";
    // A guest goes straight to registration.
    QRCodeViewController* scan = open();
    // Fed straight in, as if the camera had read it; the invite_code becomes the registration's
    // recommend code.
    scan->didDetectCode(code);
    auto* regist = qobject_cast<EnterRegistViewController*>(navigation->topViewController());
    ASSERT_NE(regist, nullptr);
    EXPECT_EQ(regist->recommendCode(), "13900139000");

    // A member is asked first; "取消" goes on scanning, "注册" registers.
    delegate.setIsLogin(true);
    scan = open();
    // "取消" runs first and leaves the scanner on top, so the second detection raises a fresh alert;
    // size 1 each time shows the first alert closed when tapped.
    for (const QString& button : {QStringLiteral("取消"), QStringLiteral("注册")}) {
        SCOPED_TRACE(button.toStdString());
        scan->didDetectCode(code);
        ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
        AlertView* alert = AlertView::visibleAlerts().first();
        EXPECT_EQ(alert->title(), "推荐码");
        EXPECT_EQ(alert->message(), "13900139000\n  是否使用此推荐码注册新账号?");
        EXPECT_EQ(alert->tag(), QRCodeViewController::kRecommendAlertTag);
        ASSERT_TRUE(alert->tapButton(button));
    }
    // After the "注册" choice the camera is not reading, as the scanner is no longer on top.
    EXPECT_FALSE(scan->isReading());
    regist = qobject_cast<EnterRegistViewController*>(navigation->topViewController());
    ASSERT_NE(regist, nullptr);
    EXPECT_EQ(regist->recommendCode(), "13900139000");
}

TEST_F(QRScanTest, RefusedCodesShowTheirAlertAndScanningResumes)
{
    delegate.setIsLogin(true);
    struct Case {
        const char* name;
        QString text;
        QString alert;
    };
    // An empty alert text means only the title is checked for that case.
    const QList<Case> cases = {
        {"foreign", "https://example.com/?user_type=shop&store_id=51", "请扫描禾悦坊二维码"},
        {"unpublished", storeCode("95"), "此店铺未发布"},
        {"closed now", storeCode("54"), "店铺已经打烊了！下次在来吧"},
        {"no such store", storeCode("99999"), ""},
    };
    QRCodeViewController* scan = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan->pasteField()->setText(c.text);
        scan->pasteButton()->click();
        // Reading stops the moment a code is taken and resumes only when the alert's button is
        // tapped.
        EXPECT_FALSE(scan->isReading());
        ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlerts().isEmpty(); }));
        // last() picks the newest alert in case an earlier one is still listed.
        AlertView* alert = AlertView::visibleAlerts().last();
        EXPECT_EQ(alert->title(), "提示");
        if (!c.alert.isEmpty())
            EXPECT_EQ(alert->message(), c.alert);
        EXPECT_EQ(navigation->topViewController(), scan);
        ASSERT_TRUE(alert->tapButton("确定"));
        EXPECT_TRUE(scan->isReading());
    }
}

TEST_F(QRScanTest, OneCodeIsHandledOnceAndAFailureResumes)
{
    delegate.setIsLogin(true);
    QRCodeViewController* scan = open();
    // The same code seen three times before the stop takes effect.
    server.script(kDetail, Reply::json(QJsonObject{}, 500));
    for (int i = 0; i < 3; ++i)
        scan->didDetectCode(storeCode("51"));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kDetail) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return scan->isReading(); }));
    // A plain wait of 100 ms, giving extra requests time to arrive before the count is checked.
    waitUntil([] { return false; }, 100);
    // Three detections, one request: after the first code is taken, the others before the stop are
    // ignored.
    EXPECT_EQ(server.requestCount(kDetail), 1);
    // After the transport failure the next code is read again.
    server.clearScripts();
    scan->didDetectCode(storeCode("51"));
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != scan; }));
    // The second request succeeds and leaves the scanner, so the count is 2.
    EXPECT_EQ(server.requestCount(kDetail), 2);
}

TEST_F(QRScanTest, ACodeOfNoKnownKindLeavesThePictureAndPasteRoadsOpen)
{
    delegate.setIsLogin(true);
    // The shop's own address for a store's picture is ours but of no kind:
    // nothing happens, and the next code is still read.
    const QString unknown = server.baseUrl() + "plugins/appapi/store_qrcode.php?store_id=51";
    struct Case {
        const char* name;
        std::function<void(QRCodeViewController*, const QString&)> give;
    };
    // Both roads take the same text; the album road turns it into a picture first.
    const QList<Case> cases = {
        {"pasted", [](QRCodeViewController* scan, const QString& text) {
             scan->pasteField()->setText(text);
             scan->pasteButton()->click();
         }},
        {"from the album", [this](QRCodeViewController* scan, const QString& text) {
             // The store's own picture holds the store code; the unknown
             // one is a picture of the address, made here.
             const QImage image = text.contains("user_type") ? picture("plugins/appapi/store_qrcode.php?store_id=51")
                                                              : QImage::fromData(shopserver::demomember::qrPng(text, 400));
             ImagePicker::setScriptedPicks({image});
             scan->albumButton()->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRCodeViewController* scan = open();
        c.give(scan, unknown);
        waitUntil([] { return false; }, 100);
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        EXPECT_EQ(navigation->topViewController(), scan);
        // Zero, as clearRequests at the end of each pass resets the count.
        EXPECT_EQ(server.requestCount(kDetail), 0);
        // The camera stays stopped; what it would see now is not taken.
        EXPECT_FALSE(scan->isReading());
        // Ignored while reading is stopped: the scanner stays on top with no request.
        scan->didDetectCode(storeCode("51"));
        EXPECT_EQ(navigation->topViewController(), scan);

        // The same road still works for a real store code and reaches the bill.
        c.give(scan, storeCode("51"));
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<OrderPayViewController*>(navigation->topViewController()); }));
        EXPECT_EQ(server.lastRequest(kDetail).param("store_id"), "51");
        testsupport::settleRequests();
        // Resets the request log so the next pass counts from zero.
        server.clearRequests();
    }
}

TEST_F(QRScanTest, WithoutACameraNothingAsksToAimOne)
{
    QRCodeViewController* scan = open();
    ASSERT_FALSE(scan->hasCamera());
    // Frame, moving line and hint are hidden when there is no camera; album and paste stay shown.
    EXPECT_FALSE(scan->scanFrame()->isVisible());
    EXPECT_FALSE(scan->qrCodeLine()->isVisible());
    EXPECT_FALSE(scan->hintLabel()->isVisible());
    EXPECT_TRUE(scan->albumButton()->isVisible());
    EXPECT_TRUE(scan->pasteField()->isVisible());
    // Coming back from a pushed screen keeps it so.
    navigation->pushViewController(new ViewController, false);
    navigation->popViewController(false);
    EXPECT_FALSE(scan->scanFrame()->isVisible());
    EXPECT_FALSE(scan->hintLabel()->isVisible());
    EXPECT_TRUE(scan->albumButton()->isVisible());
}

TEST_F(QRScanTest, ComingBackRebuildsTheScanner)
{
    delegate.setIsLogin(true);
    QRCodeViewController* scan = open();
    // The line's timer runs while the scanner is on top.
    EXPECT_TRUE(scan->isTimerRunning());
    scan->didDetectCode(storeCode("51"));
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != scan; }));
    // Leaving for the bill stops both the timer and reading.
    EXPECT_FALSE(scan->isTimerRunning());
    EXPECT_FALSE(scan->isReading());

    // Coming back restarts both.
    navigation->popViewController(false);
    ASSERT_EQ(navigation->topViewController(), scan);
    EXPECT_TRUE(scan->isTimerRunning());
    EXPECT_TRUE(scan->isReading());
    // The line moves again with the timer.
    clock().advance(QRCodeViewController::kLineInterval);
    auto* move = scan->findChild<QVariantAnimation*>("qr_move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->state(), QAbstractAnimation::Running);
}

TEST_F(QRScanTest, HomeScanButtonAsksForTheCameraFirst)
{
    // Built here without open(), as the home screen, not the scanner, is the root; TearDown still
    // clears the same window field.
    window = new Window;
    window->makeKeyAndVisible();
    auto* home = new HomePageViewController;
    auto* nav = new BaseNavigationController(home);
    window->setRootViewController(nav);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    // With the camera denied the scan button only raises the alert, tagged for the home screen.
    CameraAuthorization::setStatusForTesting(CameraAuthorization::Status::Denied);
    QTest::mouseClick(home->navigationBar()->scanButton(), Qt::LeftButton);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView* alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->message(), "请允许使用相机");
    EXPECT_EQ(alert->buttonTitles(), (QStringList{"取消", "确定"}));
    EXPECT_EQ(alert->tag(), HomePageViewController::kCameraAlertTag);
    alert->tapButton("确定");
    // Tapping "确定" does not open the scanner.
    EXPECT_EQ(nav->topViewController(), home);

    // An undecided status lets the scan button push the scanner.
    CameraAuthorization::setStatusForTesting(CameraAuthorization::Status::NotDetermined);
    QTest::mouseClick(home->navigationBar()->scanButton(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<QRCodeViewController*>(nav->topViewController()), nullptr);
}

} // namespace
