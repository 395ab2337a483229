/*
 * Tests for TableView, covering several behaviours: row widgets made only near the screen, reuse
 * through identifiers, appending rows, selection and screen-reader presses tied to the row rather
 * than the widget, and the refresh header and footer states. They also check offset clamping and
 * gesture cleanup. Rows counts every widget it is asked for, while ReusingRows dequeues or makes
 * NumberRow widgets and counts any that arrive still showing old data. scrollThrough walks a table
 * from top to end and checks every live row's text and geometry. The fixture gives each test a
 * fresh 375 by 667 table fed by a Rows, and deletes it afterwards.
 */
#include "platform/table/RefreshComponent.h"
#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/PagingScrollView.h"
#include "support/TestSupport.h"

#include <QGesture>
#include <QGestureRecognizer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <vector>

namespace {

// Rows are labels "section-row"; the data source counts what it is asked for.
class Rows : public TableViewDataSource {
public:
    // One entry per section holding its row count; the default is a single empty section.
    std::vector<int> counts{0};
    int rowHeight = 50;
    // Bumped on every cellForRow call, so a test can tell exactly how many rows the table asked
    // for; Rows never reuses, so this is also the number of widgets made.
    int created = 0;
    // Only section 0 gets this footer and sectionFooterHeight; other sections answer null and 0.
    QWidget* sectionFooter = nullptr;
    int sectionFooterHeight = 0;

    int numberOfSections(TableView*) override { return int(counts.size()); }
    int numberOfRows(TableView*, int section) override { return counts[section]; }
    // Always builds a fresh widget with no reuse identifier; the label named "text" is what textOf
    // reads, so section 1 row 4 reads "1-4".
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

// Answers an empty string for a null widget or one without a "text" label, so a missing row fails
// a text comparison instead of crashing.
QString textOf(QWidget* cell)
{
    auto* label = cell ? cell->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
    return label ? label->text() : QString();
}

// A row kind kept for reuse: it shows a number and counts its resets.
class NumberRow : public TableViewCell {
public:
    QLabel* label;
    int resets = 0;
    // The object name lets textOf find the label just as it does in Rows' widgets.
    NumberRow() : label(new QLabel(this)) { label->setObjectName(QStringLiteral("text")); }
    // Clearing the text and the accessible name here is what lets ReusingRows' stale count catch
    // any widget the table hands back without calling this; resets counts the calls.
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        label->clear();
        setAccessibleName(QString());
        ++resets;
    }
};

// Rows written as every list screen writes them: dequeue, else make.
class ReusingRows : public TableViewDataSource {
public:
    int count = 0;
    int height = 50;
    bool dequeue = true;
    int made = 0;
    // A freshly made NumberRow has empty text and is not selected, so only a reused widget that
    // was not reset can raise this.
    int stale = 0; // rows handed out still showing an earlier record

    int numberOfRows(TableView*, int) override { return count; }
    QWidget* cellForRow(TableView* table, const IndexPath& ip) override
    {
        // The static_cast assumes every widget queued under "number" is a NumberRow, which holds
        // as long as only this data source and registered factories use that identifier.
        auto* cell = dequeue ? static_cast<NumberRow*>(table->dequeueReusableCell(QStringLiteral("number"))) : nullptr;
        if (!cell) {
            cell = new NumberRow;
            cell->setReuseIdentifier(QStringLiteral("number"));
            ++made;
        }
        if (!cell->label->text().isEmpty() || cell->isSelected())
            ++stale;
        cell->label->setText(QString::number(ip.row));
        // This per-row accessible name is what the screen-reader test searches for.
        cell->setAccessibleName(QStringLiteral("第%1行").arg(ip.row));
        return cell;
    }
    int heightForRow(TableView*, const IndexPath&) override { return height; }
};

// Scrolls from top to end in steps; checks that each row with a widget
// shows its own number where it belongs. Answers how many rows had widgets
// at most.
int scrollThrough(TableView* table, qreal step)
{
    int most = 0;
    // Each step is clamped to maximumOffsetY so the last pass lands exactly at the end: with a
    // maximum of 833 and a step of 300 the offsets are 0, 300, 600 and 833.
    for (qreal y = table->minimumOffsetY();; y += step) {
        table->setContentOffset(QPointF(0, qMin(y, table->maximumOffsetY())));
        // most keeps the peak count of visible rows, which callers use as the bound for how many
        // widgets reuse should need.
        const QList<IndexPath> live = table->indexPathsForVisibleRows();
        most = qMax(most, int(live.size()));
        for (const IndexPath& ip : live) {
            QWidget* row = table->cellForRow(ip);
            // A visible row without a widget reads as an empty string here and fails.
            EXPECT_EQ(textOf(row), QString::number(ip.row));
            if (row)
                EXPECT_EQ(row->geometry(), table->rectForRow(ip));
        }
        // The break comes after the checks, so the final end position is verified too.
        if (y >= table->maximumOffsetY())
            break;
    }
    return most;
}

// Records every look change the state hook is asked for.
class RecordingHeader : public RefreshHeader {
public:
    // Only real changes are recorded, because setState returns early when the state is unchanged.
    std::vector<State> shown;
    // The 60-point height is what the refresh tests expect in offsets, insets and geometry.
    RecordingHeader() { setComponentHeight(60); }
    void setState(State state) override
    {
        if (state == this->state())
            return;
        RefreshHeader::setState(state);
        shown.push_back(state);
    }
};

// The type Qt hands the next gesture recognizer: every registration takes
// one, and Qt keeps every recognizer until the process ends.
int nextGestureType()
{
    // Probe recognises nothing; it exists only to obtain a gesture type number.
    class Probe : public QGestureRecognizer {
    public:
        QGesture* create(QObject*) override { return new QGesture; }
        Result recognize(QGesture*, QObject*, QEvent*) override { return Ignore; }
    };
    // Registering and at once unregistering uses up one type number, so two calls with nothing
    // registered in between answer consecutive numbers.
    const Qt::GestureType type = QGestureRecognizer::registerRecognizer(new Probe);
    QGestureRecognizer::unregisterRecognizer(type);
    return int(type);
}

class TableViewTest : public testsupport::AppTest {
protected:
    // The 375 width shows up in every expected row rect below.
    void SetUp() override
    {
        AppTest::SetUp();
        table = new TableView;
        table->resize(375, 667);
        table->setDataSource(&rows);
    }
    void TearDown() override
    {
        // The table is deleted before the base teardown, while the application the base provides
        // still exists.
        delete table;
        AppTest::TearDown();
    }
    Rows rows;
    TableView* table = nullptr;
};

} // namespace

TEST_F(TableViewTest, AppendingAddsOnlyNewRowsAndKeepsEarlierWidgets)
{
    // Section 0 is 10 rows of 50, its footer sits at 500 with a height of 20, section 1 fills 520
    // to 670, and the table footer adds 30. All 700 points lie within the screen plus half a
    // screen, so all 13 rows are made.
    rows.counts = {10, 3};
    auto* footer = new QWidget;
    rows.sectionFooter = footer;
    rows.sectionFooterHeight = 20;
    auto* tableFooter = new QWidget;
    tableFooter->resize(375, 30);
    table->setTableFooterView(tableFooter);
    table->reloadData();
    ASSERT_EQ(rows.created, 13);

    // QPointers turn null if the table deletes a widget, which is how the test proves the earlier
    // widgets survive.
    std::vector<QPointer<QWidget>> before;
    for (int r = 0; r < 10; ++r)
        before.emplace_back(table->cellForRow({0, r}));
    QPointer<QWidget> laterSection = table->cellForRow({1, 0});
    ASSERT_TRUE(laterSection);

    rows.counts[0] = 20;
    // The appended count must match the data source's change from 10 to 20 rows, or the table
    // reloads instead.
    table->appendRows(0, 10);
    // Deferred deletions are flushed so that any widget the append deleted would show up as a null
    // QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The ten new rows come into view, being within half a screen below it.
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
    // What comes after the section moves down by the ten new rows; the later
    // section's rows are out of reach now, kept (they have no identifier).
    EXPECT_EQ(footer->y(), 1000);
    // Section 1 starts at 1000 plus the 20-point footer.
    EXPECT_EQ(table->rectForRow({1, 0}), QRect(0, 1020, 375, 50));
    // At 1020 the row lies beyond the 667 screen plus half a screen, so it has no widget at the
    // top.
    EXPECT_EQ(table->cellForRow({1, 0}), nullptr);
    // Three rows of 50 follow 1020, putting the table footer at 1170 and the content height at
    // 1200.
    EXPECT_EQ(tableFooter->y(), 1020 + 150);
    EXPECT_EQ(table->contentSize().height(), 1020 + 150 + 30);
    // 20 rows in section 0 plus 3 in section 1.
    EXPECT_EQ(table->totalRowCount(), 23);
    // The end offset is 1200 - 667 = 533; the kept widget comes back into use without a new
    // cellForRow widget.
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    ASSERT_TRUE(laterSection);
    EXPECT_EQ(table->cellForRow({1, 0}), laterSection.data());
    EXPECT_EQ(laterSection->y(), 1020);
    EXPECT_EQ(rows.created, 23);
}

TEST_F(TableViewTest, ATenThousandRowListHasWidgetsOnlyNearTheScreen)
{
    ReusingRows reusing;
    reusing.count = 10000;
    table->setDataSource(&reusing);
    table->reloadData();
    // 10000 rows of 50 each.
    EXPECT_EQ(table->contentSize().height(), 500000);
    EXPECT_EQ(table->rectForRow({0, 9999}), QRect(0, 499950, 375, 50));
    // Row 5000 at 250000 is far past the screen, so it has no widget.
    EXPECT_EQ(table->cellForRow({0, 5000}), nullptr) << "far off screen";
    // The screen and half a screen below it.
    EXPECT_LE(reusing.made, 1000 / 50 + 1);

    const int most = scrollThrough(table, 300);
    // After scrolling the whole list, widgets made stay within one more than the most ever visible
    // at once.
    EXPECT_LE(reusing.made, most + 1) << "rows that left the screen are reused";
    EXPECT_EQ(reusing.stale, 0) << "a reused row is reset before it is handed out";
    // The content view never holds more NumberRows than were made, so reused widgets are not
    // duplicated.
    EXPECT_LE(table->contentView()->findChildren<NumberRow*>().size(), reusing.made);
    EXPECT_FALSE(table->cellForRow({0, 0}));
    EXPECT_EQ(textOf(table->cellForRow({0, 9999})), "9999");

    // A data source that never dequeues still works, and what it leaves
    // behind does not grow with the list.
    reusing.dequeue = false;
    table->scrollToTop();
    scrollThrough(table, 300);
    // Flushed so that widgets the table scheduled for deletion are gone before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The bound depends only on the peak visible count, not on the 10000 rows.
    EXPECT_LE(table->contentView()->findChildren<NumberRow*>().size(), 3 * most + 8);
}

TEST_F(TableViewTest, RowsWithoutAnIdentifierStayWithTheirRow)
{
    rows.counts = {100};
    table->reloadData();
    // Rows made by the first reload, before any scrolling.
    const int made = rows.created;
    QPointer<QWidget> first = table->cellForRow({0, 0});
    ASSERT_TRUE(first);

    // The end is 100 * 50 - 667 = 4333, well away from row 0.
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    const int madeAtTheEnd = rows.created;
    EXPECT_GT(madeAtTheEnd, made);
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
    ASSERT_TRUE(first) << "kept, not deleted";
    // Rows without an identifier are hidden when they leave the screen, not deleted or handed to
    // other rows.
    EXPECT_TRUE(first->isHidden());
    table->scrollToTop();
    // Back at the top, row 0 gets its own earlier widget, shown again and still reading "0-0".
    EXPECT_EQ(table->cellForRow({0, 0}), first.data());
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(textOf(first), "0-0");
    EXPECT_EQ(rows.created, madeAtTheEnd) << "a kept row is not made again";
}

TEST_F(TableViewTest, ARegisteredRowKindIsMadeByTheTable)
{
    // Relies on the registered factory: dequeueReusableCell is expected never to answer null once
    // "number" is registered, and the widget comes back carrying that identifier.
    struct Registered : ReusingRows {
        QWidget* cellForRow(TableView* table, const IndexPath& ip) override
        {
            auto* cell = static_cast<NumberRow*>(table->dequeueReusableCell(QStringLiteral("number")));
            EXPECT_TRUE(cell);
            EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("number"));
            cell->label->setText(QString::number(ip.row));
            return cell;
        }
    } registered;
    registered.count = 500;
    int made = 0;
    // made counts factory calls, the only way widgets appear in this test.
    table->registerCell(QStringLiteral("number"), [&made] {
        ++made;
        return new NumberRow;
    });
    table->setDataSource(&registered);
    table->reloadData();
    const int most = scrollThrough(table, 200);
    // Reuse keeps the factory calls within one more than the peak visible rows over 500 rows.
    EXPECT_LE(made, most + 1);
}

TEST_F(TableViewTest, SelectionBelongsToTheRowNotToTheWidget)
{
    ReusingRows reusing;
    reusing.count = 1000;
    table->setDataSource(&reusing);
    table->reloadData();
    std::vector<IndexPath> taps;
    table->setDidSelectRow([&](const IndexPath& ip) { taps.push_back(ip); });
    // tapRow both calls the didSelectRow handler and marks row 2's widget selected.
    table->tapRow({0, 2});
    ASSERT_EQ(taps.size(), 1u);
    QPointer<TableViewCell> selected = static_cast<TableViewCell*>(table->cellForRow({0, 2}));
    ASSERT_TRUE(selected && selected->isSelected());

    // Scrolled away, its widget shows other rows, unselected.
    scrollThrough(table, 400);
    // No widget reached the data source still selected, so the selection was cleared on reuse.
    EXPECT_EQ(reusing.stale, 0);
    for (const IndexPath& ip : table->indexPathsForVisibleRows())
        EXPECT_FALSE(static_cast<TableViewCell*>(table->cellForRow(ip))->isSelected()) << ip.row;
    // Back in view it is selected again, whichever widget shows it.
    table->scrollToTop();
    auto* again = static_cast<TableViewCell*>(table->cellForRow({0, 2}));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
}

TEST_F(TableViewTest, RowsOfATappableListArePressedByAScreenReader)
{
    ReusingRows reusing;
    reusing.count = 50;
    table->setDataSource(&reusing);
    table->reloadData();
    // Shown so the accessibility tree exists for the screen-reader helpers.
    table->show();
    std::vector<IndexPath> taps;
    table->setDidSelectRow([&](const IndexPath& ip) { taps.push_back(ip); });

    // The widget is found by the accessible name the data source set and pressed as a Button,
    // which must reach didSelectRow for row 3.
    EXPECT_TRUE(testsupport::pressAccessible(table, QStringLiteral("第3行"), QAccessible::Button));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (IndexPath{0, 3}));

    // A reused widget presses the row it shows now.
    testsupport::scrollToRow(table, {0, 40});
    // After scrolling to row 40, row 3's widget was reset and renamed, so the old name is gone.
    EXPECT_FALSE(testsupport::findAccessible(table, QStringLiteral("第3行")));
    EXPECT_TRUE(testsupport::pressAccessible(table, QStringLiteral("第40行")));
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[1], (IndexPath{0, 40}));
}

TEST_F(TableViewTest, RowsKeepTheirPlaceAsRowsArriveAndFollowTheWidth)
{
    struct WidthRows : ReusingRows {
        // Height is a fifth of the width: 375 gives 75, so row 10 starts at 750.
        int heightForRow(TableView* table, const IndexPath&) override { return table->width() / 5; }
    } sized;
    sized.count = 100;
    table->setDataSource(&sized);
    table->reloadData();
    table->show();
    EXPECT_EQ(table->rectForRow({0, 10}), QRect(0, 750, 375, 75));

    // At 1000 the screen covers 1000 to 1667, which includes row 15 at 1125.
    table->setContentOffset(QPointF(0, 1000));
    QPointer<QWidget> shown = table->cellForRow({0, 15});
    ASSERT_TRUE(shown);
    sized.count = 200;
    table->appendRows(0, 100);
    // Appending below does not move the offset or replace the row on screen.
    EXPECT_EQ(table->contentOffset().y(), 1000);
    EXPECT_EQ(table->cellForRow({0, 15}), shown.data());
    EXPECT_EQ(shown->y(), 15 * 75);

    // At width 500 each row is 100 high, so row 10 moves to 1000 and 200 rows make 20000.
    table->resize(500, 667);
    EXPECT_EQ(table->rectForRow({0, 10}), QRect(0, 1000, 500, 100));
    EXPECT_EQ(table->contentSize().height(), 200 * 100);
    for (const IndexPath& ip : table->indexPathsForVisibleRows())
        EXPECT_EQ(table->cellForRow(ip)->geometry(), table->rectForRow(ip));
}

TEST_F(TableViewTest, AppendingThatDisagreesWithTheDataSourceReloads)
{
    rows.counts = {5};
    table->reloadData();
    QPointer<QWidget> first = table->cellForRow({0, 0});
    rows.counts = {12};
    // The count grew from 5 to 12, so the claimed 5 disagrees and the table falls back to a full
    // reload.
    table->appendRows(0, 5); // the data source has 7 more, not 5
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table->numberOfRows(0), 12);
    // The old row 0 widget is deleted by that reload.
    EXPECT_FALSE(first) << "a full reload replaces the rows";
    EXPECT_EQ(textOf(table->cellForRow({0, 11})), QStringLiteral("0-11"));
}

TEST_F(TableViewTest, ReloadKeepsWidgetsHandedBackAndDeletesTheRest)
{
    // A screen keeping a fixed row hands the same widget back on reload.
    struct Fixed : Rows {
        // QPointer lets the screen notice if the table ever deleted its fixed widget and make a
        // new one.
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
    // Flushed so that the deferred deletion of rows not handed back takes effect before the
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fixed.kept);
    EXPECT_EQ(table->cellForRow({0, 0}), fixed.kept.data());
    // Row 1's widget from the first load was not returned again, so the reload deleted it.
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
    // The click lands on the child label, so the press must reach the row through its child.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], (IndexPath{0, 3}));
    EXPECT_TRUE(static_cast<TableViewCell*>(row3)->isSelected());
    // Deselecting by index path clears the widget's selected look.
    table->deselectRow({0, 3});
    EXPECT_FALSE(static_cast<TableViewCell*>(row3)->isSelected());

    // When a press turns into a drag the scroller cancels it with a release
    // far outside the row: a scroll, not a selection.
    QWidget* row1 = table->cellForRow({0, 1});
    QTest::mousePress(row1, Qt::LeftButton, {}, QPoint(5, 5));
    // The release far outside the row is taken as a cancelled press, so no second selection is
    // recorded.
    QTest::mouseRelease(row1, Qt::LeftButton, {}, QPoint(-5000, -5000));
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(TableViewTest, HeaderRefreshesOnlyWhenPulledPastItsHeightAndReleased)
{
    rows.counts = {3};
    table->reloadData();
    // Each case lists pull distances applied in order, then the expected state while dragging,
    // after release, and how many callbacks fired.
    struct Case {
        const char* name;
        std::vector<qreal> drags; // pull distances beyond the top while dragging
        RefreshComponent::State whileDragging;
        RefreshComponent::State afterRelease;
        int callbacks;
    };
    // The header is 60 high, so a pull of exactly 60 stays Idle and only 61 passes it; 90 then
    // back to 20 ends Idle.
    const std::vector<Case> cases = {
        {"short pull", {30}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
        {"exactly its height", {60}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
        {"past its height", {61}, RefreshComponent::State::Pulling, RefreshComponent::State::Refreshing, 1},
        {"past then back", {90, 20}, RefreshComponent::State::Idle, RefreshComponent::State::Idle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new header each pass starts at Idle with an empty record; setRefreshHeader replaces
        // the previous one on the table.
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
            // The record runs from Idle through Pulling and Refreshing back to Idle, each change
            // once.
            EXPECT_EQ(header->shown, (std::vector<RefreshComponent::State>{
                                         RefreshComponent::State::Idle, RefreshComponent::State::Pulling,
                                         RefreshComponent::State::Refreshing, RefreshComponent::State::Idle}));
        }
        // Every case, refreshed or not, ends back at offset 0 with no added inset.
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
    // A second begin while already refreshing does not call the target again.
    header->beginRefreshing();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(header->isRefreshing());
    // Beginning by code also scrolls the header into view at -60.
    EXPECT_EQ(table->contentOffset().y(), -60);
    header->endRefreshing();
    EXPECT_EQ(table->contentOffset().y(), 0);

    // With its target deleted, the header still enters Refreshing but calls nothing.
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
    // The end offset counts the footer's own height below 1500 of rows.
    const qreal end = 1500 + footer->componentHeight() - 667;
    EXPECT_EQ(table->maximumOffsetY(), end);

    // One point short, the footer is not wholly in view and stays Idle.
    table->setContentOffset(QPointF(0, end - 1));
    EXPECT_EQ(footer->state(), RefreshComponent::State::Idle) << "not wholly in view yet";
    table->setContentOffset(QPointF(0, end));
    EXPECT_EQ(footer->state(), RefreshComponent::State::Refreshing);
    EXPECT_EQ(calls, 1);
    // The footer sits at content y 1500, and 1500 - end = 667 - its height, which places it at the
    // bottom of the screen.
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
    // In NoMoreData, reaching the end again starts nothing.
    table->setContentOffset(QPointF(0, table->maximumOffsetY()));
    EXPECT_EQ(calls, 2);
    // Code can still begin a load even in NoMoreData.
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
    // Five rows make 250 of content, shorter than the screen, so only an upward drag can ask for
    // more; an empty list never loads, and neither does a hidden footer.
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
        // A visible footer adds its own height to the bottom inset.
        EXPECT_EQ(table->adjustedInsetBottom(), c.hidden ? 0 : footer->componentHeight());

        table->setContentOffset(QPointF(0, 10)); // scrolling alone starts nothing here
        EXPECT_EQ(calls, 0);
        table->scrollToTop();
        table->beginDragging();
        // Positive values drag the content up, negative values pull it down.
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
    // 30 rows make 1500, so 800 is in range at first.
    table->setContentOffset(QPointF(0, 800));
    rows.counts = {15};
    // At 15 rows the content is 750, so the offset is clamped to 750 - 667 = 83.
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y(), 750 - 667);
    table->scrollToTop();
    EXPECT_EQ(table->contentOffset().y(), 0);
    // With a top inset of 20, the top offset becomes -20 and the content view sits 20 down.
    table->setContentInset(QMargins(0, 20, 0, 0));
    table->scrollToTop();
    EXPECT_EQ(table->contentOffset().y(), -20);
    EXPECT_EQ(table->contentView()->y(), 20);
}

TEST_F(TableViewTest, ADragScrollsAndClosedViewsLeaveNoGestureBehind)
{
    auto* window = new QWidget;
    window->resize(375, 667);
    table->setParent(window);
    rows.counts = {100};
    table->reloadData();
    window->show();
    // The start point in table coordinates is needed for the moves, which are sent to the table
    // itself.
    const QPoint start = table->cellForRow({0, 8})->mapTo(table, QPoint(50, 20));
    QTest::mousePress(table->cellForRow({0, 8}), Qt::LeftButton, {}, QPoint(50, 20));
    // Twenty moves of 10 points drag the finger 200 points up.
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(table, start - QPoint(0, step * 10));
    // The scroller moves the list on its own animation ticks.
    EXPECT_TRUE(testsupport::waitUntil([&] { return table->contentOffset().y() >= 150; }, 2000))
        << "the finger's drag moved the list";
    QTest::mouseRelease(table, Qt::LeftButton, {}, start - QPoint(0, 200));

    // Screens come and go: their lists and paged strips take no gesture of
    // their own, and leave none behind.
    auto openAndClose = [&] {
        auto* list = new TableView(window);
        auto* strip = new PagingScrollView(window);
        list->setGeometry(0, 0, 375, 300);
        strip->setGeometry(0, 300, 375, 100);
        list->show();
        strip->show();
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(20, 20));
        delete list;
        delete strip;
    };
    // One screen is opened and closed before the baseline is taken, so a registration made only
    // the first time is not counted.
    openAndClose();
    const int typeBefore = nextGestureType();
    const qsizetype gesturesBefore = qApp->findChildren<QGesture*>().size();
    for (int screen = 0; screen < 5; ++screen)
        openAndClose();
    // Exactly one more type means only the probe's own registration happened across the five
    // screens.
    EXPECT_EQ(nextGestureType(), typeBefore + 1) << "no gesture recognizer was added for a view";
    EXPECT_EQ(qApp->findChildren<QGesture*>().size(), gesturesBefore);
    // The table is detached first because the fixture deletes it in TearDown; deleting the window
    // would otherwise delete it twice.
    table->setParent(nullptr);
    delete window;
}
