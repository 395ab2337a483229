// The city picker: its tables from the city list and the server, the recent
// cities, the letter index and the search by name, pinyin and initials.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/table/SectionIndexView.h"
#include "platform/table/TableView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedSwitch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/city/ZQCityHeaderView.h"
#include "stores/city/ZQCityNameCell.h"
#include "stores/city/ZQCityPickerController.h"
#include "stores/city/ZQCityPickerSearchResultController.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Path of the district request on the shop server; the district tests script replies for it and
// count its requests.
const QString kAreas = "home/get_area";

// Records what the picker reports to its delegate: chosen city names and chosen district maps in
// the order they arrive. Cancels are ignored, so a test sees only real picks.
struct Told : ZQCityPickerDelegate {
    QStringList cities;
    QList<QVariantMap> areas;
    void cityPickerControllerDidSelectCity(ZQCityPickerController*, const ZQCity& city) override { cities << city.cityName; }
    void cityPickerControllerDidSelectArea(ZQCityPickerController*, const QVariantMap& area) override { areas << area; }
    void cityPickerControllerDidCancel(ZQCityPickerController*) override {}
};

// City names in list order, so a list of cities can be compared with expected names in one
// assertion.
QStringList names(const QList<ZQCity>& cities)
{
    QStringList out;
    for (const ZQCity& city : cities)
        out << city.cityName;
    return out;
}

// Builds every row of one section through cellForRow and reads its name, so it reflects what the
// table would show. It casts each cell to ZQCityNameCell, so it only fits sections made of city
// name cells.
QStringList rowNames(TableView* table, int section)
{
    QStringList out;
    for (int row = 0; row < table->numberOfRows(section); ++row)
        out << static_cast<ZQCityNameCell*>(table->cellForRow({section, row}))->name();
    return out;
}

// Each test gets a fresh shop server, an app delegate whose current city is 深圳市 and a fresh
// delegate recorder; the district request sends that city name.
class CityPickerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // An assertion in SetUp stops the test if the server cannot start, so no test runs against
        // a missing server.
        ASSERT_TRUE(testsupport::startShopServer(server));
        delegate.setCurrentCity("深圳市");
    }

    void TearDown() override
    {
        window.clear();
        AppTest::TearDown();
    }

    // A picker pushed over a root screen, set up as the home page does.
    ZQCityPickerController* open(const QString& locationCityID = {}, const QStringList& hot = {})
    {
        window = new Window;
        window->makeKeyAndVisible();
        navigation = new BaseNavigationController(new ViewController);
        window->setRootViewController(navigation);
        auto* picker = new ZQCityPickerController;
        picker->setDelegate(&told);
        picker->setLocationCityID(locationCityID);
        picker->setHotCitys(hot);
        navigation->pushViewController(picker, false);
        // Taps reach only a window that is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        return picker;
    }

    // The fixture owns the server, the app delegate and the recorder; navigation points at the
    // stack of the window made by the latest open.
    ShopServer server;
    AppDelegate delegate;
    Told told;
    QPointer<Window> window;
    NavigationController* navigation = nullptr;
};

TEST_F(CityPickerTest, CityTableHoldsLocatedRecentHotThenEveryCityByLetter)
{
    // Written before open because the picker reads the recent ids while it opens. The id 2786
    // shows as 东莞市, the unknown id is dropped, and 2755 shows as 广州市.
    UserDefaults::standard().setObject(ZQCityPickerController::kCommonCityKey, QVariantList{"2786", "no-such-id", "2755"});
    // "深圳" finds 深圳市; "广" the first city holding it in list order; unknown names are skipped.
    ZQCityPickerController* picker = open("2755", {"深圳", "火星市", "广", ""});
    TableView* table = picker->leftTableView();

    EXPECT_EQ(picker->title(), "城市选择");
    EXPECT_EQ(picker->currentCity(), "深圳市");
    // The located id 2755 resolves to a single row, 广州市.
    EXPECT_EQ(rowNames(table, ZQCityPickerController::LocationSection), QStringList{"广州市"});
    EXPECT_EQ(rowNames(table, ZQCityPickerController::CommonSection), (QStringList{"东莞市", "广州市"}));
    EXPECT_EQ(rowNames(table, ZQCityPickerController::HotSection), (QStringList{"深圳市", "广安市"}));
    const QList<ZQCityGroup>& groups = picker->data();
    ASSERT_FALSE(groups.isEmpty());
    // The table keeps fixed sections before the letter groups, so the section count is
    // FirstGroupSection plus one section per group.
    EXPECT_EQ(table->numberOfSections(), ZQCityPickerController::FirstGroupSection + groups.size());
    EXPECT_EQ(picker->cityData().size(), 337);
    EXPECT_EQ(rowNames(table, ZQCityPickerController::FirstGroupSection), names(groups.first().arrayCitys));

    QStringList index = picker->arraySection();
    EXPECT_EQ(index.mid(0, 5), (QStringList{SectionIndexView::kSearchSymbol, "定位", "最近", "最热", "A"}));
    // The index holds the search symbol and three labels (定位, 最近, 最热) before one letter per group,
    // hence 4 + groups.size().
    EXPECT_EQ(index.size(), 4 + groups.size());

    // An unknown located city leaves its section empty, header and all.
    ZQCityPickerController* unlocated = open("", {});
    // Opening again builds a new window and picker; with no located id the location section gets
    // zero rows.
    EXPECT_EQ(unlocated->leftTableView()->numberOfRows(ZQCityPickerController::LocationSection), 0);
    // Section 0 is the location section. The test owns the header the picker returns and deletes
    // it afterwards.
    auto* header = qobject_cast<ZQCityHeaderView*>(unlocated->viewForHeaderInSection(unlocated->leftTableView(), 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), "定位城市");
    delete header;
}

TEST_F(CityPickerTest, RecentHeaderShowsOnlyOverRecentCities)
{
    // First use: no recent city, so "最近访问" has neither rows nor header.
    ZQCityPickerController* picker = open("2755", {"深圳"});
    TableView* table = picker->leftTableView();
    const int recent = ZQCityPickerController::CommonSection;
    EXPECT_EQ(table->numberOfRows(recent), 0);
    // An empty recent section returns no header view and zero header height, while the hot section
    // still reserves header space.
    EXPECT_EQ(picker->viewForHeaderInSection(table, recent), nullptr);
    EXPECT_EQ(picker->heightForHeaderInSection(table, recent), 0);
    EXPECT_GT(picker->heightForHeaderInSection(table, ZQCityPickerController::HotSection), 0);

    // After one recent id is stored, a fresh picker shows the recent header with a positive
    // height.
    UserDefaults::standard().setObject(ZQCityPickerController::kCommonCityKey, QVariantList{"2786"});
    picker = open("2755", {"深圳"});
    table = picker->leftTableView();
    auto* header = qobject_cast<ZQCityHeaderView*>(picker->viewForHeaderInSection(table, recent));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), "最近访问");
    EXPECT_GT(picker->heightForHeaderInSection(table, recent), 0);
    delete header;
}

TEST_F(CityPickerTest, LetterIndexJumpsToItsSection)
{
    ZQCityPickerController* picker = open("2755", {"深圳市"});
    TableView* table = picker->leftTableView();
    const QStringList index = picker->arraySection();
    // The index lists "S" after the four fixed entries. The assertion below checks that it comes
    // after "A" at position 4.
    const int s = int(index.indexOf("S"));
    ASSERT_GT(s, 4);

    picker->sectionIndex()->entryButton(s)->click();
    // Index entries are one ahead of table sections because the search symbol has no section. If
    // "S" is entry 20, the table scrolls so that section 19 sits at the top.
    EXPECT_EQ(table->contentOffset().y(), table->rectForSection(s - 1).y());
    auto* header = qobject_cast<ZQCityHeaderView*>(picker->viewForHeaderInSection(table, s - 1));
    EXPECT_EQ(header->title(), "S");
    delete header;

    // The search symbol goes back to the top without choosing a section.
    picker->sectionIndex()->entryButton(0)->click();
    // minimumOffsetY is the topmost scroll position, reached without choosing any section.
    EXPECT_EQ(table->contentOffset().y(), table->minimumOffsetY());
}

// commonCitysAfterChoosing is called statically with a before-list and a chosen id, with no picker
// or storage involved.
TEST_F(CityPickerTest, RecentListKeepsEightMostRecentFirst)
{
    const QStringList eight{"1", "2", "3", "4", "5", "6", "7", "8"};
    struct Case {
        const char* name;
        QStringList before;
        QString chosen;
        QStringList after;
    };
    // The list holds at most eight ids, with the newest first and no repeats. With 1..8 stored,
    // choosing 9 gives 9,1..7, and choosing 5 gives 5,1,2,3,4,6,7,8.
    const QList<Case> cases = {
        {"first ever", {}, "2755", {"2755"}},
        {"the same again keeps one entry", {"2755", "2786"}, "2755", {"2755", "2786"}},
        {"moves to the top", {"2786", "2755"}, "2755", {"2755", "2786"}},
        {"a ninth drops the oldest", eight, "9", {"9", "1", "2", "3", "4", "5", "6", "7"}},
        // Choosing one of a full list keeps the list full (the oldest stays).
        {"one of eight moves up", eight, "5", {"5", "1", "2", "3", "4", "6", "7", "8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZQCityPickerController::commonCitysAfterChoosing(c.before, c.chosen), c.after);
    }
}

TEST_F(CityPickerTest, TappedCityIsToldKeptAsRecentAndThePickerLeaves)
{
    ZQCityPickerController* picker = open("2755", {});
    // The QPointer turns null if the picker is deleted after it is popped, so the comparison below
    // never reads a freed pointer.
    QPointer<ZQCityPickerController> guard(picker);
    TableView* table = picker->leftTableView();
    QWidget* row = table->cellForRow({ZQCityPickerController::LocationSection, 0});
    ASSERT_NE(row, nullptr);
    // The click goes only to a row that is visible on screen, so the test waits until the cell is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }));
    QTest::mouseClick(row, Qt::LeftButton);

    EXPECT_EQ(told.cities, QStringList{"广州市"});
    // The recent list stores the city id (2755), not its name.
    EXPECT_EQ(UserDefaults::standard().arrayForKey(ZQCityPickerController::kCommonCityKey), QVariantList{"2755"});
    // After the pick the picker is no longer on top of the navigation stack.
    EXPECT_NE(navigation->topViewController(), guard.data());

    // The next opening shows it first among the recent cities.
    ZQCityPickerController* next = open();
    EXPECT_EQ(rowNames(next->leftTableView(), ZQCityPickerController::CommonSection), QStringList{"广州市"});
}

// Each case opens a picker, waits for its district request and then reads the district table. The
// whole-city row is prepended whenever the reply holds a list.
TEST_F(CityPickerTest, DistrictTableFromTheServerWithWholeCityFirst)
{
    struct Case {
        const char* name;
        // With no script for kAreas, the server's demo reply is used.
        std::optional<QJsonObject> reply; // none: the demo shop answers
        QStringList firstRows;            // empty: no rows at all
    };
    const QList<Case> cases = {
        {"demo districts", std::nullopt, {"全城", "罗湖区", "福田区", "南山区"}},
        {"refused", QJsonObject{{"status", 0}, {"msg", "no"}}, {}},
        {"data not a list", QJsonObject{{"status", 1}, {"data", QJsonObject{{"region_name", "x"}}}}, {}},
        {"empty list", QJsonObject{{"status", 1}, {"data", QJsonArray{}}}, {"全城"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's script so it cannot answer this case's request.
        server.clearScripts();
        if (c.reply)
            server.script(kAreas, Reply::json(*c.reply));
        const int before = server.requestCount(kAreas);
        ZQCityPickerController* picker = open();
        // Each open sends exactly one district request, so the count rises by one.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kAreas) == before + 1; }));
        // The predicate is never true, so this only waits 100 ms for the reply to reach the table;
        // its result is ignored.
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(server.lastRequest(kAreas).param("city"), "深圳市");

        // Segment 1 switches to the district table and hides the city table.
        picker->control()->segmentButton(1)->click();
        EXPECT_TRUE(picker->rightTableView()->isVisible());
        EXPECT_FALSE(picker->leftTableView()->isVisible());
        const QStringList rows = rowNames(picker->rightTableView(), 0);
        EXPECT_EQ(rows.mid(0, c.firstRows.size()), c.firstRows);
        // mid(0, 0) matches anything, so an expected empty case also checks that the table has no
        // rows.
        if (c.firstRows.isEmpty())
            EXPECT_TRUE(rows.isEmpty());
    }
}

TEST_F(CityPickerTest, TappedDistrictIsToldWithItsId)
{
    ZQCityPickerController* picker = open();
    // More than one row means the server's districts have arrived after the whole-city row.
    ASSERT_TRUE(waitUntil([&] { return picker->rightTableView()->numberOfRows(0) > 1; }));
    picker->control()->segmentButton(1)->click();
    QWidget* row = picker->rightTableView()->cellForRow({0, 0});
    ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(told.areas.size(), 1);
    EXPECT_EQ(told.areas[0].value("region_name").toString(), "全城");
    EXPECT_EQ(told.areas[0].value("region_id").toString(), "");
}

TEST_F(CityPickerTest, SearchByNamePinyinOrInitials)
{
    ZQCityPickerController* picker = open();
    struct Case {
        const char* name;
        QString text;
        QStringList includes;
        QStringList excludes;
        bool none = false;
    };
    const QList<Case> cases = {
        {"a character of the name", "广", {"广州市", "广元市", "广安市"}, {"深圳市"}},
        {"initials", "gz", {"广州市", "赣州市"}, {"深圳市"}},
        {"whole pinyin", "guangzhou", {"广州市"}, {"赣州市"}},
        {"part of the pinyin", "shenz", {"深圳市"}, {}},
        // The tests are case-sensitive, as the list has always been read.
        {"upper case finds nothing", "GZ", {}, {}, true},
        {"empty text finds nothing", "", {}, {}, true},
        {"no such city", "xyzq", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->searchBar()->setText(c.text);
        // setText runs the search at once, so the results can be read right after it.
        const QStringList found = names(picker->searchResultVC()->data());
        for (const QString& city : c.includes)
            EXPECT_TRUE(found.contains(city)) << city.toStdString();
        for (const QString& city : c.excludes)
            EXPECT_FALSE(found.contains(city)) << city.toStdString();
        if (c.none)
            EXPECT_TRUE(found.isEmpty());
        // The search shows whenever the text is not empty, even when nothing matches.
        EXPECT_EQ(picker->isSearchPresented(), !c.text.isEmpty());
        EXPECT_EQ(picker->searchResultVC()->tableView()->numberOfRows(0), found.size());
    }

    // A result tapped is chosen like a row of the city table.
    picker->searchBar()->setText("guangzhou");
    QWidget* row = picker->searchResultVC()->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(told.cities, QStringList{"广州市"});
    EXPECT_TRUE(picker->searchBar()->text().isEmpty());
}

} // namespace

namespace {

// Follows one row of the city list through the accessibility tree before, during and after a
// search.
TEST_F(CityPickerTest, WhileResultsShowReadersMeetThemAndNotTheFullList)
{
    ZQCityPickerController* picker = open();
    const QList<IndexPath> shown = picker->leftTableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.isEmpty());
    // The last visible row is used because a visible cell is certain to exist and to have an
    // accessible name.
    QWidget* listRow = picker->leftTableView()->cellForRow(shown.last());
    ASSERT_NE(listRow, nullptr);
    QAccessibleInterface* listRowIface = QAccessible::queryAccessibleInterface(listRow);
    const QString listRowName = listRowIface->text(QAccessible::Name);
    ASSERT_FALSE(listRowName.isEmpty());
    EXPECT_TRUE(testsupport::findAllAccessible(window, listRowName).contains(listRowIface));

    picker->searchBar()->setText("guangzhou");
    ASSERT_TRUE(picker->isSearchPresented());
    // While results show, the full list's row can no longer be found from the window, but the
    // result can.
    EXPECT_FALSE(testsupport::findAllAccessible(window, listRowName).contains(listRowIface));
    EXPECT_TRUE(testsupport::findAccessible(picker->searchResultVC(), QStringLiteral("广州市")));
    // The field's clear button has a name, and clearing brings the list back.
    ASSERT_TRUE(testsupport::pressAccessible(window, QStringLiteral("清除搜索内容"), QAccessible::Button));
    EXPECT_TRUE(picker->searchBar()->text().isEmpty());
    EXPECT_FALSE(picker->isSearchPresented());
    // Pressing the named clear button hides the search, and the same row interface can be found
    // again.
    EXPECT_TRUE(testsupport::findAllAccessible(window, listRowName).contains(listRowIface));
}

// Tab walks the results, not the full list under them (深圳市, 广州市 of the
// hot cities); once the search is cleared the list is walked again.
TEST_F(CityPickerTest, WhileResultsShowTabStaysOffTheFullList)
{
    ZQCityPickerController* picker = open();
    // Counts a widget as under the full list when it belongs to the city table or the letter
    // index.
    auto underList = [picker](QWidget* w) {
        return picker->leftTableView()->isAncestorOf(w) || picker->sectionIndex()->isAncestorOf(w);
    };
    struct Case {
        const char* name;
        QString typed;
        bool listReached;
    };
    const Case cases[] = {
        {"nothing typed", QString(), true},
        {"one result", QStringLiteral("guangzhou"), false},
        {"no result", QStringLiteral("zzz"), false},
        {"cleared again", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->searchBar()->setText(c.typed);
        // The focus chain is rebuilt after each text change, so it reflects what Tab would reach
        // at that moment.
        const QList<QWidget*> chain = KeyboardNavigation::focusChain(window);
        EXPECT_EQ(std::any_of(chain.begin(), chain.end(), underList), c.listReached);
        // Only "guangzhou" has a result row; the "zzz" case shows that a search with no results
        // still keeps Tab off the list.
        if (c.typed == QStringLiteral("guangzhou")) {
            auto* result = picker->searchResultVC()->tableView()->cellForRow({0, 0});
            EXPECT_TRUE(chain.contains(result));
        }
    }
}

} // namespace
