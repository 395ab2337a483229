/*
 * Tests the platform's shared services through their singletons. The scheduler runs on the virtual
 * clock from AppTest, so timers fire only when a test advances it. User defaults are saved to a
 * file under the test home and read back by reopening it. The notification center delivers posts
 * to observers tied to QObjects. A table checks how system network states map to reachability
 * statuses.
 */
#include "support/TestSupport.h"

#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

using testsupport::AppTest;

class PlatformCoreTest : public AppTest {};

TEST_F(PlatformCoreTest, VirtualClockFiresDueTimersInOrder)
{
    QStringList fired;
    auto& s = Scheduler::instance();
    s.after(2.0, nullptr, [&] { fired << "b@2"; });
    s.after(0.5, nullptr, [&] { fired << "a@0.5"; });
    // The repeating timer fires at 1 and then every second. Advancing 0.4 and then 2.0 brings now
    // to 2.4, so the timers due at 0.5, 1 and 2 all fire, plus the tick's second run at 2. Those
    // due at 2 fire in the order they were scheduled: b, then the tick, then c.
    const auto tick = s.every(1.0, nullptr, [&] { fired << QString("tick@%1").arg(s.now()); });
    s.after(2.0, nullptr, [&] { fired << "c@2"; });
    clock().advance(0.4);
    EXPECT_TRUE(fired.isEmpty());
    clock().advance(2.0);
    EXPECT_EQ(fired, (QStringList{"a@0.5", "tick@1", "b@2", "tick@2", "c@2"}));
    // After the cancel, five more seconds fire nothing, because every one-shot has already run;
    // fired stays at five and now ends at 0.4 + 2 + 5 = 7.4.
    s.cancel(tick);
    clock().advance(5);
    EXPECT_EQ(fired.size(), 5);
    EXPECT_DOUBLE_EQ(s.now(), 7.4);
}

TEST_F(PlatformCoreTest, TimerDropsCallbackWhenContextDies)
{
    int calls = 0;
    auto* owner = new QObject;
    const auto id = Scheduler::instance().every(1.0, owner, [&] { ++calls; });
    clock().advance(1);
    // If the owner lived, the three further seconds would add three calls. Deleting it stops the
    // timer at one call and leaves it inactive.
    delete owner;
    clock().advance(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Scheduler::instance().isActive(id));
}

TEST_F(PlatformCoreTest, RepeatingTimerMayCancelItself)
{
    int calls = 0;
    // id is captured by reference, so the callback sees the value assigned once every() returns.
    // Ten seconds would give ten calls; the cancel from inside the third run stops it at three.
    Scheduler::TimerId id = 0;
    id = Scheduler::instance().every(1.0, nullptr, [&] {
        if (++calls == 3)
            Scheduler::instance().cancel(id);
    });
    clock().advance(10);
    EXPECT_EQ(calls, 3);
}

TEST_F(PlatformCoreTest, DefaultsPersistAndSurviveACorruptFile)
{
    auto& d = UserDefaults::standard();
    d.setObject("text", "深圳市");
    d.setObject("flag", true);
    d.setObject("number", 42);
    d.setObject("list", QVariantList{"1", "2"});
    d.setObject("gone", "x");
    // Setting a null value removes the key rather than storing an empty one.
    d.setObject("gone", QVariant());
    // Reopening the same home reloads from the file, so each check below proves its value survived
    // the round trip, the non-Latin text and the list included.
    d.open(home());
    EXPECT_EQ(d.stringForKey("text"), "深圳市");
    EXPECT_TRUE(d.boolForKey("flag"));
    EXPECT_EQ(d.integerForKey("number"), 42);
    EXPECT_EQ(d.arrayForKey("list").size(), 2);
    EXPECT_FALSE(d.contains("gone"));
    // A missing key reads as a null string and as zero.
    EXPECT_TRUE(d.stringForKey("absent").isNull());
    EXPECT_EQ(d.integerForKey("absent"), 0);

    QFile file(d.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This writes a cut-off JSON object. Reopening must drop its contents and move the bad file
    // aside with a .corrupt suffix. Later writes must still be taken and persist.
    file.write("{\"text\": \"half");
    file.close();
    d.open(home());
    EXPECT_FALSE(d.contains("text"));
    EXPECT_TRUE(QFile::exists(d.filePath() + ".corrupt"));
    d.setObject("after", "ok");
    d.open(home());
    EXPECT_EQ(d.stringForKey("after"), "ok");
}

// The defaults hold the login token: the user's alone, file and folder.
TEST_F(PlatformCoreTest, TheDefaultsFileAndANewHomeAreTheUsersAlone)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString folder = home() + "/new/home";
    auto& d = UserDefaults::standard();
    // Opening a folder that does not exist creates it.
    d.open(folder);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7077, owner | QFileDevice::ExeOwner);
    d.setObject("token", "t1");
    EXPECT_EQ(QFileInfo(d.filePath()).permissions() & 0x7077, owner);

    // A file an older version left readable is closed at the next write.
    QFile(d.filePath()).setPermissions(owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    d.setObject("token", "t2");
    EXPECT_EQ(QFileInfo(d.filePath()).permissions() & 0x7077, owner);

    // A home that exists is left as it is.
    const QString shared = home() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    const QFileDevice::Permissions before = QFileInfo(shared).permissions();
    // makePrivateFolder changes nothing on a folder that already exists.
    Config::makePrivateFolder(shared);
    EXPECT_EQ(QFileInfo(shared).permissions(), before);
}

TEST_F(PlatformCoreTest, NotificationsReachLiveObserversInOrder)
{
    auto& center = NotificationCenter::defaultCenter();
    QStringList got;
    auto* first = new QObject;
    QObject second;
    center.addObserver(first, "Login", [&](const QVariant& o) { got << "1:" + o.toString(); });
    center.addObserver(&second, "Login", [&](const QVariant& o) { got << "2:" + o.toString(); });
    center.addObserver(&second, "Logout", [&](const QVariant&) { got << "2:logout"; });
    // Every observer of a name gets the posted object as its argument, in the order the observers
    // registered.
    center.postNotification("Login", "pay");
    // Deleting first stops delivery to it without any removeObserver call.
    delete first;
    center.postNotification("Login", "login");
    // Removing by name leaves second's Logout observer in place, so the last post still reaches
    // it, even though that post carries no object.
    center.removeObserver(&second, "Login");
    center.postNotification("Login", "x");
    center.postNotification("Logout");
    EXPECT_EQ(got, (QStringList{"1:pay", "2:pay", "2:login", "2:logout"}));
    // The center outlives this test while second lives on the stack, so its remaining registration
    // is removed here.
    center.removeObserver(&second);
}

TEST(ReachabilityTest, SystemStatesMapToWhatCallersSee)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    using S = Reachability::Status;
    struct Case {
        const char* name;
        R reachability;
        M medium;
        S status;
    };
    // Disconnected gives NotReachable whatever the medium, and Unknown stays Unknown. Online over
    // Cellular gives ReachableViaWWAN. Every other reachable case here, Ethernet, Local and Site
    // included, gives ReachableViaWiFi.
    const std::vector<Case> cases = {
        {"disconnected says NO", R::Disconnected, M::Unknown, S::NotReachable},
        {"disconnected on Wi-Fi still says NO", R::Disconnected, M::WiFi, S::NotReachable},
        {"unknown is not a refusal", R::Unknown, M::Ethernet, S::Unknown},
        {"online over cellular", R::Online, M::Cellular, S::ReachableViaWWAN},
        {"online over ethernet", R::Online, M::Ethernet, S::ReachableViaWiFi},
        {"local network only", R::Local, M::WiFi, S::ReachableViaWiFi},
        {"site", R::Site, M::Unknown, S::ReachableViaWiFi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reachability::statusFor(c.reachability, c.medium), c.status);
    }
}
