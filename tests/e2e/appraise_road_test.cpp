// After paying, the customer appraises the store: the pay-success page's
// "去评价", three stars, a text and two photos picked from files; then the
// store shows the appraisal with its photos and "我的评价" lists it. Real
// loopback HTTP against the demo shop; time moves only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/PKPTextView.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "personal/appraise/AppraisalPhotos.h"
#include "personal/appraise/AppraiseCell.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/pay/PayMoneyViewController.h"
#include "personal/pay/SuccessPayViewController.h"
#include "platform/UserDefaults.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/ImagePicker.h"
#include "platform/services/PaySheet.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraisalCell.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/OrderPayViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"

#include <QAbstractAnimation>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Store id used to open the store page and later matched against the newest record's store id in
// "我的评价".
const QString kStore = QStringLiteral("52");
// Appraisal text, typed into the form and later expected verbatim on both store pages and in the
// newest record.
const QString kText = QStringLiteral("剁椒鱼头够味，米饭管饱");

// Launches the app in SetUp and keeps a temporary pictures folder from which the picker is
// scripted to return photos.
class AppraiseRoadTest : public testsupport::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so the test never runs on a
        // half-launched app.
        ASSERT_NO_FATAL_FAILURE(launch());
    }

    void TearDown() override
    {
        // The scripted picker files are static state; they are emptied before the base tear-down
        // so that no later test is offered paths into a deleted folder.
        ImagePicker::setScriptedFiles({});
        RoadTest::TearDown();
    }

    // A picture file in the pictures folder, as the library would offer it.
    QString photoFile(const QString& name, const QColor& colour)
    {
        // A 1600×1200 image of one flat colour; both colours used have red 200 or 255, which the
        // final centre-pixel check relies on.
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Deleted with the fixture, so the photo files live only as long as one test.
    QTemporaryDir pictures;
};

TEST_F(AppraiseRoadTest, PayThenAppraiseWithPhotosThenSeeItOnTheStore)
{
    bool loggedIn = false;
    // The login goes through the helper, not the screens, and its failure callback is empty, so a
    // failed login shows only as this wait timing out.
    LoginHelper::loginWithUserName(testsupport::kDemoUser, testsupport::kDemoPassword, nullptr,
                                   [&] { loggedIn = true; }, [] {});
    ASSERT_TRUE(waitUntil([&] { return loggedIn; }));
    // Moves the virtual clock on three seconds so that timed tips from the login are gone before
    // the next screens are driven.
    clock().advance(3);

    // The store, its bill, the order and its payment.
    auto* detail = new StoreDetailViewController;
    detail->setStoreId(kStore);
    nav->pushViewController(detail, false);
    // The bill is opened only once the store reports it can take orders; before that the pay
    // button's handler has nothing to bill.
    ASSERT_TRUE(waitUntil([&] { return detail->canOrder(); }));
    detail->bottomButtonClicked(detail->payButton());
    auto* bill = waitForScreen<OrderPayViewController>();
    ASSERT_NE(bill, nullptr);
    ASSERT_TRUE(waitUntil([&] { return bill->headerView() != nullptr; }));
    QTest::keyClicks(bill->headerView()->totalMoneyTextField(), QStringLiteral("88"));
    bill->headerView()->submitButton()->click();
    auto* confirm = waitForScreen<SureOrderViewController>();
    ASSERT_NE(confirm, nullptr);
    confirm->headerView()->sureOrderButton()->click();
    auto* pay = waitForScreen<PayMoneyViewController>();
    ASSERT_NE(pay, nullptr);
    // Both the enabled button and the ended load are needed: the route list below is read and
    // clicked next.
    ASSERT_TRUE(waitUntil([&] { return pay->surePayButton()->isEnabled() && !pay->isLoading(); }));
    clock().advance(3);
    letAnimationsEnd();
    // Row {0, 0} of the routes table is expected to be the bank card; the assertion after the
    // click proves it was chosen.
    QWidget* bankCard = pay->tableView()->cellForRow({0, 0});
    QTest::mouseClick(bankCard, Qt::LeftButton, {}, bankCard->rect().center());
    ASSERT_EQ(pay->currentPayWayId(), PayTypeBankCard);
    pay->surePayButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !PaySheet::visibleSheets(window).isEmpty(); }));
    PaySheet::visibleSheets(window).first()->buttonFor(PayChoice::Pay)->click();
    auto* success = waitForScreen<SuccessPayViewController>();
    ASSERT_NE(success, nullptr);
    const QString orderId = success->orderInfo().value(QStringLiteral("order_id")).toString();
    // The success screen can show before the shop records payment; the form is opened only once
    // the order's row reaches status 20.
    ASSERT_TRUE(waitUntil([&] {
        const auto order = server.demo().findRow("orders", "order_id", orderId);
        return order && order->value("status").toInt() == 20;
    }));

    // "去评价": the form of this order.
    success->evaluateButton()->click();
    auto* evaluate = waitForScreen<EvaluateViewController>();
    ASSERT_NE(evaluate, nullptr);
    EvaluateFootView* form = evaluate->footView();
    // Index 2 is the third star, so the saved record's markAll is expected to be 3.
    form->starButtons().at(2)->click();
    form->contenTextView()->setText(kText);
    // Two photos chosen at once in the library.
    ImagePicker::setScriptedFiles({photoFile("roast.jpg", QColor(200, 120, 60)), photoFile("fish.jpg", Qt::red)});
    form->addImageButton()->click();
    ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("相册")));
    // The count alone is not enough: each thumbnail must also have loaded before the form is sent.
    ASSERT_TRUE(waitUntil([&] {
        return form->photos()->count() == 2 && !form->photos()->thumbnail(0).isNull()
            && !form->photos()->thumbnail(1).isNull();
    }));
    EXPECT_EQ(form->photoViews().size(), 2);
    clock().advance(3);
    form->referButton()->click();

    // Told, and back on the store the road started from.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == detail; }));
    EXPECT_TRUE(Helper::visibleTips(window).contains(QStringLiteral("评论成功")));
    // That store page shows the new appraisal first without being opened again.
    EXPECT_TRUE(waitUntil([&] {
        // Section 1, row 0 is the first appraisal on the store page, polled until the reload
        // brings the new text.
        auto* first = qobject_cast<StoreAppraisalCell*>(detail->tableView()->cellForRow({1, 0}));
        return first && first->contentLabel()->text() == kText && !detail->isLoading();
    }));
    const auto order = server.demo().findRow("orders", "order_id", orderId);
    // The shop stores this flag as a string, so it is compared as "1", not as a number.
    EXPECT_EQ(order->value("evaluation_status").toString(), "1");
    clock().advance(3);

    // "我的评价" lists it first; its name opens the store anew.
    auto* mine = new AppraiseViewController;
    nav->pushViewController(mine, false);
    ASSERT_TRUE(waitUntil([&] { return !mine->appraiseList().isEmpty() && !mine->isLoading(); }));
    const AppraisalRecord newest = mine->appraiseList().first();
    EXPECT_EQ(newest.storeId(), kStore);
    EXPECT_EQ(newest.content(), kText);
    EXPECT_EQ(newest.markAll(), 3);
    EXPECT_EQ(newest.photoUrls().size(), 2);
    auto* row = qobject_cast<AppraiseCell*>(mine->tableView()->cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    row->shopNameButton()->click();

    auto* store = waitForScreen<StoreDetailViewController>();
    // Opening from the list pushes a fresh store page rather than returning to the earlier one.
    ASSERT_NE(store, detail);
    ASSERT_TRUE(waitUntil([&] { return store->commentNum() > 0; }));
    auto* shown = qobject_cast<StoreAppraisalCell*>(store->tableView()->cellForRow({1, 0}));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->contentLabel()->text(), kText);
    EXPECT_EQ(shown->appraiseNameLabel()->text(), QStringLiteral("138****8000"));
    ASSERT_EQ(shown->thumbnails().size(), 2);
    // The photos come back from the shop.
    for (ImageView* thumbnail : shown->thumbnails())
        EXPECT_TRUE(waitUntil([&] { return RemoteImageLoader::imageURL(thumbnail).isValid() && !thumbnail->image().isNull(); }));
    // With no loads pending, no late reply can swap an image while the pixels are read.
    EXPECT_TRUE(waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; }));
    for (ImageView* thumbnail : shown->thumbnails())
        EXPECT_EQ(thumbnail->image().toImage().pixelColor(thumbnail->image().width() / 2, thumbnail->image().height() / 2).red() > 150, true);
}

} // namespace
