// A write whose answer is lost on the way: the shop did it, the answer came
// after the app's time-out. The app asks again with the same key and tells
// the member what the shop did, without doing it twice; when the shop stays
// silent, it says the outcome is not known yet and shows what the shop holds.
#include "personal/PersonalFixture.h"

#include "DemoMember.h"
#include "DemoProfile.h"
#include "common/controls/PKPTextView.h"
#include "core/network/NetRequest.h"
#include "core/network/RepeatedWrite.h"
#include "personal/profile/RegionChoice.h"
#include "account/password/FindPswViewController.h"
#include "account/password/ForgetPswView.h"
#include "account/register/EnterRegistViewController.h"
#include "common/controls/CustomButton.h"
#include "common/controls/CustomSimpleAlertView.h"
#include "personal/appraise/AppraisalPhotos.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/appraise/EvaluateViewController.h"
#include "personal/collection/CollectionViewController.h"
#include "personal/help/FeedbackViewController.h"
#include "personal/order/OrderDetailFootView.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/order/OrderListViewController.h"
#include "personal/profile/EditInfoCell.h"
#include "personal/profile/EditInfoViewController.h"
#include "personal/profile/EditPhoneNumViewController.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/services/ImagePicker.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Switch.h"
#include "shopserver/ShopClient.h"
#include "stores/detail/StoreDetailViewController.h"
#include "stores/order/SureOrderHeaderView.h"
#include "stores/order/SureOrderViewController.h"
#include "platform/table/TableView.h"

#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using shopserver::Reply;
using testsupport::waitUntil;

namespace personaltest {
namespace {

// kUnknownOutcomeTip is held as UTF-8 bytes. It is turned into a QString once, so tips() can be
// searched for it in every test.
const QString kUnknown = QString::fromUtf8(kUnknownOutcomeTip);

class LostAnswersTest : public PersonalTest {
protected:
    // Time passes as the member waits: every time-out and pause between
    // tries, with the answers let in.
    bool waitFor(const std::function<bool()>& done, double seconds = 200)
    {
        // The loop steps the test clock in 0.5 s steps until done() holds or `seconds` have
        // passed. With the default 200, that is up to 400 steps. The never-true predicate makes
        // waitUntil run the event loop for its full span, so time-outs and answers due at that
        // time are processed.
        for (double t = 0; t < seconds && !done(); t += 0.5) {
            clock().advance(0.5);
            waitUntil([] { return false; }, 4);
        }
        // done() is checked once more after settling, so a result that lands during the last step
        // still counts.
        settled();
        return done();
    }

    // The route has had `tries` requests and the screen on top is done with them.
    bool done(const QString& route, int tries, QPointer<BaseViewController> screen = {})
    {
        // A screen passed in is checked instead of the top of the stack. A top that is not a
        // BaseViewController counts as not loading, so only the request count decides.
        return waitFor([&] {
            BaseViewController* top = screen ? screen.data() : qobject_cast<BaseViewController*>(nav->topViewController());
            return server.requestCount(route) >= tries && !(top && top->isLoading());
        });
    }

    // The keys of the requests of `route`, in order.
    QStringList keysOf(const QString& route) const
    {
        // The request_key of each request to the route is collected in the order sent. The tests
        // compare these to prove every try repeated the same write.
        QStringList keys;
        for (const shopserver::Request& request : server.requestsFor(route))
            keys << request.param(QStringLiteral("request_key"));
        return keys;
    }

    // This counts rows in the demo shop's table. Tests compare it before and after an action to
    // see whether a write was kept once.
    int rows(const QString& table) { return int(server.demo().table(table).size()); }

    template <class T>
    T* push(T* screen)
    {
        // The screen is pushed without animation and then settled, so its first loads have run
        // before the caller taps anything.
        nav->pushViewController(screen, false);
        settled();
        return screen;
    }

    // An order of the member awaiting payment at store 51.
    QJsonObject newOrder()
    {
        // The order is posted straight to the shop with the logged-in member's token, bypassing
        // the screens. The amounts are self-consistent: 100.00 minus a 15.00 discount gives 85.00
        // to pay. The reply's "data" object is returned.
        ShopClient client;
        const QString token = UserEntityPart::getInstance().getUserIdentity();
        return client
            .post(server.url("plugins/appapi/index.php?app=order&act=sub_order"),
                  formBody({{"token", token}, {"store_id", "51"}, {"goods_amount", "100.00"}, {"norebate", "0.00"},
                            {"discount", "15.00"}, {"order_amount", "85.00"}, {"dod", "8.67"}, {"coupons", ""},
                            {"pay_amount", "85.00"}, {"order_from", "5"}, {"subtime", "1"}}))
            .json()["data"]
            .toObject();
    }

    std::optional<QJsonObject> orderNamed(const QString& orderSn)
    {
        // This looks up the order by its order_sn. It is empty when the shop holds no such order.
        return server.demo().findRow(QStringLiteral("orders"), QStringLiteral("order_sn"), orderSn);
    }

    bool isFavourite(const QString& storeId)
    {
        // A favourite is a collects row for this store and member "1". Both sides go through
        // DemoShop::text, so numeric and string ids compare alike.
        for (const QJsonValue& row : server.demo().table(QStringLiteral("collects")))
            if (DemoShopText(row["item_id"]) == storeId && DemoShopText(row["user_id"]) == "1")
                return true;
        return false;
    }
    static QString DemoShopText(const QJsonValue& v) { return shopserver::DemoShop::text(v); }
};

// A row of the table: a write on its screen, whose answer is lost once, or
// every time (`silent`). `act` taps the write; `told` checks what the member
// is shown and what the shop holds once the app is done.
struct Row {
    // The case name is passed to SCOPED_TRACE.
    const char* name;
    // This is the route whose answers are held and whose requests are counted and keyed.
    QString route;
    bool silent;
    std::function<void()> act;
    std::function<void()> told;
};

} // namespace

// Each write is run twice: once with its answer lost once (two requests), and once with all
// answers lost (`silent`). The member must be told the outcome when the shop answered, be told it
// is unknown when the shop never answered, and never have the write done twice.
TEST_F(LostAnswersTest, EachWriteIsToldAsTheShopDidItAndDoneOnce)
{
    logIn();
    root->loadViewIfNeeded();
    // kTries is how many requests one write makes before the app gives up. The silent cases expect
    // exactly this many.
    const int tries = net::RepeatedWrite::kTries;

    // 提交订单: one order, and on to its payment.
    SureOrderHeaderView* confirm = nullptr;
    int ordersBefore = 0;
    // ordersBefore is taken after the screen is pushed and posted is cleared, so only the tap's
    // own order and posts are counted.
    auto submitOrder = [&] {
        auto* screen = new SureOrderViewController;
        screen->setOrderInfo(BillSummary{"100", "0.00", "15.00", "85.00", "8.67", "0", "51", "50", "0.12"});
        push(screen);
        confirm = screen->headerView();
        ordersBefore = rows("orders");
        posted.clear();
        confirm->sureOrderButton()->click();
    };

    // 取消订单 on the order's detail.
    QString orderSn;
    OrderDetailViewController* detail = nullptr;
    auto cancelOrder = [&] {
        // Each cancel case starts from a fresh order made by newOrder, so the cancel button is
        // offered.
        orderSn = newOrder()["order_sn"].toString();
        detail = new OrderDetailViewController;
        detail->setOrderId(orderSn);
        push(detail);
        // The detail loads asynchronously. The cancel button is only tapped once the foot view
        // exists and shows it.
        ASSERT_TRUE(waitUntil([&] { return detail->footView() && detail->footView()->cancelButton()->isVisibleTo(detail->footView()); }));
        QTest::mouseClick(detail->footView()->cancelButton(), Qt::LeftButton);
        // Cancelling asks for confirmation first. Exactly one alert must be up, and its sure
        // button sends the write.
        ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(window).size(), 1);
        QTest::mouseClick(CustomSimpleAlertView::visibleAlerts(window).first()->sureButton(), Qt::LeftButton);
    };
    auto cancelled = [&] {
        // value_or gives an empty object when the order is gone. toInt(-1) then gives -1, so a
        // missing order fails the check instead of passing as 0.
        EXPECT_EQ(orderNamed(orderSn).value_or(QJsonObject())["status"].toInt(-1), 0);
        EXPECT_FALSE(detail->footView() && detail->footView()->cancelButton()->isVisibleTo(detail->footView()))
            << "still offers 取消订单";
    };

    // 我的资料 → 编辑 → 提交.
    EditInfoViewController* editor = nullptr;
    // The editor is seeded with the shop's own profile of member "1". It waits until the region
    // has resolved, so the address row exists when it is edited.
    auto editProfile = [&] {
        editor = new EditInfoViewController;
        editor->setPersonalInfoDict(MemberProfile(
            shopserver::demomember::profileOf(server.demo(), "1").value_or(QJsonObject())));
        push(editor);
        ASSERT_TRUE(waitUntil([&] { return !editor->region()->isResolving(); }));
        settled();
        auto* cell = qobject_cast<EditInfoCell*>(editor->tableView()->cellForRow({0, EditInfoCell::AddressRow}));
        ASSERT_NE(cell, nullptr);
        cell->contentTextField()->setText(QStringLiteral("深南大道1号"));
        // QLineEdit::setText does not emit textEdited. The signal is emitted by hand so the editor
        // takes the address as the member's edit.
        emit cell->contentTextField()->textEdited(QStringLiteral("深南大道1号"));
        posted.clear();
        editor->submitButton()->click();
    };
    auto profileSaved = [&] {
        EXPECT_EQ(shopserver::demomember::profileOf(server.demo(), "1").value_or(QJsonObject())["address"].toString(),
                  QStringLiteral("深南大道1号"));
        EXPECT_TRUE(posted.contains("RefreshInfo")) << "我的资料 reads the profile again";
    };

    // 收藏, the store page's heart.
    StoreDetailViewController* store = nullptr;
    QString storeId = "52";
    auto toggleHeart = [&] {
        storeId = QString::number(storeId.toInt() + 1);
        store = new StoreDetailViewController;
        store->setStoreId(storeId);
        push(store);
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
        ASSERT_FALSE(isFavourite(storeId));
        store->collectButton()->click();
    };
    auto heartHeld = [&] {
        EXPECT_TRUE(isFavourite(storeId));
        EXPECT_TRUE(Accessibility::isChecked(store->collectButton())) << "the heart shows what the shop holds";
    };

    // 我的收藏, deleting a row.
    CollectionViewController* favourites = nullptr;
    QString firstFavourite;
    // The first favourite's item_id is remembered before its delete is requested, so the shop
    // table and the list can be checked for it afterwards.
    auto deleteFavourite = [&] {
        favourites = push(new CollectionViewController);
        ASSERT_TRUE(waitUntil([&] { return !favourites->collectionList().isEmpty(); }));
        firstFavourite = favourites->collectionList().first().value("item_id").toString();
        favourites->requestDeleteCollection(0);
    };
    auto favouriteGone = [&] {
        EXPECT_FALSE(isFavourite(firstFavourite));
        // The list is settled before it is read, so a re-read that ends late has replaced the
        // rows.
        settled();
        for (const QVariantMap& item : favourites->collectionList())
            EXPECT_NE(item.value("item_id").toString(), firstFavourite) << "the row stays";
    };

    // 意见反馈.
    int feedbacksBefore = 0;
    FeedbackViewController* feedback = nullptr;
    auto sendFeedback = [&] {
        feedback = push(new FeedbackViewController);
        // The feedback count is taken after the screen is up. Only the submitted feedback is
        // compared against it.
        feedbacksBefore = rows("feedbacks");
        feedback->textView()->setText(QStringLiteral("门口的台阶太滑"));
        feedback->submitButton()->click();
    };

    // 完善邮箱.
    EditPhoneNumViewController* binding = nullptr;
    auto bindEmail = [&] {
        binding = new EditPhoneNumViewController;
        binding->setEditType(2);
        push(binding);
        binding->numTextField()->setText("li.hua@example.com");
        // The demo shop issues a valid binding code for the address, so the code check passes and
        // only the lost answer is tested.
        binding->verifyCodeTextField()->setText(server.demo().issueCode("li.hua@example.com", shopserver::demoprofile::kBindingPurpose));
        posted.clear();
        binding->submitButton()->click();
    };
    auto bound = [&] {
        EXPECT_EQ(DemoShopText(shopserver::demomember::profileOf(server.demo(), "1").value_or(QJsonObject())["email"]),
                  "li.hua@example.com");
    };

    // 评价 of a paid order, with two photos.
    EvaluateFootView* form = nullptr;
    QPointer<EvaluateViewController> appraising;
    QString appraised;
    int appraisalsBefore = 0;
    auto appraise = [&] {
        // The new order id is 7100 plus the current order count. For example, 12 rows give "7112"
        // with order_sn "202401057112". Each call adds a row, so ids never repeat.
        appraised = QString::number(7100 + rows("orders"));
        QJsonObject order{{"order_id", appraised}, {"order_sn", "20240105" + appraised}, {"user_id", "1"},
                          {"store_id", "51"}, {"seller_id", "51"}, {"seller_name", QStringLiteral("粤香茶餐厅")},
                          {"store_name", QStringLiteral("粤香茶餐厅")}, {"pay_amount", "85.00"}, {"status", 20},
                          {"evaluation_status", "0"}};
        // The paid order is written straight into the demo shop's table. The copy handed to the
        // screen then has user_id removed.
        QJsonArray orders = server.demo().table("orders");
        orders.append(order);
        server.demo().setTable("orders", orders);
        order.remove("user_id");
        appraisalsBefore = rows("store_comments");
        appraising = new EvaluateViewController;
        appraising->setOrderInfo(order.toVariantMap());
        push(appraising.data());
        form = appraising->footView();
        // Two photos, one red and one blue, are picked through the scripted picker and the 相册
        // button of the action sheet. Each pick waits until the count has grown by one and the new
        // thumbnail has been drawn, so the submit sends both.
        for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
            const int before = form->photos()->count();
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(colour);
            ImagePicker::setScriptedPicks({image});
            form->addImageButtonClicked();
            ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("相册")));
            ASSERT_TRUE(waitUntil([&] { return form->photos()->count() == before + 1 && !form->photos()->thumbnail(before).isNull(); }));
        }
        // A rating of 0.8 is set on the score stars before the text, so the form has everything it
        // needs to submit.
        form->starRatingView(form->scroeStarView(), 0.8f);
        form->contenTextView()->setText(QStringLiteral("味道不错"));
        posted.clear();
        form->referButton()->click();
    };
    auto oneAppraisal = [&] {
        EXPECT_EQ(rows("store_comments"), appraisalsBefore + 1) << "kept once";
        // The last row of store_comments is the one the submit added. Its order_id must be the
        // appraised order's.
        const QJsonObject kept = server.demo().table("store_comments").last().toObject();
        EXPECT_EQ(DemoShopText(kept["order_id"]), appraised);
        EXPECT_TRUE(posted.contains("RefreshInfo")) << "待评价 reads its list again";
    };

    // The silent rows expect the unknown-outcome tip. Some of them tap again once more to show
    // that the retry with the same key finishes the one write instead of repeating it.
    const QList<Row> cases = {
        {"提交订单", "order/sub_order", false, submitOrder,
         [&] {
             EXPECT_EQ(rows("orders"), ordersBefore + 1) << "one order";
             EXPECT_TRUE(posted.contains("RefreshInfo")) << "on to its payment";
         }},
        {"提交订单, the shop silent", "order/sub_order", true, submitOrder,
         [&] {
             EXPECT_EQ(rows("orders"), ordersBefore + 1);
             EXPECT_FALSE(posted.contains("RefreshInfo"));
             // The member asks again: the same order, now answered.
             confirm->sureOrderButton()->click();
             done("order/sub_order", tries + 1);
             EXPECT_EQ(rows("orders"), ordersBefore + 1) << "not a second order";
             EXPECT_TRUE(posted.contains("RefreshInfo"));
         }},
        {"取消订单", "order/cancel_order", false, cancelOrder, cancelled},
        {"取消订单, the shop silent", "order/cancel_order", true, cancelOrder, cancelled},
        {"编辑资料 提交", "member/profile", false, editProfile,
         [&] {
             profileSaved();
             EXPECT_NE(nav->topViewController(), editor) << "the editor is done";
         }},
        {"编辑资料 提交, the shop silent", "member/profile", true, editProfile, profileSaved},
        {"收藏", "home/collect_items", false, toggleHeart, heartHeld},
        {"收藏, the shop silent", "home/collect_items", true, toggleHeart, heartHeld},
        {"我的收藏 删除", "member/del_collect", false, deleteFavourite, favouriteGone},
        {"我的收藏 删除, the shop silent", "member/del_collect", true, deleteFavourite, favouriteGone},
        {"意见反馈", "feedback/add_feedback", false, sendFeedback,
         [&] {
             EXPECT_EQ(rows("feedbacks"), feedbacksBefore + 1);
             EXPECT_TRUE(feedback->textView()->text().isEmpty()) << "kept, so the text goes";
         }},
        {"意见反馈, the shop silent", "feedback/add_feedback", true, sendFeedback,
         [&] {
             // While the outcome is unknown, the text is kept, so the member can send it again.
             EXPECT_FALSE(feedback->textView()->text().isEmpty());
             feedback->submitButton()->click();
             done("feedback/add_feedback", tries + 1);
             EXPECT_EQ(rows("feedbacks"), feedbacksBefore + 1) << "not a second copy";
             EXPECT_TRUE(feedback->textView()->text().isEmpty());
         }},
        {"评价 提交", "member/add_comment", false, appraise,
         [&] {
             oneAppraisal();
             EXPECT_TRUE(!appraising || nav->topViewController() != appraising) << "the form is done";
         }},
        {"评价 提交, the shop silent", "member/add_comment", true, appraise,
         [&] {
             oneAppraisal();
             // A silent appraisal keeps the form on top. ASSERT_TRUE also guards the dereference
             // of `appraising`.
             ASSERT_TRUE(appraising);
             EXPECT_EQ(nav->topViewController(), appraising.data());
             // Asked again: the same appraisal, not 该订单已评价.
             server.releaseAll();
             server.holdDemoAnswers("member/add_comment", 0);
             clearTips();
             form->referButton()->click();
             done("member/add_comment", tries + 1);
             EXPECT_EQ(rows("store_comments"), appraisalsBefore + 1);
             EXPECT_FALSE(tips().contains(QStringLiteral("该订单已评价")));
             EXPECT_TRUE(!appraising || nav->topViewController() != appraising) << "the form is done";
         }},
        {"完善邮箱", "home/bind_mobile_email", false, bindEmail,
         [&] {
             bound();
             EXPECT_TRUE(posted.contains("changeEmailNumber"));
         }},
        {"完善邮箱, the shop silent", "home/bind_mobile_email", true, bindEmail,
         [&] {
             bound();
             binding->submitButton()->click();
             done("home/bind_mobile_email", tries + 1);
             EXPECT_TRUE(posted.contains("changeEmailNumber")) << "shown bound";
         }},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Per the test's premise, the shop does the write but its answer comes too late. This
        // happens once for a normal row and for every try for a silent one.
        server.holdDemoAnswers(c.route, c.silent ? tries : 1);
        c.act();
        // A normal row needs two requests: the lost one and the retry that is answered. A silent
        // row needs exactly kTries.
        ASSERT_TRUE(done(c.route, c.silent ? tries : 2));
        EXPECT_EQ(tips().contains(kUnknown), c.silent) << tips().join(' ').toStdString();
        EXPECT_FALSE(tips().contains(QStringLiteral("网络不给力,请开启您的网络")));
        EXPECT_FALSE(tips().contains(QStringLiteral("请求超时。")));
        // Every try is the one action.
        const QStringList keys = keysOf(c.route);
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys, QStringList(keys.size(), keys.first()));
        c.told();
        // Held answers are released, holding is switched off and the stack is popped. Deferred
        // deletes are flushed so the popped screens are destroyed before the next case starts.
        server.releaseAll();
        server.holdDemoAnswers(c.route, 0);
        settled();
        clearTips();
        nav->popToRootViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The scripted picks are emptied, so the picker's state does not leak past this test.
    ImagePicker::setScriptedPicks({});
}

// Registration and the forgotten password, as a guest: the account made and
// the password changed are told as done, not refused by their spent codes.
TEST_F(LostAnswersTest, AGuestsAccountAndPasswordAreToldAsTheShopMadeThem)
{
    root->loadViewIfNeeded();
    const int tries = net::RepeatedWrite::kTries;
    struct Case {
        const char* name;
        QString route;
        bool silent;
        QString phone;
    };
    const QList<Case> cases = {
        {"注册", "member/register", false, "13600136001"},
        {"注册, the shop silent, then asked again", "member/register", true, "13600136002"},
        {"找回密码", "member/update_password", false, testsupport::kDemoUser},
        {"找回密码, the shop silent, then asked again", "member/update_password", true, testsupport::kDemoUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.holdDemoAnswers(c.route, c.silent ? tries : 1);
        const bool registering = c.route == "member/register";
        QString code;
        // The password depends on the user count and on silence. For example, 5 users and a silent
        // case give "secret51". Each case sets a new password, so the MD5 check at 607 proves this
        // case's change.
        const QString password = QStringLiteral("secret%1").arg(rows("users") * 10 + int(c.silent));
        const int usersBefore = rows("users");
        std::function<void()> submit;
        QPointer<BaseViewController> form;
        if (registering) {
            auto* screen = push(new EnterRegistViewController);
            form = screen;
            // A whole number sends its code by itself; the member waits for it.
            screen->phoneTextField()->setText(c.phone);
            // Typing a whole phone number makes the screen send its code request. The test waits
            // until that is settled, so the code issued next is the one in use.
            ASSERT_TRUE(waitUntil([&] { return settled() && !screen->isLoading(); }));
            code = server.demo().issueCode(c.phone, "register");
            screen->codeTextField()->setText(code);
            screen->setPasswordField()->setText(password);
            screen->switchBtn()->setChecked(true);
            submit = [screen] { screen->registButton()->click(); };
        } else {
            code = server.demo().issueCode(c.phone, "password");
            auto* screen = new FindPswViewController;
            screen->setPhoneNumber(c.phone);
            screen->setCodeNumber(code);
            push(screen);
            form = screen;
            screen->forgetView()->pswTextfield()->setText(password);
            screen->forgetView()->repeatPswTextfield()->setText(password);
            submit = [screen] { screen->forgetView()->referButton()->click(); };
        }
        submit();
        // The form itself is passed to done(), because a successful write may leave another screen
        // on top.
        ASSERT_TRUE(done(c.route, c.silent ? tries : 2, form));
        EXPECT_EQ(tips().contains(kUnknown), c.silent) << tips().join(' ').toStdString();
        // In a silent case, the answers are released and holding is switched off before the same
        // submit is tapped again. That retry is request tries + 1.
        if (c.silent) {
            // He asks again once the shop answers: the same key, not a new
            // check of the spent code.
            server.releaseAll();
            server.holdDemoAnswers(c.route, 0);
            clearTips();
            submit();
            ASSERT_TRUE(done(c.route, tries + 1, form));
        }
        const QStringList keys = keysOf(c.route);
        EXPECT_EQ(keys, QStringList(keys.size(), keys.value(0)));
        // No tip may mention 验证码. If the spent code were checked again, the retry would be refused
        // with such a tip.
        EXPECT_FALSE(tips().join(' ').contains(QStringLiteral("验证码"))) << tips().join(' ').toStdString();
        if (registering)
            EXPECT_EQ(rows("users"), usersBefore + 1) << "one account";
        const auto user = server.demo().findUser(c.phone);
        ASSERT_TRUE(user.has_value());
        // The shop stores the password as an MD5 digest. It must equal NetRequest::MD5 of the
        // password typed in this case.
        EXPECT_EQ(DemoShopText((*user)["password_md5"]), NetRequest::MD5(password));
        server.releaseAll();
        server.holdDemoAnswers(c.route, 0);
        settled();
        clearTips();
        nav->popToRootViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// 收藏 whose answers are lost, and whose re-read finds the shop silent too:
// the heart is not known. A tap then re-reads rather than toggles (it could
// undo the favourite the shop holds), and once the shop answers again the
// heart shows the favourite without a tap.
TEST_F(LostAnswersTest, AHeartNotKnownIsReadAgainNotToggled)
{
    logIn();
    root->loadViewIfNeeded();
    const int tries = net::RepeatedWrite::kTries;
    const QString toggle = QStringLiteral("home/collect_items");
    const QString detail = QStringLiteral("store/get_store_detail");
    const QString storeId = QStringLiteral("53");
    auto* store = new StoreDetailViewController;
    store->setStoreId(storeId);
    push(store);
    // The store's details must be loaded and nothing may still be loading, so the heart starts out
    // known.
    ASSERT_TRUE(waitUntil([&] { return !store->storeDetailInfoDict().isNull() && !store->isLoading(); }));
    ASSERT_FALSE(isFavourite(storeId));

    server.clearRequests();
    // Every try of the toggle loses its answer. Holding 1000 detail answers keeps every re-read of
    // the heart unanswered for the rest of this part.
    server.holdDemoAnswers(toggle, tries);
    server.holdDemoAnswers(detail, 1000);
    store->collectButton()->click();
    ASSERT_TRUE(done(toggle, tries, store));
    ASSERT_GE(server.requestCount(detail), 1) << "the heart was read again";
    // The shop holds the favourite, but the heart stays unchecked. Its accessible name is no
    // longer 收藏, so the member is told the heart is not known.
    EXPECT_TRUE(isFavourite(storeId));
    EXPECT_FALSE(Accessibility::isChecked(store->collectButton()));
    EXPECT_NE(store->collectButton()->accessibleName(), QStringLiteral("收藏")) << "says the heart is not known";

    // A tap while not known: the heart is read under the overlay, nothing toggled.
    const int readsBefore = server.requestCount(detail);
    store->collectButton()->click();
    // The tap must send a detail read within 5 seconds. The toggle count stays at kTries, so
    // nothing was toggled.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(detail) > readsBefore; }, 5));
    ASSERT_TRUE(done(toggle, tries, store));
    EXPECT_EQ(server.requestCount(toggle), tries) << "no toggle while the heart is not known";
    EXPECT_TRUE(isFavourite(storeId));

    // The shop answers again: the heart is read on its own, without a tip.
    server.releaseAll();
    server.holdDemoAnswers(detail, 0);
    settled();
    clearTips();
    EXPECT_TRUE(waitFor([&] { return Accessibility::isChecked(store->collectButton()); }, 90));
    EXPECT_EQ(store->collectImageName(), QStringLiteral("nav_collect"));
    EXPECT_EQ(store->collectButton()->accessibleName(), QStringLiteral("收藏"));
    EXPECT_TRUE(tips().isEmpty()) << tips().join(' ').toStdString();
    EXPECT_EQ(server.requestCount(toggle), tries);

    // Known again: a tap toggles as before.
    store->collectButton()->click();
    // Once the heart is known again, the tap is toggle request tries + 1. It removes the favourite
    // and shows 取消收藏成功.
    ASSERT_TRUE(done(toggle, tries + 1, store));
    EXPECT_FALSE(isFavourite(storeId));
    EXPECT_TRUE(tips().contains(QStringLiteral("取消收藏成功"))) << tips().join(' ').toStdString();
    EXPECT_FALSE(Accessibility::isChecked(store->collectButton()));
}

} // namespace personaltest

namespace personaltest {

// After a write whose outcome is not known, what the screen shows is read
// again; when that read fails too, it is asked again on the back-off until
// the shop answers, as the heart is.
TEST_F(LostAnswersTest, AFailedReadAfterAnUnknownOutcomeIsAskedAgain)
{
    logIn();
    root->loadViewIfNeeded();
    const int tries = net::RepeatedWrite::kTries;

    // These are shared by the case lambdas below. Each case's open step fills what its act and
    // shown steps use.
    CollectionViewController* favourites = nullptr;
    QString firstFavourite;
    OrderDetailViewController* detail = nullptr;
    QString orderSn;
    OrderListViewController* orders = nullptr;
    QString deletedSn;
    int deletedRow = -1;
    struct Case {
        const char* name;
        QString write;
        QString read;
        std::function<void()> open;
        std::function<void()> act;
        // This is checked twice: once after the failed read, when it must be false, and once after
        // the shop answers, when it must become true.
        std::function<bool()> shown; // the screen shows what the shop holds
    };
    const QList<Case> cases = {
        {"我的收藏 删除", "member/del_collect", "member/get_collect_list",
         [&] {
             favourites = push(new CollectionViewController);
             ASSERT_TRUE(waitUntil([&] { return !favourites->collectionList().isEmpty(); }));
             firstFavourite = favourites->collectionList().first().value("item_id").toString();
         },
         [&] { favourites->requestDeleteCollection(0); },
         [&] {
             for (const QVariantMap& item : favourites->collectionList())
                 if (item.value("item_id").toString() == firstFavourite)
                     return false;
             return true;
         }},
        {"取消订单", "order/cancel_order", "member/get_order_info",
         [&] {
             orderSn = newOrder()["order_sn"].toString();
             detail = new OrderDetailViewController;
             detail->setOrderId(orderSn);
             push(detail);
             ASSERT_TRUE(waitUntil([&] {
                 return detail->footView() && detail->footView()->cancelButton()->isVisibleTo(detail->footView());
             }));
         },
         [&] {
             QTest::mouseClick(detail->footView()->cancelButton(), Qt::LeftButton);
             ASSERT_EQ(CustomSimpleAlertView::visibleAlerts(window).size(), 1);
             QTest::mouseClick(CustomSimpleAlertView::visibleAlerts(window).first()->sureButton(), Qt::LeftButton);
         },
         [&] { return !(detail->footView() && detail->footView()->cancelButton()->isVisibleTo(detail->footView())); }},
        {"我的订单 删除", "member/del_order", "member/get_order_list",
         [&] {
             orders = new OrderListViewController;
             orders->setCuurentSeindex(0);
             push(orders);
             ASSERT_TRUE(waitUntil([&] { return !orders->orderList().isEmpty(); }));
             settled();
             // One the shop lets go: not awaiting payment.
             deletedRow = -1;
             // The loop stops at the first order whose status is not 11. The deletedRow < 0
             // condition ends it, and the assert fails if no such order exists.
             for (int row = 0; row < orders->orderList().size() && deletedRow < 0; ++row)
                 if (orders->orderList().at(row).status() != 11)
                     deletedRow = row;
             ASSERT_GE(deletedRow, 0);
             deletedSn = orders->orderList().at(deletedRow).orderSn();
         },
         [&] { orders->requestDeleteOrder(deletedRow); },
         [&] {
             for (const OrderListItem& item : orders->orderList())
                 if (item.orderSn() == deletedSn)
                     return false;
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        c.open();
        // Every try of the write is done but unanswered, and so is the read after it.
        server.holdDemoAnswers(c.write, tries);
        server.holdDemoAnswers(c.read, 1000);
        // This is the read count before the write. The check at 763 needs a read sent after the
        // write.
        const int reads = server.requestCount(c.read);
        c.act();
        ASSERT_TRUE(done(c.write, tries));
        ASSERT_TRUE(waitFor([&] { return server.requestCount(c.read) > reads; }, 10)) << "read again";
        // The screen must stop loading within 60 seconds even though its read failed. It then
        // still shows the old rows, so shown() is false.
        ASSERT_TRUE(waitFor([&] {
            auto* top = qobject_cast<BaseViewController*>(nav->topViewController());
            return top && !top->isLoading();
        }, 60));
        EXPECT_FALSE(c.shown());

        // The shop answers again: the read is asked again on its own.
        server.releaseAll();
        server.holdDemoAnswers(c.read, 0);
        server.holdDemoAnswers(c.write, 0);
        settled();
        EXPECT_TRUE(waitFor([&] { return c.shown(); }, 90));
        clearTips();
        nav->popToRootViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace personaltest
