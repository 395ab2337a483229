/*
 * Tests the coordinate conversions on Location. Each conversion returns a new Location in which
 * latitude and longitude change and every other field is carried over. The helper below makes that
 * checkable by filling those other fields with distinct values.
 */
#include "core/helpers/Location.h"

#include <QList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the non-coordinate fields fixed, non-default values, so a conversion that dropped or reset
// one of them would show.
Location fix(double lat, double lng)
{
    Location l;
    l.latitude = lat;
    l.longitude = lng;
    l.altitude = 43.5;
    l.horizontalAccuracy = 65;
    l.verticalAccuracy = 10;
    l.course = 270;
    l.speed = 1.25;
    l.timestamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    return l;
}

// Expected coordinates computed separately from the published formulas.
TEST(LocationTest, ConversionsGiveKnownValuesAndKeepOtherFields)
{
    struct Case {
        const char* name;
        std::function<Location(const Location&)> convert;
        double lat, lng, expectedLat, expectedLng;
    };
    // The earth-to-mars conversion leaves points outside its region unchanged, as the Tokyo and
    // 60° north cases show with their expected values equal to the input.
    const QList<Case> cases = {
        {"baidu->mars", &Location::locationMarsFromBaidu, 39.915, 116.404, 39.908656739576, 116.397627291193},
        {"mars->baidu", &Location::locationBaiduFromMars, 39.90865, 116.39751, 39.914993390297, 116.403883011004},
        {"earth->mars beijing", &Location::locationMarsFromEarth, 39.90872, 116.39748, 39.910123388838, 116.403723501810},
        {"earth->mars shanghai", &Location::locationMarsFromEarth, 31.2304, 121.4737, 31.228457631547, 121.478222997581},
        // x = -0.94: the whole-number part is 0, not -1
        {"earth->mars west of 105", &Location::locationMarsFromEarth, 30.66, 104.06, 30.657568700165, 104.062494936753},
        {"earth->mars outside", &Location::locationMarsFromEarth, 35.6895, 139.6917, 35.6895, 139.6917},
        {"earth->mars far north", &Location::locationMarsFromEarth, 60.0, 100.0, 60.0, 100.0},
    };
    for (const Case& c : cases) {
        const Location in = fix(c.lat, c.lng);
        const Location out = c.convert(in);
        EXPECT_NEAR(out.latitude, c.expectedLat, 1e-9) << c.name;
        EXPECT_NEAR(out.longitude, c.expectedLng, 1e-9) << c.name;
        EXPECT_EQ(out.altitude, in.altitude) << c.name;
        EXPECT_EQ(out.horizontalAccuracy, in.horizontalAccuracy) << c.name;
        EXPECT_EQ(out.verticalAccuracy, in.verticalAccuracy) << c.name;
        EXPECT_EQ(out.course, in.course) << c.name;
        EXPECT_EQ(out.speed, in.speed) << c.name;
        EXPECT_EQ(out.timestamp, in.timestamp) << c.name;
    }
}

TEST(LocationTest, BaiduRoundTripStaysClose)
{
    const Location start = fix(30.5728, 104.0668);
    // The two conversions are not exact inverses, so the round trip only has to land within 1e-5
    // degrees.
    const Location back = start.locationBaiduFromMars().locationMarsFromBaidu();
    EXPECT_NEAR(back.latitude, start.latitude, 1e-5);
    EXPECT_NEAR(back.longitude, start.longitude, 1e-5);
    // The mars-to-earth conversion gives no value for this point, so callers must check the
    // optional.
    EXPECT_FALSE(start.locationEarthFromMars().has_value());
}

} // namespace
