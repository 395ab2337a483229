// The merchants filter menu on its own: what it asks its data source, what it
// tells its delegate for each pick, and how its panels open and close.
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardNavigation.h"
#include "stores/merchants/YMDropMenuView.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <vector>

using testsupport::AppTest;

namespace {

// Two categories with two and three sub-categories, three districts with
// one, two and four streets, and `sortRows` sort orders.
class FakeMenuSource : public YMDropMenuViewDataSource, public YMDropMenuViewDelegate {
public:
    int sortRows = 2;
    std::vector<YMIndexPath> picks;

    int dropMenuViewNumberWithIndexPath(YMDropMenuView*, const std::optional<YMIndexPath>& path) override
    {
        if (!path)
            return 0;
        static const int second[2][3] = {{2, 3, 0}, {1, 2, 4}};
        if (path->column == 2)
            return path->row < 0 ? sortRows : 0;
        if (path->row < 0)
            return path->column == 0 ? 2 : 3;
        return second[path->column][path->row];
    }

    QString dropMenuViewTitleWithIndexPath(YMDropMenuView*, const YMIndexPath& path) override
    {
        return QStringLiteral("%1/%2/%3").arg(path.column).arg(path.row).arg(path.item);
    }

    void dropMenuViewDidSelectWithIndexPath(YMDropMenuView*, const YMIndexPath& path) override { picks.push_back(path); }
};

class DropMenuTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        host = testsupport::showKeyWindow();
        menu = new YMDropMenuView(host);
        menu->setDataSource(&source);
        menu->setDelegate(&source);
        menu->show();
        menu->reloadLeftTableView1();
        menu->reloadCenterTableView1();
        menu->reloadRightTableView1();
    }

    void TearDown() override
    {
        delete menu;
        AppTest::TearDown();
    }

    void finishAnimations()
    {
        for (QAbstractAnimation* animation : menu->findChildren<QAbstractAnimation*>())
            animation->setCurrentTime(animation->totalDuration());
        QCoreApplication::processEvents();
    }

    TableView* firstList(int column) const
    {
        return column == 0 ? menu->leftTableView1() : column == 1 ? menu->centerTableView1() : menu->rightTableView1();
    }
    TableView* secondList(int column) const
    {
        return column == 0 ? menu->leftTableView2() : menu->centerTableView2();
    }

    // A row tapped as a finger would, its column's panel opened first when shut.
    void pick(TableView* list, int column, int row)
    {
        if (!menu->isOpen(column)) {
            QTest::mouseClick(menu->titleButton(column), Qt::LeftButton);
            finishAnimations();
        }
        QWidget* cell = list->cellForRow({0, row});
        ASSERT_NE(cell, nullptr) << "row " << row;
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        QCoreApplication::processEvents();
    }

    QWidget* host = nullptr;
    YMDropMenuView* menu = nullptr;
    FakeMenuSource source;
};

TEST_F(DropMenuTest, EachColumnKeepsItsOwnPickAndTellsTheDelegate)
{
    struct Step {
        const char* name;
        int column;
        bool second; // a second-list row
        int row;
        YMIndexPath told;
        bool staysOpen;
        int rows[2]; // second-list rows of columns 0 and 1 afterwards
    };
    const Step steps[] = {
        {"category row 1 fills its second list", 0, false, 1, {0, 1, -1, -1}, true, {3, 0}},
        {"district row 2 leaves the category's row alone", 1, false, 2, {1, 2, -1, -1}, true, {3, 4}},
        // With one shared row, this would have been told row 2 of the district pick.
        {"a sub-category is of the category's own row", 0, true, 2, {0, 1, 2, -1}, false, {3, 4}},
        {"a street is of the district's own row", 1, true, 3, {1, 2, 3, -1}, false, {3, 4}},
        {"a sort order", 2, false, 1, {2, 1, -1, -1}, false, {3, 4}},
        {"the first district row addresses its own streets", 1, false, 0, {1, 0, -1, -1}, true, {3, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pick(step.second ? secondList(step.column) : firstList(step.column), step.column, step.row);
        ASSERT_FALSE(source.picks.empty());
        EXPECT_EQ(source.picks.back(), step.told);
        finishAnimations();
        EXPECT_EQ(menu->isOpen(step.column), step.staysOpen);
        EXPECT_EQ(menu->leftTableView2()->numberOfRows(0), step.rows[0]);
        EXPECT_EQ(menu->centerTableView2()->numberOfRows(0), step.rows[1]);
        // The column's title is the picked row's.
        EXPECT_EQ(menu->title(step.column), source.dropMenuViewTitleWithIndexPath(menu, step.told));
    }
    EXPECT_EQ(menu->currSelectRow(0), 1);
    EXPECT_EQ(menu->currSelectItem(0), 2);
    EXPECT_EQ(menu->currSelectRow(1), 0);
    EXPECT_EQ(menu->currSelectItem(1), -1); // a first-list pick forgets the street
    EXPECT_EQ(menu->currSelectRow(2), 1);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(menu->currSelectRank(column), -1) << "no list has a third level";
}

TEST_F(DropMenuTest, PanelsOpenCloseAndSwitch)
{
    // Before any first-list pick the second lists ask for nothing.
    EXPECT_EQ(menu->leftTableView2()->numberOfRows(0), 0);
    EXPECT_EQ(menu->centerTableView2()->numberOfRows(0), 0);

    QTest::mouseClick(menu->titleButton(YMDropMenuView::SortColumn), Qt::LeftButton);
    finishAnimations();
    EXPECT_TRUE(menu->isRightOpen());
    EXPECT_EQ(menu->rightTableView1()->height(), 2 * YMDropMenuView::kRowHeight);
    EXPECT_GT(menu->height(), YMDropMenuView::kHeight); // covers the screen below the strip

    // Another title switches panels; the first one's lists fold away.
    QTest::mouseClick(menu->titleButton(YMDropMenuView::DistrictColumn), Qt::LeftButton);
    finishAnimations();
    EXPECT_TRUE(menu->isCenterOpen());
    EXPECT_FALSE(menu->isRightOpen());
    EXPECT_EQ(menu->rightTableView1()->height(), 0);
    EXPECT_EQ(menu->centerTableView1()->height(), YMDropMenuView::kMaxListHeight);

    // The open title again closes the menu down to its strip.
    QTest::mouseClick(menu->titleButton(YMDropMenuView::DistrictColumn), Qt::LeftButton);
    finishAnimations();
    EXPECT_FALSE(menu->isCenterOpen());
    EXPECT_EQ(menu->height(), YMDropMenuView::kHeight);

    // A long sort list stops at 300 and scrolls.
    source.sortRows = 9;
    menu->reloadRightTableView1();
    QTest::mouseClick(menu->titleButton(YMDropMenuView::SortColumn), Qt::LeftButton);
    finishAnimations();
    EXPECT_EQ(menu->rightTableView1()->height(), YMDropMenuView::kMaxListHeight);

    // The dimmed background closes it too.
    QTest::mouseClick(menu->bgButton(), Qt::LeftButton, {}, QPoint(10, menu->bgButton()->height() - 10));
    finishAnimations();
    EXPECT_FALSE(menu->isRightOpen());
    EXPECT_EQ(menu->height(), YMDropMenuView::kHeight);
}



// A screen reader's user opens a panel, hears its rows as buttons and picks
// one; a shut menu offers no background to close.
TEST_F(DropMenuTest, RowsAreButtonsAReaderCanPress)
{
    EXPECT_EQ(testsupport::findAccessible(host, QStringLiteral("关闭筛选")), nullptr);
    ASSERT_TRUE(testsupport::pressAccessible(host, menu->title(YMDropMenuView::SortColumn)));
    finishAnimations();
    ASSERT_TRUE(menu->isRightOpen());
    EXPECT_NE(testsupport::findAccessible(host, QStringLiteral("关闭筛选"), QAccessible::Button), nullptr);

    const QString row = source.dropMenuViewTitleWithIndexPath(menu, {2, 1, -1, -1});
    ASSERT_TRUE(testsupport::pressAccessible(host, row, QAccessible::Button));
    ASSERT_FALSE(source.picks.empty());
    EXPECT_EQ(source.picks.back(), (YMIndexPath{2, 1, -1, -1}));
    finishAnimations();
    EXPECT_FALSE(menu->isRightOpen());
    EXPECT_EQ(testsupport::findAccessible(host, QStringLiteral("关闭筛选")), nullptr);
}

// Opened from the keyboard, a panel is heard: its title says it is
// expanded and its list takes the focus; the store list it drops over is
// neither read nor reached by Tab until Escape closes it, the title then
// saying it is collapsed with the focus back on it.
TEST_F(DropMenuTest, AnOpenPanelIsHeardAndCoversTheListForReadersAndKeys)
{
    // The merchants list under the menu, as on its screen.
    auto* list = new QWidget(host);
    list->setGeometry(0, YMDropMenuView::kHeight, host->width(), 300);
    auto* store = new QPushButton(QStringLiteral("粤香茶餐厅"), list);
    store->setGeometry(0, 100, 200, 40);
    list->show();
    menu->raise();
    host->activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([this] { return host->isActiveWindow(); }));
    testsupport::HeldReader reader;

    struct Case {
        const char* name;
        int column;
        int picked; // the column's first-list pick before, -1 for none
        QString focusedRow;
    };
    const Case cases[] = {
        {"categories, nothing picked: the first row", YMDropMenuView::CategoryColumn, -1, QStringLiteral("0/0/-1")},
        {"districts at their pick", YMDropMenuView::DistrictColumn, 2, QStringLiteral("1/2/-1")},
        {"sort orders at their pick", YMDropMenuView::SortColumn, 1, QStringLiteral("2/1/-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.picked >= 0)
            menu->setSelection(c.column, c.picked, -1);
        QAbstractButton* title = menu->titleButton(c.column);
        reader.look(host);
        KeyboardNavigation::giveFocus(title);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(title)->state().expandable);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(title)->state().collapsed);
        ASSERT_TRUE(KeyboardNavigation::instance()->pressFocused());
        finishAnimations();
        ASSERT_TRUE(menu->isOpen(c.column));
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(title)->state().expanded);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(), c.focusedRow);

        reader.look(host);
        EXPECT_FALSE(reader.readable(host).contains(store->text()));
        EXPECT_FALSE(testsupport::HeldReader::readableAfresh(host).contains(store->text()));
        for (int i = 0; i < 12; ++i) {
            KeyboardNavigation::instance()->moveFocus(true);
            EXPECT_NE(QApplication::focusWidget(), store) << "Tab reached the list under the menu";
        }

        ASSERT_TRUE(KeyboardNavigation::instance()->goBack());
        finishAnimations();
        EXPECT_FALSE(menu->isOpen(c.column));
        EXPECT_EQ(QApplication::focusWidget(), title);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(title)->state().collapsed);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(title)->state().expanded);
        reader.look(host);
        EXPECT_TRUE(reader.readable(host).contains(store->text()));
        EXPECT_EQ(reader.leftHidden().join(QLatin1Char('|')).toStdString(), "")
            << reader.showingEvents().join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
