/*
 * Checks the pull-down refresh header and the auto-loading footer. For each refresh state it
 * checks which of the title and spinner shows, whether the spinner turns and what the title reads.
 * It also covers hiding from screen readers, fixed layout numbers, and a full pull-and-release
 * cycle on a three-row TableView. Views made with a null target are owned here. Views attached to
 * a table are placed with setRefreshHeader and setRefreshFooter.
 */
#include "common/lists/KPActivityIndicatorView.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "common/lists/KPRefreshHeader.h"
#include "platform/ui/Images.h"
#include "platform/image/ImageView.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QVariantAnimation>
#include <memory>

namespace {

using State = RefreshComponent::State;

// The look expected right after a setState call. Some states keep the title set by the state
// before, so the title field can repeat the previous row.
struct Look {
    State state;
    bool titleShown;
    bool spinnerShown;
    bool spinning;
    QString title;
};

// Steps run in order on the same view, so each row's expectations depend on every state set before
// it.
template <class View>
void expectLooks(View* view, const std::vector<Look>& steps)
{
    for (const Look& step : steps) {
        SCOPED_TRACE(int(step.state));
        view->setState(step.state);
        EXPECT_EQ(view->state(), step.state);
        EXPECT_EQ(!view->titleLabel()->isHidden(), step.titleShown);
        EXPECT_EQ(!view->loading()->isHidden(), step.spinnerShown);
        EXPECT_EQ(view->loading()->isAnimating(), step.spinning);
        EXPECT_EQ(view->titleLabel()->text(), step.title);
    }
}

// Data source with a settable row count. Every cell is a fresh QLabel.
class Rows : public TableViewDataSource {
public:
    int rows = 3;
    int numberOfRows(TableView*, int) override { return rows; }
    QWidget* cellForRow(TableView*, const IndexPath&) override { return new QLabel; }
};

class RefreshViewsTest : public testsupport::AppTest {};

} // namespace

TEST_F(RefreshViewsTest, HeaderShowsEachState)
{
    std::unique_ptr<KPRefreshHeader> header(KPRefreshHeader::headerWithRefreshingTarget(nullptr, [] {}));
    EXPECT_EQ(header->state(), State::Idle);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("下拉刷新数据"));
    // will-refresh and no-more-data leave the look as it was.
    expectLooks(header.get(), {
                                  {State::Pulling, true, false, false, QStringLiteral("松开即可刷新")},
                                  {State::Refreshing, false, true, true, QStringLiteral("松开即可刷新")},
                                  {State::WillRefresh, false, true, true, QStringLiteral("松开即可刷新")},
                                  {State::NoMoreData, false, true, true, QStringLiteral("松开即可刷新")},
                                  {State::Idle, true, false, false, QStringLiteral("下拉刷新数据")},
                              });
    // At rest it lies under the navigation bar: readers meet it only while
    // it is pulled or refreshing.
    EXPECT_TRUE(Accessibility::isHiddenFromReaders(header.get()));
    // The header is hidden from readers only at Idle. It is exposed while Pulling and Refreshing.
    for (State state : {State::Pulling, State::Refreshing, State::Idle}) {
        SCOPED_TRACE(int(state));
        header->setState(state);
        EXPECT_EQ(Accessibility::isHiddenFromReaders(header.get()), state == State::Idle);
    }
}

TEST_F(RefreshViewsTest, FooterShowsEachState)
{
    std::unique_ptr<KPRefreshAutoFooter> footer(KPRefreshAutoFooter::footerWithRefreshingTarget(nullptr, [] {}));
    EXPECT_EQ(footer->state(), State::Idle);
    EXPECT_EQ(footer->titleLabel()->text(), QStringLiteral("上拉加载更多"));
    // In the footer's NoMoreData row the spinner is expected hidden yet still animating, after
    // Refreshing started it. The title changes to the no-more-data text.
    expectLooks(footer.get(), {
                                  {State::Pulling, true, false, false, QStringLiteral("松开即可加载更多")},
                                  {State::Refreshing, false, true, true, QStringLiteral("松开即可加载更多")},
                                  {State::WillRefresh, false, true, true, QStringLiteral("松开即可加载更多")},
                                  {State::NoMoreData, true, false, true, QStringLiteral("没有更多数据了")},
                                  {State::Idle, true, false, false, QStringLiteral("上拉加载更多")},
                              });
    // Reaching NoMoreData through endRefreshingWithNoMoreData gives the same title and hidden
    // spinner as setState did. resetNoMoreData brings back the idle title.
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->titleLabel()->text(), QStringLiteral("没有更多数据了"));
    EXPECT_TRUE(footer->loading()->isHidden());
    footer->resetNoMoreData();
    EXPECT_EQ(footer->titleLabel()->text(), QStringLiteral("上拉加载更多"));
}

TEST_F(RefreshViewsTest, SettingTheCurrentStateChangesNothing)
{
    std::unique_ptr<KPRefreshHeader> header(KPRefreshHeader::headerWithRefreshingTarget(nullptr, [] {}));
    // The header starts Idle. Overwriting the title first shows whether a same-state setState
    // rewrites it: the "x" surviving means it was skipped.
    header->titleLabel()->setText(QStringLiteral("x"));
    header->setState(State::Idle);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("x"));

    header->setState(State::Refreshing);
    // The spinner's animation is found as a QVariantAnimation child. Getting the same pointer
    // after a second setState(Refreshing) shows no new animation was made.
    auto* turning = header->loading()->findChild<QVariantAnimation*>();
    ASSERT_NE(turning, nullptr);
    header->setState(State::Refreshing);
    EXPECT_EQ(header->loading()->findChild<QVariantAnimation*>(), turning) << "the spinner is not restarted";

    std::unique_ptr<KPRefreshAutoFooter> footer(KPRefreshAutoFooter::footerWithRefreshingTarget(nullptr, [] {}));
    // The first call enters NoMoreData. The title is then overwritten, and the repeated call must
    // leave "y" in place.
    footer->endRefreshingWithNoMoreData();
    footer->titleLabel()->setText(QStringLiteral("y"));
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->titleLabel()->text(), QStringLiteral("y"));
}

TEST_F(RefreshViewsTest, LayoutFollowsTheFixedRules)
{
    Rows rows;
    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.reloadData();
    // Both views take the table as target. show() lets layout run before any geometry is read.
    auto* header = KPRefreshHeader::headerWithRefreshingTarget(&table, [] {});
    auto* footer = KPRefreshAutoFooter::footerWithRefreshingTarget(&table, [] {});
    table.setRefreshHeader(header);
    table.setRefreshFooter(footer);
    table.show();

    // The header spans the table's 375 width and is 75 high. The background image sits at its
    // natural point size, 19 down, centred by integer division. For example, a 100-wide image
    // would start at x 137.
    EXPECT_EQ(header->size(), QSize(375, 75));
    const QSize image = ImageView::pointSize(Images::named(QStringLiteral("refresh_bg")));
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(header->bgImageView()->geometry(), QRect((375 - image.width()) / 2, 19, image.width(), image.height()));
    EXPECT_EQ(header->bgImageView()->contentMode(), ImageView::ContentMode::AspectFit);
    const QPointF imageCentre = QRectF(header->bgImageView()->geometry()).center();
    const QRectF title = QRectF(header->titleLabel()->geometry());
    // The 150 by 14 title is centred under the image's centre, 27 lower. The spinner shares the
    // title's centre, which suits the states showing one or the other. Centres are compared within
    // half a point because geometry is in whole points.
    EXPECT_EQ(title.size(), QSizeF(150, 14));
    EXPECT_NEAR(title.center().x(), imageCentre.x(), 0.5);
    EXPECT_NEAR(title.center().y(), imageCentre.y() + 27, 0.5);
    EXPECT_NEAR(QRectF(header->loading()->geometry()).center().x(), title.center().x(), 0.5);
    EXPECT_NEAR(QRectF(header->loading()->geometry()).center().y(), title.center().y(), 0.5);
    EXPECT_EQ(header->loading()->size(),
              ImageView::pointSize(Images::named(QStringLiteral("jvhua_hui"))));
    EXPECT_EQ(header->titleLabel()->palette().color(QPalette::WindowText), QColor(156, 156, 156));
    EXPECT_TRUE(header->titleLabel()->font().bold());
    EXPECT_EQ(header->titleLabel()->font().pixelSize(), 14);

    EXPECT_EQ(footer->size(), QSize(375, 50));
    // The footer is 50 high. Its title is at a fixed y of 18 and centred across: (375 - 150) / 2 =
    // 112.
    EXPECT_EQ(footer->titleLabel()->geometry(), QRect((375 - 150) / 2, 18, 150, 14));
    const QPointF footerTitle = QRectF(footer->titleLabel()->geometry()).center();
    EXPECT_NEAR(QRectF(footer->loading()->geometry()).center().x(), footerTitle.x(), 0.5);
    EXPECT_NEAR(QRectF(footer->loading()->geometry()).center().y(), footerTitle.y(), 0.5);
}

TEST_F(RefreshViewsTest, PullingTheListRunsTheScreensReload)
{
    Rows rows;
    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.reloadData();
    int reloads = 0;
    auto* header = KPRefreshHeader::headerWithRefreshingTarget(&table, [&] { ++reloads; });
    table.setRefreshHeader(header);

    // Dragging to -76 goes one point past the 75-high header, which reads as Pulling. Releasing
    // runs the block once, starts the spinner and holds the table at -75 so the header stays in
    // view.
    table.beginDragging();
    table.dragTo(-76);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("松开即可刷新"));
    table.endDragging();
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(header->loading()->isAnimating());
    EXPECT_TRUE(header->titleLabel()->isHidden());
    EXPECT_EQ(table.contentOffset().y(), -75);

    // Ending the refresh undoes each effect of the release: the spinner stops, the idle title
    // returns and the offset goes back to 0.
    header->endRefreshing();
    EXPECT_FALSE(header->loading()->isAnimating());
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("下拉刷新数据"));
    EXPECT_EQ(table.contentOffset().y(), 0);
}
