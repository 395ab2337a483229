// The app against a shop whose answers have the wrong shape: every screen of
// the three tabs and what they open is pressed through while each reply is
// bent one way (no JSON at all, data of the wrong type, empty or missing
// lists, out-of-range figures). A success status is kept so that the screens
// take their success path with the bad data. Nothing may crash or hang, and
// every screen must still go back where it came from.
#include "support/RoadTest.h"

#include "core/session/LoginHelper.h"
#include "core/AppDelegate.h"
#include "app/MainViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using testsupport::waitUntil;

namespace {

using Bend = std::function<QJsonValue(const QJsonValue&)>;

// Applies `bend` to every value below the top level but the status fields.
QJsonValue bendAll(const QJsonValue& value, const Bend& bend)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = bendAll(it.value(), bend);
        return bend(object);
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(bendAll(item, bend));
        return bend(array);
    }
    return bend(value);
}

struct Shape {
    const char* name;
    std::function<void(shopserver::Reply&)> apply;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) { return os << s.name; }

// Rewrites a JSON object reply's fields other than "status", "code" and "msg".
std::function<void(shopserver::Reply&)> fields(const Bend& bend)
{
    return [bend](shopserver::Reply& reply) {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (!doc.isObject())
            return;
        QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key() != QLatin1String("status") && it.key() != QLatin1String("code") && it.key() != QLatin1String("msg"))
                it.value() = bendAll(it.value(), bend);
        reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
}

const Shape kShapes[] = {
    {"NotJson", [](shopserver::Reply& reply) {
         reply.contentType = "text/html; charset=utf-8";
         reply.body = "<html><body>502 Bad Gateway</body></html>";
     }},
    {"TruncatedJson", [](shopserver::Reply& reply) { reply.body.truncate(reply.body.size() / 2); }},
    {"DataIsText", [](shopserver::Reply& reply) {
         QJsonObject object = QJsonDocument::fromJson(reply.body).object();
         if (object.contains(QLatin1String("data")))
             object.insert(QStringLiteral("data"), QStringLiteral("error"));
         reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
     }},
    {"ListsEmpty", fields([](const QJsonValue& v) { return v.isArray() ? QJsonValue(QJsonArray()) : v; })},
    {"ListsBecomeObjects", fields([](const QJsonValue& v) { return v.isArray() ? QJsonValue(QJsonObject()) : v; })},
    {"ValuesNull", fields([](const QJsonValue& v) { return v.isObject() || v.isArray() ? v : QJsonValue(QJsonValue::Null); })},
    {"TypesSwapped", fields([](const QJsonValue& v) {
         if (v.isString())
             return QJsonValue(-1.5e18);
         if (v.isDouble())
             return QJsonValue(QStringLiteral("非数字"));
         return v;
     })},
    {"HugeText", fields([](const QJsonValue& v) {
         return v.isString() ? QJsonValue(v.toString().repeated(2) + QString(4000, QChar(0x6C49))) : v;
     })},
};

class MalformedRepliesTest : public testsupport::RoadTest, public ::testing::WithParamInterface<Shape> {
protected:
    // A member logged in, the three tabs loaded from the sound shop; from
    // then on every answer bends, so the rows shown open screens that load
    // bent data.
    void logInThenBend(const std::function<void()>& beforeBending = {})
    {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());
        for (int tab : {1, 2, 0}) {
            main->setSelectedIndex(tab);
            wait();
        }
        if (beforeBending)
            beforeBending();
        const Shape shape = GetParam();
        server.setDemoReplyFilter([this, shape](const shopserver::Request& request, shopserver::Reply& reply) {
            if (request.path.contains(QLatin1String("index.php")) || request.path.contains(QLatin1String("Api/"))) {
                shape.apply(reply);
                ++bent;
            }
        });
    }

    int bent = 0;
    int pressed = 0;
    const std::function<void(const QString&)> count = [this](const QString&) { ++pressed; };
};

} // namespace

TEST_P(MalformedRepliesTest, EveryScreenOfTheTabsSurvives)
{
    ASSERT_NO_FATAL_FAILURE(logInThenBend());

    // The home page and what it opens, but the web pages (tested apart).
    main->setSelectedIndex(0);
    wait();
    NavigationController* home = stack(0);
    QStringList web;
    for (const QString& name : controlNames(home->topViewController()->view()))
        if (name.startsWith(QStringLiteral("热门")) || name.endsWith(QStringLiteral("头条")))
            web << name;
    ASSERT_NO_FATAL_FAILURE(pressEach(home, home->topViewController(), web, count));

    // The merchants tab and its filters.
    main->setSelectedIndex(1);
    wait();
    NavigationController* merchants = stack(1);
    ASSERT_NO_FATAL_FAILURE(pressEach(merchants, merchants->topViewController(), {}, count));

    // The me tab, its entries and settings (but the logout).
    main->setSelectedIndex(2);
    wait();
    NavigationController* me = stack(2);
    ViewController* meScreen = me->topViewController();
    ASSERT_NO_FATAL_FAILURE(pressEach(me, meScreen, {}, count));
    if (testsupport::pressAccessible(window, QStringLiteral("设置"))) {
        wait();
        if (me->topViewController() != meScreen)
            ASSERT_NO_FATAL_FAILURE(pressEach(me, me->topViewController(), {QStringLiteral("退出当前账号")}, count));
    }
    me->popToRootViewController(false);
    wait();
    EXPECT_EQ(me->topViewController(), meScreen);
    // The crawl went through the screens, and they loaded bent answers.
    EXPECT_GT(pressed, 30);
    EXPECT_GT(bent, 20);
}

TEST_P(MalformedRepliesTest, EachOrderItsPaymentAndItsAppraisalSurvive)
{
    // The order list comes from the sound shop; what its rows open does not.
    ViewController* orders = nullptr;
    ASSERT_NO_FATAL_FAILURE(logInThenBend([&] {
        main->setSelectedIndex(2);
        wait();
        ASSERT_TRUE(testsupport::pressAccessible(stack(2)->topViewController()->view(), QStringLiteral("全部订单")));
        wait();
        orders = stack(2)->topViewController();
    }));
    ASSERT_NE(orders, nullptr);
    ASSERT_NO_FATAL_FAILURE(pressEach(stack(2), orders, {}, count));
    EXPECT_GT(pressed, 5);
    EXPECT_GT(bent, 5);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MalformedRepliesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });
