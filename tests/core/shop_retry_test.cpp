/*
 * Drives ShopRetry on the test clock. Each unanswered() schedules one attempt after the current
 * delay, and the delay doubles from kFirstDelay up to a 30-second cap. answered() stops the wait
 * and resets the delay. A Reachability change to a reachable status, Unknown included, makes an
 * attempt at once, but only while one is pending. TearDown puts the shared Reachability manager
 * back to Unknown because it outlives each test.
 */
#include "support/TestSupport.h"

#include "core/network/ShopRetry.h"
#include "platform/Reachability.h"

#include <QCoreApplication>

using testsupport::AppTest;

namespace {

class ShopRetryTest : public AppTest {
protected:
    void TearDown() override
    {
        Reachability::sharedManager().setStatus(Reachability::Status::Unknown);
        AppTest::TearDown();
    }

    // The clock readings of the attempts while the shop never answers.
    QList<double> attemptsUntil(double seconds)
    {
        QList<double> at;
        QObject owner;
        ShopRetry* retry = nullptr;
        // retry is captured by reference, so the callback sees the pointer assigned here. Each
        // attempt records the time and reports itself unanswered, which schedules the next one.
        retry = new ShopRetry(&owner, [&] {
            at << clock().now();
            retry->unanswered();
        });
        retry->unanswered();
        // Advancing fires the due timers in turn up to the given time. The ShopRetry dies with
        // owner when the function returns.
        clock().advance(seconds);
        return at;
    }
};

} // namespace

TEST_F(ShopRetryTest, BacksOffToEveryThirtySeconds)
{
    // The delays are 2, 4, 8, 16, then 30 at the cap, so attempts land at 2, 6, 14, 30, 60, 90 and
    // 120.
    EXPECT_EQ(attemptsUntil(120), (QList<double>{2, 6, 14, 30, 60, 90, 120}));
}

TEST_F(ShopRetryTest, TheNetworkComingBackTriesAtOnceOnlyWhileWaiting)
{
    using S = Reachability::Status;
    struct Case {
        const char* name;
        bool waiting;
        S to;
        int attempts;
    };
    const QList<Case> cases = {
        {"reachable again", true, S::ReachableViaWiFi, 1},
        {"status unknown counts as reachable", true, S::Unknown, 1},
        {"still not reachable", true, S::NotReachable, 0},
        // Nothing was unanswered: the network has nothing to bring back.
        {"answered already", false, S::ReachableViaWWAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the other reachability state, so setting c.to is always a change.
        Reachability::sharedManager().setStatus(c.to == S::NotReachable ? S::ReachableViaWiFi : S::NotReachable);
        QObject owner;
        int attempts = 0;
        auto* retry = new ShopRetry(&owner, [&] { ++attempts; });
        retry->unanswered();
        if (!c.waiting)
            retry->answered();
        Reachability::sharedManager().setStatus(c.to);
        EXPECT_EQ(attempts, c.attempts);
        // An attempt made at once is not made again by the timer.
        clock().advance(ShopRetry::kFirstDelay);
        EXPECT_EQ(attempts, c.attempts + (c.waiting && c.attempts == 0 ? 1 : 0));
    }
}

TEST_F(ShopRetryTest, AnAnswerStartsTheBackOffAfresh)
{
    QObject owner;
    int attempts = 0;
    auto* retry = new ShopRetry(&owner, [&] { ++attempts; });
    retry->unanswered();
    retry->unanswered();
    // Two unanswered calls in a row: 2, then doubled to 4.
    EXPECT_EQ(retry->currentDelay(), 4);
    retry->answered();
    EXPECT_FALSE(retry->isWaiting());
    // Sixty seconds with no attempt shows that answered() stopped the pending timer.
    clock().advance(60);
    EXPECT_EQ(attempts, 0);
    retry->unanswered();
    EXPECT_EQ(retry->currentDelay(), ShopRetry::kFirstDelay);
}
