// The device position over a run: a desktop source that has failed is not
// asked again, a recent fix answers at once, and services waiting on a
// silent source give way together. Time runs on the virtual clock.
#include "support/FakePositionSource.h"
#include "support/TestSupport.h"

#include "platform/location/LocationService.h"
#include "platform/location/PositionModule.h"

#include <memory>
#include <optional>
#include <vector>

using testsupport::AppTest;

namespace {

constexpr LocationService::Coordinate kDevice{23.13, 113.27};
constexpr LocationService::Coordinate kFallback{22.532482, 114.027127};

// NoModule: a source that would answer, but the position module is not found.
enum class Desktop { None, Silent, Fails, Answers, NoModule };

class LocationServiceTest : public AppTest {
protected:
    void TearDown() override
    {
        setPositionModuleHidden(false);
        AppTest::TearDown();
    }

    void useDesktop(Desktop kind, double delay = 0)
    {
        setPositionModuleHidden(kind == Desktop::NoModule);
        LocationService::setDesktopSourceFactory([this, kind, delay](QObject* parent) -> QGeoPositionInfoSource* {
            ++sourcesMade;
            if (kind == Desktop::None)
                return nullptr;
            using Fake = testsupport::FakePositionSource;
            const Fake::Kind fake = kind == Desktop::Silent ? Fake::Kind::Silent
                                  : kind == Desktop::Fails  ? Fake::Kind::Fails
                                                            : Fake::Kind::Answers;
            return new Fake(fake, parent, delay, QGeoCoordinate(kDevice.latitude, kDevice.longitude));
        });
    }

    // A screen asking for the position, as a map button does.
    struct Asker {
        std::unique_ptr<LocationService> service = std::make_unique<LocationService>();
        std::optional<LocationService::Coordinate> first;
        double answeredAt = -1;
    };

    std::unique_ptr<Asker> ask(VirtualClock& clock)
    {
        auto asker = std::make_unique<Asker>();
        Asker* raw = asker.get();
        asker->service->setFallbackCoordinate(kFallback);
        asker->service->setDidUpdateLocation([raw, &clock](LocationService::Coordinate fix) {
            if (!raw->first) {
                raw->first = fix;
                raw->answeredAt = clock.now();
            }
        });
        asker->service->startUserLocationService();
        // What answers at once does so before the clock moves.
        testsupport::waitUntil([raw] { return raw->first.has_value(); }, 100);
        return asker;
    }

    // Moves the clock in half seconds until every asker has an answer.
    void runUntilAnswered(const std::vector<Asker*>& askers)
    {
        auto allAnswered = [&] {
            for (Asker* asker : askers)
                if (!asker->first)
                    return false;
            return true;
        };
        for (int step = 0; step < 40 && !allAnswered(); ++step) {
            clock().advance(0.5);
            QCoreApplication::processEvents();
        }
    }

    int sourcesMade = 0;
};

TEST_F(LocationServiceTest, WhatOneOpeningLearnsServesTheNext)
{
    struct Opening {
        double after;   // seconds after the opening before it
        double waited;  // until the first answer
        bool device;    // the device's fix, else the fallback
    };
    struct Case {
        const char* name;
        Desktop desktop;
        double answersAfter;
        std::vector<Opening> openings;
        int sourcesMade;
    };
    const Case cases[] = {
        {"a silent source is waited for once", Desktop::Silent, 0, {{0, 5, false}, {10, 0, false}, {100, 0, false}}, 1},
        {"a failing source is asked once", Desktop::Fails, 0, {{0, 0, false}, {10, 0, false}}, 1},
        {"no desktop source", Desktop::None, 0, {{0, 0, false}, {10, 0, false}}, 1},
        {"no position module", Desktop::NoModule, 2, {{0, 0, false}, {10, 0, false}}, 0},
        // The second opening is answered at once and still asks for a fresh fix.
        {"a fix younger than a minute answers at once", Desktop::Answers, 2, {{0, 2, true}, {30, 0, true}}, 2},
        {"an older fix is not reused", Desktop::Answers, 2, {{0, 2, true}, {61, 2, true}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationService::forgetRun();
        sourcesMade = 0;
        useDesktop(c.desktop, c.answersAfter);
        int index = 0;
        for (const Opening& opening : c.openings) {
            SCOPED_TRACE(index++);
            clock().advance(opening.after);
            const double start = clock().now();
            std::unique_ptr<Asker> asker = ask(clock());
            runUntilAnswered({asker.get()});
            ASSERT_TRUE(asker->first.has_value());
            EXPECT_DOUBLE_EQ(asker->answeredAt - start, opening.waited);
            const LocationService::Coordinate expected = opening.device ? kDevice : kFallback;
            EXPECT_DOUBLE_EQ(asker->first->latitude, expected.latitude);
            EXPECT_DOUBLE_EQ(asker->first->longitude, expected.longitude);
            asker->service->stopUserLocationService();
        }
        EXPECT_EQ(sourcesMade, c.sourcesMade);
    }
}

// The home page asks at launch; a map opened two seconds later does not wait
// its own five seconds once the home page's source has timed out.
TEST_F(LocationServiceTest, ServicesWaitingOnASilentSourceGiveWayTogether)
{
    useDesktop(Desktop::Silent);
    std::unique_ptr<Asker> home = ask(clock());
    clock().advance(2);
    std::unique_ptr<Asker> map = ask(clock());
    runUntilAnswered({home.get(), map.get()});
    ASSERT_TRUE(home->first && map->first);
    EXPECT_DOUBLE_EQ(home->answeredAt, 5);
    EXPECT_DOUBLE_EQ(map->answeredAt, 5);
    EXPECT_DOUBLE_EQ(map->first->latitude, kFallback.latitude);
}

} // namespace
