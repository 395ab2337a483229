// The appraisal form: the mark the stars stand for, the emoji test, and the
// uploads-then-post sequence against the in-process shop server.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "common/controls/PKPTextView.h"
#include "common/lists/RXStarRatingView.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/appraise/AppraisalPhotos.h"
#include "personal/appraise/AppraisalText.h"
#include "personal/appraise/EvaluateFootView.h"
#include "personal/appraise/EvaluateViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/services/ImagePicker.h"
#include "platform/ui/Window.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Route keys used to script, count and look up the shop's requests for photo uploads and for the
// appraisal post.
const QString kUpload = QStringLiteral("member/add_comment_image");
const QString kComment = QStringLiteral("member/add_comment");

// The table pins the rounding of score x 5. Zero, negative and NaN give 0, and any positive score
// gives at least 1. Halves round up: 0.29 gives 1.45 and so 1, while 0.3 gives 1.5 and so 2.
// Scores above 1 stop at 5.
TEST(AppraisalText, MarkIsTheWholeStarsShown)
{
    struct Case {
        const char* name;
        float score;
        int mark;
    };
    const Case cases[] = {
        {"NoScore", 0.0f, 0},
        {"Negative", -0.3f, 0},
        {"Nan", std::numeric_limits<float>::quiet_NaN(), 0},
        // Any score at all is at least one star, never "0".
        {"OneHundredth", 0.01f, 1},
        {"UnderOneStar", 0.19f, 1},
        {"JustUnderOneAndAHalf", 0.29f, 1},
        {"OneAndAHalfRoundsUp", 0.3f, 2},
        {"TwoStars", 0.4f, 2},
        // 0.57 x 5 = 2.85: three stars are shown, not two.
        {"TwoPointEightFive", 0.57f, 3},
        // 0.7f x 5 is 3.4999998 in float; the hundredths say 3.5.
        {"ThreeAndAHalf", 0.7f, 4},
        {"AllStars", 1.0f, 5},
        {"BeyondAll", 1.4f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppraisalText::markFor(c.score), c.mark);
    }
}

// Most emoji edges are paired with a neighbour just outside them, such as 0x231A and 0x2319, 1F7E0
// and 1F7DF, or 1FAF8 and 1FAF9. Text symbols such as © pass alone but count once U+FE0F follows
// them, and keycaps, flags and ZWJ families count as sequences.
TEST(AppraisalText, EmojiAreFoundAndTextSymbolsPass)
{
    struct Case {
        const char* name;
        QString text;
        bool emoji;
    };
    const Case cases[] = {
        {"Empty", QString(), false},
        {"ChineseAndAscii", QStringLiteral("味道不错, very good! 123"), false},
        {"CjkEdges", QString(QChar(0x4E00)) + QChar(0x9FFF), false},
        {"CjkExtensionB", QString::fromUcs4(U"\U00020000"), false},
        {"FullWidthPunctuation", QStringLiteral("好！（下次再来）"), false},
        {"Copyright", QStringLiteral("©"), false},
        {"Registered", QStringLiteral("®"), false},
        {"Celsius", QStringLiteral("℃"), false},
        {"TradeMark", QStringLiteral("™"), false},
        {"Arrow", QStringLiteral("←→"), false},
        {"SmilingFaceAsText", QString(QChar(0x263A)), false},
        {"MusicalSymbol", QString::fromUcs4(U"\U0001D11E"), false},
        {"AlchemicalSymbol", QString::fromUcs4(U"\U0001F700"), false},
        // Edges of the ranges Unicode 15.0 draws as emoji.
        {"WatchFirst", QString(QChar(0x231A)), true},
        {"BeforeWatch", QString(QChar(0x2319)), false},
        {"StarU2B50", QString(QChar(0x2B50)), true},
        {"CircleU2B55", QString(QChar(0x2B55)), true},
        {"Mahjong", QString::fromUcs4(U"\U0001F004"), true},
        {"CyclonePictographsFirst", QString::fromUcs4(U"\U0001F300"), true},
        {"GrinningFace", QString::fromUcs4(U"\U0001F600"), true},
        {"EmoticonsLast", QString::fromUcs4(U"\U0001F64F"), true},
        {"TransportFirst", QString::fromUcs4(U"\U0001F680"), true},
        // From U+1F780 up: geometric shapes and the supplemental pictographs.
        {"OrangeCircleU1F7E0", QString::fromUcs4(U"\U0001F7E0"), true},
        {"BeforeOrangeCircle", QString::fromUcs4(U"\U0001F7DF"), false},
        {"PinchedFingersU1F90C", QString::fromUcs4(U"\U0001F90C"), true},
        {"SupplementalLastU1F9FF", QString::fromUcs4(U"\U0001F9FF"), true},
        {"ExtendedAFirstU1FA70", QString::fromUcs4(U"\U0001FA70"), true},
        {"ExtendedALastU1FAF8", QString::fromUcs4(U"\U0001FAF8"), true},
        {"AfterExtendedA", QString::fromUcs4(U"\U0001FAF9"), false},
        {"CopyrightAsEmoji", QStringLiteral("©") + QChar(0xFE0F), true},
        {"HeartAsEmoji", QString(QChar(0x2764)) + QChar(0xFE0F), true},
        {"Keycap", QStringLiteral("1") + QChar(0xFE0F) + QChar(0x20E3), true},
        {"FlagOfTwoIndicators", QString::fromUcs4(U"\U0001F1E8\U0001F1F3"), true},
        {"FamilyJoinedByZwj", QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"), true},
        {"EmojiAmidText", QString::fromUcs4(U"很好吃\U0001F44D下次还来"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppraisalText::stringContainsEmoji(c.text), c.emoji);
    }
}

// Solid RGB32 pictures whose sizes tell the uploads apart: the upload checks identify a photo only
// by the width of the PNG the shop received.
QImage picture(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Each test starts logged in as the demo member, with the demo shop on loopback and an empty root
// screen under the navigation stack, which is where a posted appraisal returns.
class AppraisalFormTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The shop must be running before the login below, which is sent to it.
        ASSERT_TRUE(testsupport::startShopServer(server));
        server.demo().setConsole([](const QString&) {});
        window = new Window;
        window->makeKeyAndVisible();
        // root is what tests compare topViewController() with to see that the form closed.
        root = new ViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
        // done is set by both the success and the failure callback, so the wait ends either way.
        // The token check after it tells the two apart.
        bool done = false;
        LoginHelper::loginWithUserName(testsupport::kDemoUser, testsupport::kDemoPassword, nullptr,
                                       [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_FALSE(UserEntityPart::getInstance().getUserIdentity().isEmpty());
        // Moves the virtual clock past the login's tips, so tips() in a test shows only the test's
        // own tips.
        clock().advance(5);
    }

    void TearDown() override
    {
        // Scripted picks and files are reset, so one test's picker results never reach the next.
        ImagePicker::setScriptedPicks({});
        ImagePicker::setScriptedFiles({});
        // Pending remote images are waited out before the app is torn down under them.
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    // A paid order of the demo user at store 51, not yet appraised.
    QVariantMap paidOrder()
    {
        // Ids run 7001, 7002 and so on within a test, so tests that open several forms (the loops
        // below) each find their own order and stored appraisal.
        const QString orderId = QString::number(7000 + ++orders);
        QJsonObject order{{"order_id", orderId},
                          {"order_sn", "20240105" + orderId},
                          {"user_id", "1"},
                          {"store_id", "51"},
                          {"seller_id", "51"},
                          {"seller_name", QStringLiteral("粤香茶餐厅")},
                          {"store_name", QStringLiteral("粤香茶餐厅")},
                          {"mark_all", 4.5},
                          {"address", QStringLiteral("福华三路88号国际商会中心1楼")},
                          {"pay_amount", "85.01"},
                          {"status", 20},
                          {"evaluation_status", "0"}};
        // The order is appended to the shop's orders table, so the post finds it and can set its
        // evaluation_status to "1".
        QJsonArray rows = server.demo().table("orders");
        rows.append(order);
        server.demo().setTable("orders", rows);
        // Only the server's row keeps user_id; the screen receives the order without it.
        order.remove("user_id");
        return order.toVariantMap();
    }

    // Pushes the form without animation and returns its foot view, which holds the stars, text,
    // photos and submit button. The screen is kept for later comparisons with topViewController().
    EvaluateFootView* open(const QVariantMap& order)
    {
        screen = new EvaluateViewController;
        screen->setOrderInfo(order);
        nav->pushViewController(screen, false);
        return screen->footView();
    }

    // As the customer adds a photo from the library.
    ::testing::AssertionResult addPhoto(EvaluateFootView* form, const QImage& image)
    {
        // The count is taken before the add. The wait then needs it one higher and the new
        // thumbnail non-null, so the photo is both added and decoded.
        const int before = form->photos()->count();
        ImagePicker::setScriptedPicks({image});
        form->addImageButtonClicked();
        // The library choice on the action sheet is what opens the scripted picker. Without that
        // sheet button the photo never comes.
        if (!ActionSheet::tapButton(window, QStringLiteral("相册")))
            return ::testing::AssertionFailure() << "no library choice";
        if (!waitUntil([&] { return form->photos()->count() == before + 1 && !form->photos()->thumbnail(before).isNull(); }))
            return ::testing::AssertionFailure() << "the photo never came";
        return ::testing::AssertionSuccess();
    }

    // A 400 x 300 photo, then a 3200 x 2400 one: the upload test expects widths 400 and 800.
    // EXPECT is used rather than ASSERT because ASSERT cannot return a pointer.
    EvaluateFootView* formWithTwoPhotos(const QVariantMap& order)
    {
        EvaluateFootView* form = open(order);
        EXPECT_TRUE(addPhoto(form, picture(400, 300, Qt::red)));
        EXPECT_TRUE(addPhoto(form, picture(3200, 2400, Qt::blue)));
        return form;
    }

    QStringList tips() const { return Helper::visibleTips(window); }
    // Three seconds on the virtual clock is enough for a shown tip to go.
    void letTipsGo() { clock().advance(3); }

    // Scans the store_comments table for the order. With no match it returns an empty object,
    // whose "attach" reads as an empty array.
    QJsonObject storedAppraisal(const QString& orderId)
    {
        for (const QJsonValue& row : server.demo().table("store_comments"))
            if (row["order_id"].toString() == orderId)
                return row.toObject();
        return {};
    }

    ShopServer server;
    Window* window = nullptr;
    ViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
    EvaluateViewController* screen = nullptr;
    AppDelegate delegate;
    int orders = 0;
};

TEST_F(AppraisalFormTest, StarsSetTheMarkTheyShow)
{
    EvaluateFootView* form = open(paidOrder());
    EXPECT_EQ(screen->title(), QStringLiteral("评价"));
    // A fresh form has no mark, shows the reminder, and lets the stars be dragged.
    EXPECT_TRUE(form->markAll().isNull());
    EXPECT_FALSE(form->remindLabel()->isHidden());
    EXPECT_TRUE(form->scroeStarView()->isMove());

    struct Step {
        const char* name;
        float score;
        QString mark;
        float shown;
        bool remind;
    };
    const Step steps[] = {
        {"SlidTo019", 0.19f, "1", 0.2f, false},
        {"SlidTo057", 0.57f, "3", 0.6f, false},
        // Back to nothing: the reminder again, the last mark kept.
        {"SlidBackToZero", 0.0f, "3", 0.0f, true},
        {"AllStars", 1.0f, "5", 1.0f, false},
    };
    // The shown score snaps to whole stars, mark / 5: 0.19 shows 0.2 (one star) and 0.57 shows 0.6
    // (three).
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        form->scroeStarView()->setScore(s.score, false, true);
        EXPECT_EQ(form->markAll(), s.mark);
        EXPECT_FLOAT_EQ(form->scroeStarView()->score(), s.shown);
        EXPECT_EQ(form->remindLabel()->isHidden(), !s.remind);
    }

    // For those who cannot drag: one button per star.
    ASSERT_EQ(form->starButtons().size(), 5);
    // Button index 1 is the second star: clicking it gives mark "2" and score 2 / 5 = 0.4.
    EXPECT_EQ(form->starButtons().at(1)->accessibleName(), QStringLiteral("2星"));
    form->starButtons().at(1)->click();
    EXPECT_EQ(form->markAll(), "2");
    EXPECT_FLOAT_EQ(form->scroeStarView()->score(), 0.4f);

    // Readers meet five choices of which one is checked, and the focused
    // star's description (what a reader says as it changes) tells the mark.
    struct Press {
        int star;
        const char* description;
    };
    const Press presses[] = {{4, "已选4星"}, {1, "已选1星"}, {5, "已选5星"}};
    // Presses go through the accessibility interface rather than click(), checking every button
    // each time. All five stay checkable radio buttons, only the pressed one is checked, and each
    // carries the same description of the current mark.
    for (const Press& p : presses) {
        SCOPED_TRACE(p.star);
        ASSERT_TRUE(testsupport::pressAccessible(form, QStringLiteral("%1星").arg(p.star), QAccessible::RadioButton));
        EXPECT_EQ(form->markAll(), QString::number(p.star));
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface* star = QAccessible::queryAccessibleInterface(form->starButtons().at(i));
            EXPECT_EQ(star->role(), QAccessible::RadioButton);
            EXPECT_TRUE(star->state().checkable);
            EXPECT_EQ(bool(star->state().checked), i + 1 == p.star) << i + 1;
            EXPECT_EQ(star->text(QAccessible::Description), QString::fromUtf8(p.description));
        }
    }
}

TEST_F(AppraisalFormTest, UploadsEveryPhotoThenPostsTheIdsInPhotoOrder)
{
    const QVariantMap order = paidOrder();
    EvaluateFootView* form = formWithTwoPhotos(order);
    // Index 2 is the third star, so the post's mark_all is "3".
    form->starButtons().at(2)->click();
    form->contenTextView()->setText(QStringLiteral("菜品新鲜，服务周到"));
    const QString token = UserEntityPart::getInstance().getUserIdentity();

    QObject observer;
    int refreshes = 0;
    // RefreshInfo is posted at the end of a successful submission, so one posting is the signal
    // that uploads and post are done.
    NotificationCenter::defaultCenter().addObserver(&observer, "RefreshInfo", [&](const QVariant&) { ++refreshes; });
    QTest::mouseClick(form->referButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }));

    // Both photos went up before the appraisal: the camera-sized one at a
    // quarter of its width, the small one as it was.
    const QList<shopserver::Request> uploads = server.requestsFor(kUpload);
    ASSERT_EQ(uploads.size(), 2);
    QList<int> widths;
    for (const shopserver::Request& upload : uploads) {
        EXPECT_EQ(upload.method, "POST");
        EXPECT_EQ(upload.query.value("token"), token);
        EXPECT_EQ(upload.query.value("store_id"), "51");
        EXPECT_EQ(upload.query.value("is_file"), "1");
        const shopserver::Part* file = upload.file("comment_file");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileName, "tmp.png");
        EXPECT_EQ(file->contentType, "image/png");
        widths << QImage::fromData(file->data, "PNG").width();
    }
    // The two uploads may reach the shop in either order, so only the set of widths is compared
    // here; the order is checked through the ids below.
    std::sort(widths.begin(), widths.end());
    // 3200 / 4 = 800, so the camera-sized photo arrives at 800 wide, and the 400-wide one is
    // unchanged.
    EXPECT_EQ(widths, (QList<int>{400, 800}));

    ASSERT_EQ(server.requestCount(kComment), 1);
    const shopserver::Request post = server.lastRequest(kComment);
    EXPECT_EQ(post.method, "POST");
    // The token rides in the path as well as in the parameters.
    EXPECT_EQ(post.query.value("token"), token);
    EXPECT_EQ(post.form.value("token"), token);
    EXPECT_EQ(post.form.value("order_id"), order.value("order_id").toString());
    EXPECT_EQ(post.form.value("store_id"), "51");
    EXPECT_EQ(post.form.value("mark_all"), "3");
    EXPECT_EQ(post.form.value("comment"), QStringLiteral("菜品新鲜，服务周到"));
    // The ids in photo order: the first photo is the small one.
    // The shop keeps a file per upload, in the order the uploads came.
    const QJsonArray files = server.demo().table("comment_files");
    ASSERT_EQ(files.size(), 2);
    QList<int> sentWidths;
    // Each id in file_ids is located by its index in comment_files. Since that table and the
    // request log share upload order, the same index in uploads yields the file's bytes, and its
    // width names the photo. The result 400, 800 is the strip's order.
    for (const QString& id : post.form.value("file_ids").split(',')) {
        int index = 0;
        while (index < files.size() && files.at(index)["file_id"].toString() != id)
            ++index;
        ASSERT_LT(index, files.size()) << id.toStdString();
        sentWidths << QImage::fromData(uploads.at(index).file("comment_file")->data, "PNG").width();
    }
    EXPECT_EQ(sentWidths, (QList<int>{400, 800}));

    // "评论成功": told, and back where the form was opened from.
    EXPECT_TRUE(tips().contains(QStringLiteral("评论成功")));
    EXPECT_EQ(nav->topViewController(), root);
    const QJsonObject stored = storedAppraisal(order.value("order_id").toString());
    // The shop stored mark 3 with both photos attached, and flipped the order to appraised.
    EXPECT_EQ(stored["mark_all"].toDouble(), 3);
    EXPECT_EQ(stored["attach"].toArray().size(), 2);
    const auto paid = server.demo().findRow("orders", "order_id", order.value("order_id").toString());
    EXPECT_EQ(paid->value("evaluation_status").toString(), "1");
}

TEST_F(AppraisalFormTest, WithoutPhotosTheAppraisalGoesAtOnce)
{
    const QVariantMap order = paidOrder();
    EvaluateFootView* form = open(order);
    // Index 4 is the fifth star. With no photos and no text, the post carries empty file_ids and
    // comment.
    form->starButtons().at(4)->click();
    QTest::mouseClick(form->referButton(), Qt::LeftButton);
    // A posted appraisal closes the form and deletes it: wait for the screen it goes back to.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 1 && nav->topViewController() == root; }));
    EXPECT_EQ(server.requestCount(kUpload), 0);
    EXPECT_EQ(server.lastRequest(kComment).form.value("file_ids"), "");
    EXPECT_EQ(server.lastRequest(kComment).form.value("comment"), "");
    EXPECT_EQ(nav->topViewController(), root);
}

// A failed upload is told; the photos that made it are not sent again. An
// answer that is not the shop's word (an empty body, a 502 from something in
// between) is a lost one: the photo is asked again under its key, and the
// appraisal goes on without a tip.
TEST_F(AppraisalFormTest, AFailedUploadIsToldAndOnlyItGoesAgain)
{
    struct Case {
        const char* name;
        Reply reply;
        bool lost;
    };
    // Refused and NoIdInTheAnswer fail the upload outright. EmptyBody and ServerErrorPage are the
    // lost answers of the comment above.
    const Case cases[] = {
        {"Refused", Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("上传失败")}}), false},
        {"EmptyBody", Reply::raw("", "text/html", 200), true},
        {"NoIdInTheAnswer", Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject()}}), false},
        {"ServerErrorPage", Reply::raw("<html>502 Bad Gateway</html>", "text/html", 502), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Request counts start from zero in each case, and each case has its own order and form.
        server.clearRequests();
        const QVariantMap order = paidOrder();
        EvaluateFootView* form = formWithTwoPhotos(order);
        // Index 3 is the fourth star. letTipsGo then clears any tips left from adding the photos.
        form->starButtons().at(3)->click();
        letTipsGo();

        // scriptOnce spoils only the first upload that arrives; every later upload gets the demo
        // shop's normal answer.
        server.scriptOnce(kUpload, c.reply);
        QTest::mouseClick(form->referButton(), Qt::LeftButton);
        if (c.lost) {
            // The second try of the first photo goes after 2 s; the clock
            // moves only while nothing is on its way, or the answers on
            // their way would time out.
            ASSERT_TRUE(waitUntil([&] {
                if (testsupport::openApiReplies() == 0)
                    clock().advance(1);
                return server.requestCount(kComment) == 1 && nav->topViewController() == root;
            })) << server.requestCount(kUpload) << " uploads, " << server.requestCount(kComment) << " posts; "
                << tips().join('|').toStdString();
            // Three uploads are two photos plus one second try of the lost one. The appraisal
            // still lands with both photos attached.
            EXPECT_EQ(server.requestCount(kUpload), 3);
            EXPECT_FALSE(tips().contains(QStringLiteral("图片上传失败,请重试"))) << tips().join('|').toStdString();
            EXPECT_EQ(storedAppraisal(order.value("order_id").toString())["attach"].toArray().size(), 2);
            letTipsGo();
            continue;
        }
        // Until isSubmitting() is false, the button and file ids are still in flux.
        ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
        // Both uploads were sent, but nothing was posted: one good id is kept, the tip shows, the
        // button is live again and the form stays open.
        EXPECT_EQ(server.requestCount(kUpload), 2);
        EXPECT_EQ(server.requestCount(kComment), 0);
        EXPECT_TRUE(tips().contains(QStringLiteral("图片上传失败,请重试"))) << tips().join('|').toStdString();
        EXPECT_EQ(form->photos()->fileIds().size(), 1);
        EXPECT_TRUE(form->referButton()->isEnabled());
        EXPECT_EQ(nav->topViewController(), screen);

        letTipsGo();
        // The second tap re-sends only the failed photo (3 uploads in all), and the post then
        // carries both ids.
        QTest::mouseClick(form->referButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 1 && nav->topViewController() == root; }));
        EXPECT_EQ(server.requestCount(kUpload), 3);
        EXPECT_EQ(server.lastRequest(kComment).form.value("file_ids").split(',').size(), 2);
        EXPECT_EQ(storedAppraisal(order.value("order_id").toString())["attach"].toArray().size(), 2);
        EXPECT_EQ(nav->topViewController(), root);
        letTipsGo();
    }
}

// Taps while a submission runs do nothing: one round of uploads, one post.
TEST_F(AppraisalFormTest, OneSubmissionAtATime)
{
    const QVariantMap order = paidOrder();
    EvaluateFootView* form = formWithTwoPhotos(order);
    form->starButtons().at(2)->click();

    // Every upload is held at the shop until released. Its own reply is only a placeholder,
    // because each release below supplies the real one.
    Reply held = Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"file_id", "0"}}}});
    held.hold = true;
    server.script(kUpload, held);
    form->referButtonClicked();
    // Two held at once shows both photos went up in parallel within one round.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kUpload) == 2; }));
    EXPECT_FALSE(form->referButton()->isEnabled());
    // Uploads can take a minute: more than a grey button shows it.
    EXPECT_TRUE(screen->isLoading());
    // Further taps while held must not start a second round; the 50 ms wait gives them time to
    // show up if they did.
    form->referButtonClicked();
    form->referButtonClicked();
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(kUpload), 2);

    // The ids of this one round, whichever upload answers first.
    ASSERT_TRUE(server.release(kUpload, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"file_id", "901"}}}})));
    ASSERT_TRUE(server.release(kUpload, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonObject{{"file_id", "902"}}}})));
    Reply heldPost = Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("评论成功")}});
    heldPost.hold = true;
    // The post is held too, so the form can be tapped while the post is in flight.
    server.script(kComment, heldPost);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kComment) == 1; }));
    // The post may be asked again when its answer is lost: the overlay stays.
    EXPECT_TRUE(screen->isLoading());
    // A tap during the held post adds neither a post nor an upload.
    form->referButtonClicked();
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(kComment), 1);
    EXPECT_EQ(server.requestCount(kUpload), 2);
    const QString ids = server.lastRequest(kComment).form.value("file_ids");
    // The post sends the form's own id list as it is. The two released ids may have landed in
    // either order, so only their presence is checked.
    EXPECT_EQ(ids, form->photos()->fileIds().join(','));
    EXPECT_EQ(QStringList(ids.split(',')).size(), 2);
    EXPECT_TRUE(ids.contains("901") && ids.contains("902"));
    // Letting the held post answer ends the submission, and the form closes back to root.
    ASSERT_TRUE(server.release(kComment));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
}

TEST_F(AppraisalFormTest, ChecksComeAfterTheUploadsAndKeepTheIds)
{
    const QVariantMap order = paidOrder();
    EvaluateFootView* form = formWithTwoPhotos(order);

    // No mark: the photos go up, then the reminder; nothing is posted.
    form->referButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
    EXPECT_EQ(server.requestCount(kUpload), 2);
    EXPECT_EQ(server.requestCount(kComment), 0);
    EXPECT_TRUE(tips().contains(QStringLiteral("请输入评分")));
    letTipsGo();

    // An emoji in the text: refused before the post, ids kept.
    form->starButtons().at(0)->click();
    form->contenTextView()->setText(QString::fromUcs4(U"好吃\U0001F60B"));
    form->referButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
    EXPECT_TRUE(tips().contains(QStringLiteral("非常抱歉,暂不支持表情评价")));
    EXPECT_EQ(server.requestCount(kComment), 0);
    letTipsGo();

    // A refusal with status 1 but another message keeps the form open.
    form->contenTextView()->setText(QStringLiteral("好吃 ©"));
    // Status 1 alone is not success here: with a different message, the form shows the message and
    // stays open.
    server.scriptOnce(kComment, Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("请勿重复评价")}}));
    form->referButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 1 && !form->isSubmitting(); }));
    EXPECT_TRUE(tips().contains(QStringLiteral("请勿重复评价")));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(server.requestCount(kUpload), 2);
    letTipsGo();

    // The retry reuses the kept ids: a second post goes out, and no photo is uploaded again.
    form->referButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kComment) == 2 && nav->topViewController() == root; }));
    EXPECT_EQ(server.requestCount(kUpload), 2);
    EXPECT_EQ(server.lastRequest(kComment).form.value("mark_all"), "1");
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(AppraisalFormTest, SixPhotosAtMost)
{
    EvaluateFootView* form = open(paidOrder());
    // Colours differ per photo, so no two pictures are identical.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(addPhoto(form, picture(120, 90, QColor(40 * i, 80, 120))));
    // Photo i on the strip at 15 + 90 i, the add button after the last.
    const QList<ImageView*> views = form->photoViews();
    ASSERT_EQ(views.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(views.at(i)->geometry(), QRect(15 + 90 * i, 0, 80, 80));
    EXPECT_EQ(form->addImageButton()->pos(), QPoint(15 + 90 * 6, 0));

    // A seventh add opens no sheet and only shows the limit tip.
    form->addImageButtonClicked();
    EXPECT_TRUE(ActionSheet::visibleActionSheets(window).isEmpty());
    EXPECT_TRUE(tips().contains(QStringLiteral("最多上传6张图片")));
}

TEST_F(AppraisalFormTest, TheLibraryTakesSeveralPhotosAtOnceUpToWhatIsLeft)
{
    // Picture files as the library offers them; "broken.jpg" is no picture.
    QStringList files;
    // Four real PNG files in the test's home directory, for the picker to return as library files.
    for (int i = 0; i < 4; ++i) {
        files << home() + QStringLiteral("/photo%1.png").arg(i);
        ASSERT_TRUE(picture(160, 120, QColor(50 * i, 90, 140)).save(files.last()));
    }
    // A file named like a JPEG whose bytes are plain text.
    const QString broken = home() + "/broken.jpg";
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    struct Case {
        const char* name;
        int held;
        QStringList chosen;
        int after;
        bool tip;
    };
    // held is the number of photos already added, and after is the expected count. With 4 held
    // only 2 fit, so a choice of 3 adds two and shows the limit tip. The broken file adds nothing,
    // so 1 + 2 = 3.
    const QList<Case> cases = {
        {"three at once", 0, files.mid(0, 3), 3, false},
        {"exactly what is left", 4, files.mid(0, 2), 6, false},
        // Two may be added: the first two are, the third is left out with the tip.
        {"more than is left", 4, files.mid(0, 3), 6, true},
        {"a file that is no picture is passed over", 1, {files.at(0), broken, files.at(1)}, 3, false},
        {"cancelled", 2, {}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EvaluateFootView* form = open(paidOrder());
        for (int i = 0; i < c.held; ++i)
            ASSERT_TRUE(addPhoto(form, picture(120, 90, Qt::darkGreen)));
        letTipsGo();
        // A single null image from the picker stands for a cancelled dialog; otherwise the chosen
        // paths are returned as a multi-file pick.
        if (c.chosen.isEmpty())
            ImagePicker::setScriptedPicks({QImage()}); // the dialog cancelled
        else
            ImagePicker::setScriptedFiles(c.chosen);
        form->addImageButtonClicked();
        ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("相册")));
        // Done means the count has reached after and every thumbnail, old and new, has decoded.
        EXPECT_TRUE(waitUntil([&] {
            for (int i = 0; i < form->photos()->count(); ++i)
                if (form->photos()->thumbnail(i).isNull())
                    return false;
            return form->photos()->count() == c.after;
        }));
        // An idle 50 ms lets any late extra photo arrive before the counts are checked.
        waitUntil([] { return false; }, 50); // nothing more comes
        EXPECT_EQ(form->photos()->count(), c.after);
        EXPECT_EQ(form->photoViews().size(), c.after);
        EXPECT_EQ(tips().contains(QStringLiteral("最多上传6张图片")), c.tip);
        // The form is popped and its deferred deletion delivered, so the next case starts on a new
        // form with the old one gone.
        nav->popViewController(false);
        letTipsGo();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AppraisalFormTest, CameraIsOfferedOnlyWhereThereIsOne)
{
    EvaluateFootView* form = open(paidOrder());
    form->addImageButtonClicked();
    const QList<ActionSheet*> sheets = ActionSheet::visibleActionSheets(window);
    ASSERT_EQ(sheets.size(), 1);
    QStringList expected;
    // The camera entry is expected only when the platform reports a camera. The library and cancel
    // entries are always expected, in that order.
    if (ImagePicker::isSourceAvailable(ImagePicker::Source::Camera))
        expected << QStringLiteral("拍照");
    expected << QStringLiteral("相册") << QStringLiteral("取消");
    EXPECT_EQ(sheets.first()->buttonTitles(), expected);
    EXPECT_TRUE(sheets.first()->title().isEmpty());
    // Cancelling the sheet adds nothing.
    ASSERT_TRUE(sheets.first()->tapButton(QStringLiteral("取消")));
    EXPECT_EQ(form->photos()->count(), 0);

    // A file that only calls itself a picture is told, not dropped in silence.
    QFile file(QDir(home()).filePath("not-a-picture.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    ImagePicker::setScriptedFiles({file.fileName()});
    form->addImageButtonClicked();
    ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("相册")));
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    EXPECT_EQ(tips(), QStringList{QStringLiteral("无法读取该图片")});
    EXPECT_EQ(form->photos()->count(), 0);
}

} // namespace
