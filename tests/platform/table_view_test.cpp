#include "platform/table/RefreshComponent.h"
#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <vector>

namespace {

// Rows are labels "section-row"; the data source counts what it is asked for.
class Rows : public TableViewDataSource {
public:
    std::vector<int> counts{0};
    int rowHeight = 50;
    int created = 0;
    QWidget* sectionFooter = nullptr;
    int sectionFooterHeight = 0;

    int numberOfSections(TableView*) override { return int(counts.size()); }
    int numberOfRows(TableView*, int section) override { return counts[section]; }
    QWidget* cellForRow(TableView*, const IndexPath& ip) override
    {
        ++created;
        auto* cell = new TableViewCell;
        auto* label = new QLabel(QStringLiteral("%1-%2").arg(ip.section).arg(ip.row), cell);
        label->setObjectName(QStringLiteral("text"));
        label->setGeometry(10, 5, 200, 30);
        return cell;
    }
    int heightForRow(TableView*, const IndexPath&) override { return rowHeight; }
    QWidget* viewForFooterInSection(TableView*, int section) override
    {
        return section == 0 ? sectionFooter : nullptr;
    }
    int heightForFooterInSection(TableView*, int section) override
    {
        return section == 0 ? sectionFooterHeight : 0;
    }
};

QString textOf(QWidget* cell)
{
    auto* label = cell ? cell->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
    return label ? label->text() : QString();
}

// Records every look change the state hook is asked for.
class RecordingHeader : public RefreshHeader {
public:
    std::vector<State> shown;
    RecordingHeader() { setComponentHeight(60); }
    void setState(State state) override
    {
        if (state == this->state())
            return;
        RefreshHeader::setState(state);
        shown.push_back(state);
    }
};

class TableViewTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        table = new TableView;
        table->resize(375, 667);
        table->setDataSource(&rows);
    }
    void TearDown() override
    {
        delete table;
        AppTest::TearDown();
    }
    Rows rows;
    TableView* table = nullptr;
};

} // namespace

TEST_F(TableViewTest, AppendingAddsOnlyNewRowsAndKeepsEarlierWidgets)
{
    rows.counts = {10, 3};
    auto* footer = new QWidget;
    rows.sectionFooter = footer;
    rows.sectionFooterHeight = 20;
    auto* tableFooter = new QWidget;
    tableFooter->resize(375, 30);
    table->setTableFooterView(tableFooter);
    table->reloadData();
    ASSERT_EQ(rows.created, 13);

    std::vector<QPointer<QWidget>> before;
    for (int r = 0; r < 10; ++r)
        before.emplace_back(table->cellForRow({0, r}));
    QPointer<QWidget> laterSection = table->cellForRow({1, 0});

    rows.counts[0] = 20;
    table->appendRows(0, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(rows.created, 23) << "only the ten new rows are made";
    for (int r = 0; r < 10; ++r) {
        ASSERT_TRUE(before[r]);
        EXPECT_EQ(table->cellForRow({0, r}), before[r].data());
        EXPECT_EQ(before[r]->y(), r * 50);
    }
    for (int r = 0; r < 20; ++r) {
        EXPECT_EQ(textOf(table->cellForRow({0, r})), QStringLiteral("0-%1").arg(r));
        EXPECT_EQ(table->rectForRow({0, r}), QRect(0, r * 50, 375, 50));
    }
    // What comes after the section moves down by the ten new rows.
    EXPECT_EQ(footer->y(), 1000);
    ASSERT_TRUE(laterSection);
    EXPECT_EQ(table->cellForRow({1, 0}), laterSection.data());
    EXPECT_EQ(laterSection->y(), 1020);
    EXPECT_EQ(tableFooter->y(), 1020 + 150);
    EXPECT_EQ(table->contentSize().height(), 1020 + 150 + 30);
    EXPECT_EQ(table->totalRowCount(), 23);
}

TEST_F(TableViewTest, AppendingThatDisagreesWithTheDataSourceReloads)
{
    rows.counts = {5};
    table->reloadData();
    QPointer<QWidget> first = table->cellForRow({0, 0});
    rows.counts = {12};
    table->appendRows(0, 5); // the data source has 7 more, not 5
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table->numberOfRows(0), 12);
    EXPECT_FALSE(first) << "a full reload replaces the rows";
    EXPECT_EQ(textOf(table->cellForRow({0, 11})), QStringLiteral("0-11"));
}

TEST_F(TableViewTest, ReloadKeepsWidgetsHandedBackAndDeletesTheRest)
{
    // A screen keeping a fixed row hands the same widget back on reload.
    struct Fixed : Rows {
        QPointer<QWidget> kept;
        QWidget* cellForRow(TableView* t, const IndexPath& ip) override
        {
            if (ip.row == 0) {
                if (!kept)
                    kept = new QLabel(QStringLiteral("fixed"));
                return kept;
            }
            return Rows::cellForRow(t, ip);
        }
    } fixed;
    fixed.counts = {3};
    table->setDataSource(&fixed);
    table->reloadData();
    QPointer<QWidget> other = table->cellForRow({0, 1});
    table->reloadData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fixed.kept);
    EXPECT_EQ(table->cellForRow({0, 0}), fixed.kept.data());
    EXPECT_FALSE(other);
}

TEST_F(TableViewTest, ClickSelectsTheRowUnlessTheFingerDragged)
{
    rows.counts = {5};
    table->reloadData();
    table->show();
    std::vector<IndexPath> selected;
    table->setDidSelectRow([&](const IndexPath& ip) { selected.push_back(ip); });

    QWidget* row3 = table->cellForRow({0, 3});
    auto* label = row3->findChild<QLabel*>(QStringLiteral("text"));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], (IndexPath{0, 3}));
    EXPECT_TRUE(static_cast<TableViewCell*>(row3)->isSelected());
    table->deselectRow({0, 3});
    EXPECT_FALSE(static_cast<TableViewCell*>(row3)->isSelected());

    // When a press turns into a drag the scroller cancels it with a release
    // far outside the row: a scroll, not a selection.
    QWidget* row1 = table->cellForRow({0, 1});
    QTest::mousePress(row1, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(row1, Qt::LeftButton, {}, QPoint(-5000, -5000));
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(TableViewTest, HeaderRefreshesOnlyWhenPulledPastItsHeightAndReleased)
{
    rows.counts = {3};
    table->reloadData();
    struct Case {
        const char* name;
        std::vector<qreal> drags; // pull distances beyond the top while dragging
        RefreshComponent::State whileDragging;
        RefreshComponent::State afterRelease;
        int callbacks;
    };
    const std::vector<Case> cases = {
        {"short pull", {30}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
        {"exactly its height", {60}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
        {"past its height", {61}, RefreshComponent::State::Pulling, RefreshComponent::State::Refreshing, 1},
        {"past then back", {90, 20}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* header = new RecordingHeader;
        int calls = 0;
        header->setRefreshingTarget(table, [&calls] { ++calls; });
        table->setRefreshHeader(header);
        EXPECT_EQ(header->state(), RefreshComponent::State::Idle);

        table->beginDragging();
        for (qreal d : c.drags)
            table->dragTo(-d);
        EXPECT_EQ(header->state(), c.whileDragging);
        table->endDragging();
        EXPECT_EQ(header->state(), c.afterRelease);
        EXPECT_EQ(calls, c.callbacks);
        if (c.afterRelease == RefreshComponent::State::Refreshing) {
            // The header stays in view above the rows while it refreshes.
            EXPECT_EQ(table->contentOffset().y(), -60);
            EXPECT_EQ(table->adjustedInsetTop(), 60);
            EXPECT_EQ(header->geometry(), QRect(0, 0, 375, 60));
            header->endRefreshing();
            EXPECT_EQ(header->state(), RefreshComponent::State::Idle);
            EXPECT_EQ(header->shown, (std::vector<RefreshComponent::State>{
                                         RefreshComponent::State::Idle, RefreshComponent::State::Pulling,
                                         RefreshComponent::State::Refreshing, RefreshComponent::State::Idle}));
        }
        EXPECT_EQ(table->contentOffset().y(), 0) << "the list settles at its top";
        EXPECT_EQ(table->adjustedInsetTop(), 0);
    }
}

TEST_F(TableViewTest, HeaderBeginsByCodeOnceAndForgetsADeadTarget)
{
    rows.counts = {3};
    table->reloadData();
    auto* header = new RecordingHeader;
    table->setRefreshHeader(header);
    auto* target = new QObject;
    int calls = 0;
    header->setRefreshingTarget(target, [&calls] { ++calls; });

    header->beginRefreshing();
    header->beginRefreshing();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(table->contentOffset().y(), -60);
    header->endRefreshing();
    EXPECT_EQ(table->contentOffset().y(), 0);

    delete target;
    header->beginRefreshing();
    EXPECT_EQ(calls, 1) << "the screen that asked is gone";
    EXPECT_EQ(header->state(), RefreshComponent::State::Refreshing);
}

TEST_F(TableViewTest, FooterLoadsAtTheEndUntilThereIsNoMoreData)
{
    rows.counts = {30}; // 1500 of content in a 667 high list
    table->reloadData();
    auto* footer = new RefreshAutoFooter;
    int calls = 0;
    footer->setRefreshingTarget(table, [&calls] { ++calls; });
    table->setRefreshFooter(footer);
    const qreal end = 1500 + footer->componentHeight() - 667;
    EXPECT_EQ(table->maximumOffsetY(), end);

    table->setContentOffset(QPointF(0, end - 1));
    EXPECT_EQ(footer->state(), RefreshComponent::State::Idle) << "not wholly in view yet";
    table->setContentOffset(QPointF(0, end));
    EXPECT_EQ(footer->state(), RefreshComponent::State::Refreshing);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(footer->y(), 667 - footer->componentHeight()) << "right under the last row";

    // The next page arrives.
    rows.counts = {40};
    table->appendRows(0, 10);
    footer->endRefreshing();
    EXPECT_EQ(footer->state(), RefreshComponent::State::Idle);
    table->setContentOffset(QPointF(0, end + 100));
    EXPECT_EQ(calls, 1);

    // The last page: the end no longer loads.
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    EXPECT_EQ(calls, 2);
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->state(), RefreshComponent::State::NoMoreData);
    table->setContentOffset(QPointF(0, 0));
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    EXPECT_EQ(calls, 2);
    footer->beginRefreshing();
    EXPECT_EQ(calls, 3) << "code may still load";
    footer->endRefreshingWithNoMoreData();

    // A pull-down refresh resets it.
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), RefreshComponent::State::Idle);
    table->setContentOffset(QPointF(0, 0));
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    EXPECT_EQ(calls, 4);
}

TEST_F(TableViewTest, FooterOfAShortListWaitsForADragUp)
{
    struct Case {
        const char* name;
        int rows;
        bool hidden;
        qreal dragTo;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"short list dragged up", 5, false, 30, true},
        {"short list pulled down", 5, false, -30, false},
        {"empty list dragged up", 0, false, 30, false},
        {"hidden footer", 5, true, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.counts = {c.rows};
        table->reloadData();
        auto* footer = new RefreshAutoFooter;
        int calls = 0;
        footer->setRefreshingTarget(table, [&calls] { ++calls; });
        table->setRefreshFooter(footer);
        footer->setHidden(c.hidden);
        EXPECT_EQ(table->adjustedInsetBottom(), c.hidden ? 0 : footer->componentHeight());

        table->setContentOffset(QPointF(0, 10)); // scrolling alone starts nothing here
        EXPECT_EQ(calls, 0);
        table->scrollToTop();
        table->beginDragging();
        table->dragTo(c.dragTo);
        table->endDragging();
        EXPECT_EQ(calls, c.loads ? 1 : 0);
        EXPECT_EQ(footer->isRefreshing(), c.loads);
    }
}

TEST_F(TableViewTest, OffsetStaysInRangeWhenTheContentShrinks)
{
    rows.counts = {30};
    table->reloadData();
    table->setContentOffset(QPointF(0, 800));
    rows.counts = {15};
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y(), 750 - 667);
    table->scrollToTop();
    EXPECT_EQ(table->contentOffset().y(), 0);
    table->setContentInset(QMargins(0, 20, 0, 0));
    table->scrollToTop();
    EXPECT_EQ(table->contentOffset().y(), -20);
    EXPECT_EQ(table->contentView()->y(), 20);
}
