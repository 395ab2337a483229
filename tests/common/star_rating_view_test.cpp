/*
 * Checks RXStarRatingView. It is a background row of empty stars under a foreground row of full
 * stars, and the foreground width shows the score as a share of the view's width. Recorder
 * collects each score sent to the delegate, stars() picks the star images out of a row, and
 * touch() sends single mouse events to the view. The fixture shows a 100 by 20 view with the
 * recorder as delegate before each test.
 */
#include "platform/ui/Images.h"
#include "common/lists/RXStarRatingView.h"
#include "common/lists/StarRatingViewDelegate.h"
#include "platform/image/ImageView.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <cmath>
#include <optional>

namespace {

// Also a QObject. The last test deletes one and expects the view's delegate to become null.
class Recorder : public QObject, public StarRatingViewDelegate {
public:
    std::vector<float> scores;
    void starRatingView(RXStarRatingView*, float score) override { scores.push_back(score); }
};

// Keeps only the direct children that are ImageViews, in child order. Children of other types are
// skipped.
std::vector<ImageView*> stars(QWidget* row)
{
    std::vector<ImageView*> out;
    for (QObject* child : row->children()) {
        if (auto* image = qobject_cast<ImageView*>(child))
            out.push_back(image);
    }
    return out;
}

// Sends one left-button mouse event. A release reports no buttons held, as a real release would.
void touch(QWidget* view, QEvent::Type type, QPointF point)
{
    QMouseEvent event(type, point, view->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &event);
}

class StarRatingViewTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        view = new RXStarRatingView; // top-level: the fixture's tear-down deletes it
        view->resize(100, 20);
        view->show(); // a hidden widget hears of its size only when shown
        view->setDelegate(&recorder);
    }
    RXStarRatingView* view = nullptr;
    Recorder recorder;
};

} // namespace

TEST_F(StarRatingViewTest, BuildsARowOfStarsFullUntilAScoreIsSet)
{
    EXPECT_EQ(view->numberOfStar(), 5);
    EXPECT_EQ(view->starForegroundView()->width(), 100);
    const auto back = stars(view->starBackgroundView());
    const auto front = stars(view->starForegroundView());
    ASSERT_EQ(back.size(), 5u);
    ASSERT_EQ(front.size(), 5u);
    // Five stars in 100 by 20 are 20 wide each, so star 2 starts at 40 and star 4 at 80.
    EXPECT_EQ(back[2]->geometry(), QRect(40, 0, 20, 20));
    EXPECT_EQ(front[4]->geometry(), QRect(80, 0, 20, 20));
    // Compared by cache key, so each star must hold the very pixmap Images::named returns.
    EXPECT_EQ(back[0]->image().cacheKey(), Images::named("nav_nostar").cacheKey());
    EXPECT_EQ(front[0]->image().cacheKey(), Images::named("nav_star").cacheKey());
    EXPECT_FALSE(back[0]->image().isNull());
    // The foreground is laid over the background.
    EXPECT_GT(view->children().indexOf(view->starForegroundView()), view->children().indexOf(view->starBackgroundView()));

    RXStarRatingView three(3);
    three.resize(90, 10);
    three.show();
    ASSERT_EQ(stars(three.starBackgroundView()).size(), 3u);
    // Three stars in 90 by 10 are 30 by 10, so star 1 starts at 30.
    EXPECT_EQ(stars(three.starBackgroundView())[1]->geometry(), QRect(30, 0, 30, 10));
}

TEST_F(StarRatingViewTest, ScoresAreClampedRoundedAndReported)
{
    struct Case {
        float score;
        int filledWidth;
        float reported;
    };
    // Scores are held to 0 to 1 and rounded to two places, and the filled width is score times
    // width, rounded. For example, 1/3 becomes 0.33 and 33 points, and 1.7 becomes 1.0 and the
    // full 100.
    const std::vector<Case> cases = {
        {3.5f / 5, 70, 0.7f}, {0.0f, 0, 0.0f},   {6.0f / 5, 100, 1.0f},
        {-0.2f, 0, 0.0f},     {1.7f, 100, 1.0f}, {1.0f / 3, 33, 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        recorder.scores.clear();
        view->setScore(c.score, true, false);
        EXPECT_EQ(view->starForegroundView()->width(), c.filledWidth);
        ASSERT_EQ(recorder.scores.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.scores[0], c.reported);
        EXPECT_FLOAT_EQ(view->score(), c.reported);
    }
    // A later resize keeps the share of stars filled.
    view->setScore(0.5f, false, false);
    view->resize(200, 20);
    EXPECT_EQ(view->starForegroundView()->width(), 100);
}

TEST_F(StarRatingViewTest, AnimatedScoresCompleteAfterTheAnimation)
{
    std::optional<bool> finished;
    // With true the width changes at once, and the completion gets true once, between 0.19 and
    // 0.21 seconds. With false the completion is never called.
    view->setScore(0.4f, true, [&](bool f) { finished = f; });
    EXPECT_EQ(view->starForegroundView()->width(), 40) << "the score is set at once";
    clock().advance(0.19);
    EXPECT_FALSE(finished.has_value());
    clock().advance(0.02);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);

    std::optional<bool> never;
    view->setScore(0.6f, false, [&](bool f) { never = f; });
    clock().advance(1);
    EXPECT_FALSE(never.has_value());
}

TEST_F(StarRatingViewTest, OnlyAMovableViewFollowsTheFinger)
{
    struct Case {
        const char* name;
        bool movable;
        QEvent::Type type;
        QPointF point;
        std::optional<float> reported; // none: the touch is ignored
    };
    // Moves outside the view are ignored. A release anywhere is held into range, so right gives
    // 1.0 and left gives 0.0. A release at 100/3 rounds to 0.33. A view that is not movable
    // ignores both kinds of touch.
    const std::vector<Case> cases = {
        {"move inside", true, QEvent::MouseMove, {50, 10}, 0.5f},
        {"move right of the view", true, QEvent::MouseMove, {150, 10}, std::nullopt},
        {"move below the view", true, QEvent::MouseMove, {50, 30}, std::nullopt},
        {"lift at a third", true, QEvent::MouseButtonRelease, {100.0 / 3, 10}, 0.33f},
        {"lift right of the view", true, QEvent::MouseButtonRelease, {150, 40}, 1.0f},
        {"lift left of the view", true, QEvent::MouseButtonRelease, {-20, 10}, 0.0f},
        {"read-only move", false, QEvent::MouseMove, {50, 10}, std::nullopt},
        {"read-only lift", false, QEvent::MouseButtonRelease, {80, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setScore(0.8f, false, c.movable); // the appraisal form starts movable
        EXPECT_EQ(view->isMove(), c.movable);
        recorder.scores.clear();
        touch(view, c.type, c.point);
        if (c.reported) {
            ASSERT_EQ(recorder.scores.size(), 1u);
            EXPECT_FLOAT_EQ(recorder.scores[0], *c.reported);
            // The width follows the reported score times the 100-point width, rounded.
            EXPECT_EQ(view->starForegroundView()->width(), int(std::lround(*c.reported * 100)));
        } else {
            EXPECT_TRUE(recorder.scores.empty());
            EXPECT_EQ(view->starForegroundView()->width(), 80);
        }
    }
}

TEST_F(StarRatingViewTest, AGoneDelegateIsNotCalled)
{
    auto* gone = new Recorder;
    view->setDelegate(gone);
    delete gone;
    // Once the recorder is deleted the view's delegate reads null, so a later score reaches
    // nobody.
    EXPECT_EQ(view->delegate(), nullptr);
    view->setScore(0.5f, false, false); // must not reach the deleted delegate
    EXPECT_EQ(view->starForegroundView()->width(), 50);
}
