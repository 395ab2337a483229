/*
 * Tests the Helper functions: transient text tips over the key window or a given view, date
 * formatting and parsing, file-type codes from names, random digit strings and one-pixel colour
 * images. Tip lifetime runs on the test clock. Tips are read back through Helper::visibleTips and
 * the window's ProgressHUD children. The date cases pin the time zone with ShanghaiTime, so their
 * expectations are local times.
 */
#include "support/TestSupport.h"

#include "common/Helper.h"
#include "platform/KeyWindow.h"
#include "platform/overlay/ProgressHUD.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <ctime>

using testsupport::AppTest;

namespace {

class HelperTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
    }
    QWidget* window = nullptr;
};

// Dates are shown in the device's zone; pin it for the table below.
class ShanghaiTime {
public:
    // Saves TZ and whether it was set at all, then switches to Shanghai; tzset makes the C library
    // reread the variable.
    ShanghaiTime() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    // Restores the saved value, or unsets TZ if it was unset, so an empty saved value is not
    // mistaken for none; then rereads it.
    ~ShanghaiTime()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST_F(HelperTest, TipWithoutTextOrViewShowsNothing)
{
    auto* button = new QPushButton("提交", window);
    button->setGeometry(0, 300, 375, 44);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // Null text, empty text and an explicit null view each show nothing, and the button below
    // still gets its click.
    Helper::showTip(QString());
    Helper::showTip(QStringLiteral(""));
    Helper::showTip(QStringLiteral("有内容"), nullptr);
    EXPECT_TRUE(window->findChildren<ProgressHUD*>().isEmpty());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(187, 320));
    EXPECT_EQ(clicks, 1);

    // With no key window and no view given, the tip has nowhere to go and is dropped.
    setKeyWindow(nullptr);
    Helper::showTip(QStringLiteral("无窗口"));
    EXPECT_TRUE(window->findChildren<ProgressHUD*>().isEmpty());
}

TEST_F(HelperTest, TipsOverlapAndEachGoesAfterItsOwnSecond)
{
    Helper::showTip(QStringLiteral("登录成功"));
    // The second tip comes 0.4 seconds after the first, and each stays one second from its own
    // start.
    clock().advance(0.4);
    Helper::showTip(QStringLiteral("网络不给力,请开启您的网络"));
    EXPECT_EQ(Helper::visibleTips(), (QStringList{"登录成功", "网络不给力,请开启您的网络"}));

    const auto huds = ProgressHUD::visibleHUDs(window);
    ASSERT_EQ(huds.size(), 2);
    for (ProgressHUD* hud : huds) {
        EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Text);
        EXPECT_EQ(hud->labelFontSize(), 12);
        EXPECT_FALSE(hud->dimBackground());
        EXPECT_TRUE(hud->isUserInteractionEnabled());
    }

    // 0.99 seconds into the first tip both remain; at 1.01 only the second remains; at 1.41
    // neither does.
    clock().advance(0.59);
    EXPECT_EQ(Helper::visibleTips().size(), 2);
    clock().advance(0.02);
    EXPECT_EQ(Helper::visibleTips(), QStringList{"网络不给力,请开启您的网络"});
    clock().advance(0.4);
    EXPECT_TRUE(Helper::visibleTips().isEmpty());
    // Each tip takes itself off the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<ProgressHUD*>().isEmpty());
}

TEST_F(HelperTest, TipTakesTouchesWhileShown)
{
    auto* button = new QPushButton("提交", window);
    button->setGeometry(0, 300, 375, 44);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    Helper::showTip(QStringLiteral("请输入手机号"));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(187, 320));
    // The shown tip takes the click, so the button does not see one until the tip has gone after
    // one second.
    EXPECT_EQ(clicks, 0);
    clock().advance(1.0);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(187, 320));
    EXPECT_EQ(clicks, 1);
}

TEST_F(HelperTest, TipOnAViewThatGoesAwayIsDropped)
{
    auto* screen = new QWidget(window);
    screen->resize(375, 667);
    Helper::showTip(QStringLiteral("删除成功"), screen);
    EXPECT_EQ(Helper::visibleTips(screen), QStringList{"删除成功"});
    // Deleting the target view while its tip is up must not leave the tip listed once its time
    // runs out.
    delete screen;
    clock().advance(2);
    EXPECT_TRUE(Helper::visibleTips().isEmpty());
}

TEST_F(HelperTest, DateHelpers)
{
    ShanghaiTime zone;
    struct StampCase {
        QString seconds;
        QString shown;
    };
    // Stamps are seconds as text, shown as year-month-day hours:minutes in Shanghai time, 8 hours
    // ahead of UTC, so 0 reads 08:00. A fractional part is dropped, as 1700000000.9 shows.
    const StampCase stamps[] = {
        {"0", "1970-01-01 08:00"},
        {"1451534400", "2015-12-31 12:00"}, // the week-based year would read 2016
        {"1700000000", "2023-11-15 06:13"},
        {"1700000000.9", "2023-11-15 06:13"},
    };
    for (const auto& c : stamps)
        EXPECT_EQ(Helper::getDateStringByTimestamp(c.seconds), c.shown) << c.seconds.toStdString();

    struct ParseCase {
        QString text;
        bool valid;
        QDateTime expected;
    };
    // Only the slash date with time to the second parses; dashes, a missing time, month 13 and
    // empty text are all invalid.
    const ParseCase parses[] = {
        {"2016/03/05 14:07:09", true, QDateTime(QDate(2016, 3, 5), QTime(14, 7, 9))},
        {"2015/12/31 23:59:59", true, QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59))},
        {"2016-03-05 14:07:09", false, {}},
        {"2016/03/05", false, {}},
        {"2016/13/05 14:07:09", false, {}},
        {"", false, {}},
    };
    for (const auto& c : parses) {
        SCOPED_TRACE(c.text.toStdString());
        const QDateTime parsed = Helper::getDateFromString(c.text);
        EXPECT_EQ(parsed.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed, c.expected);
            // Comparing epoch seconds as well checks that the parse uses local time, as the
            // expected value does.
            EXPECT_EQ(parsed.toSecsSinceEpoch(), c.expected.toSecsSinceEpoch());
        }
    }
}

TEST_F(HelperTest, FileTypeByName)
{
    // The table pins edge cases. Unmatched names, the empty name and upper-case PHOTO.PNG get 2.
    // amr.png.amr gets 1, like voice.amr. x.png.zip gets 0, like the image names.
    const std::pair<QString, int> cases[] = {
        {"voice.amr", 1}, {"photo.png", 0},    {"photo.jpg", 0},  {"a.gif", 0},
        {"b.jpeg", 0},    {"amr.png.amr", 1},  {"notes.txt", 2},  {"", 2},
        {"PHOTO.PNG", 2}, {"x.png.zip", 0},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(Helper::getFileType(name), type) << name.toStdString();
}

TEST_F(HelperTest, RandomDigitsAndColourImage)
{
    for (int n : {-3, 0, 1, 6, 40}) {
        const QString digits = Helper::randomArrayWithLength(n);
        // A negative length gives an empty string rather than a failure.
        EXPECT_EQ(digits.size(), std::max(0, n));
        EXPECT_TRUE(QRegularExpression("^[0-9]*$").match(digits).hasMatch());
    }
    // imageWithColor makes one pixel of exactly the given colour.
    const QImage image = Helper::imageWithColor(QColor(246, 65, 64));
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(246, 65, 64));
}
