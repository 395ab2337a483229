/*
 * Drives the province, city and district picker with a three-level fixture. Each turned wheel must
 * update the chosen names, refill the wheels after it and put them back on their first row. The
 * delegate is told only of turns that change something. A second test shows the city sheet over
 * the key window and closes it through its accessible 完成 button.
 */
#include "support/TestSupport.h"

#include "personal/older/PSCityPickerView.h"
#include "personal/older/cityView.h"
#include "platform/overlay/PickerView.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;

namespace {

// Provinces -> cities -> districts as the resource lays them out; "10"
// sorts after "2", one province has no cities, one city no districts.
const char* kCityFixture = R"({
  "0": {"广东省": {"0": {"深圳市": ["罗湖区", "福田区", "南山区"]},
                   "1": {"广州市": ["荔湾区", "越秀区"]},
                   "2": {"东莞市": []},
                   "10": {"珠海市": ["香洲区"]}}},
  "1": {"澳门特别行政区": {}},
  "2": {"湖南省": {"0": {"长沙市": ["芙蓉区", "天心区"]}}}
})";

// Counts each value-change notice so the test can compare the total with the number of steps
// expected to act.
class Changes : public PSCityPickerViewDelegate {
public:
    void cityPickerViewValueChanged() override { ++count; }
    int count = 0;
};

class OlderScreensTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
    }
    // Parses the fixture anew on each call into nested QVariantMaps; the numeric keys stay
    // strings, so putting "10" after "2" is left to the picker.
    static QVariantMap fixture() { return QJsonDocument::fromJson(kCityFixture).toVariant().toMap(); }
    QWidget* window = nullptr;
};

} // namespace

TEST_F(OlderScreensTest, RegionWheelsResetTheWheelsAfterTheOneTurned)
{
    PSCityPickerView picker;
    picker.setAllCityInfo(fixture());
    Changes changes;
    picker.setCityPickerDelegate(&changes);
    // Before any turn, the wheels list every province, the first province's cities and that first
    // city's districts.
    EXPECT_EQ(picker.provinceArr(), (QStringList{"广东省", "澳门特别行政区", "湖南省"}));
    EXPECT_EQ(picker.cityArr(), (QStringList{"深圳市", "广州市", "东莞市", "珠海市"})) << "keys in number order";
    EXPECT_EQ(picker.districtArr(), (QStringList{"罗湖区", "福田区", "南山区"}));
    EXPECT_TRUE(picker.province().isEmpty()) << "nothing chosen yet";

    struct Step {
        const char* name;
        int component;
        int row;
        const char* province;
        const char* city;
        const char* district;
        QStringList districts;
    };
    const std::vector<Step> steps = {
        {"a district", 2, 2, "广东省", "深圳市", "南山区", {"罗湖区", "福田区", "南山区"}},
        {"a city: its first district", 1, 1, "广东省", "广州市", "荔湾区", {"荔湾区", "越秀区"}},
        {"a city without districts", 1, 2, "广东省", "东莞市", "", {}},
        {"a district past the end does nothing", 2, 5, "广东省", "东莞市", "", {}},
        {"a province: its first city and district", 0, 2, "湖南省", "长沙市", "芙蓉区", {"芙蓉区", "天心区"}},
        {"a province without cities", 0, 1, "澳门特别行政区", "", "", {}},
        {"a city of none does nothing", 1, 0, "澳门特别行政区", "", "", {}},
    };
    int told = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A step whose name contains "does nothing" must leave the delegate count unchanged, e.g.
        // district row 5 while 东莞市 has no districts.
        const bool acts = QString(s.name).indexOf("does nothing") < 0;
        // Arguments are row first, then wheel: (2, 2) picks the third row of the district wheel,
        // 南山区.
        picker.didSelectRow(s.row, s.component);
        told += acts ? 1 : 0;
        EXPECT_EQ(picker.province(), QString::fromUtf8(s.province));
        EXPECT_EQ(picker.city(), QString::fromUtf8(s.city));
        EXPECT_EQ(picker.district(), QString::fromUtf8(s.district));
        EXPECT_EQ(picker.districtArr(), s.districts);
        // told counts only the acting steps, so it ends at 5 after the seven steps.
        EXPECT_EQ(changes.count, told);
    }
    // The wheels after a turned one are back on their first row.
    picker.didSelectRow(0, 0);
    picker.didSelectRow(3, 1);
    // Spinning the province wheel to row 2 (湖南省) must bring the city and district wheels back to
    // row 0; 湖南省 has a single city, hence one city row.
    picker.component(0)->spinToRow(2);
    EXPECT_EQ(picker.component(1)->selectedRow(), 0);
    EXPECT_EQ(picker.component(2)->selectedRow(), 0);
    EXPECT_EQ(picker.component(1)->rowCount(), 1);
    EXPECT_EQ(picker.city(), "长沙市");
}

TEST_F(OlderScreensTest, RegionSheetHoldsThePickerUntilFinished)
{
    // The string passed in is not checked here; the sheet is found afterwards through visibleViews
    // on the key window.
    auto* sheet = new cityView(QStringLiteral("unused"));
    sheet->show();
    ASSERT_EQ(cityView::visibleViews(window).size(), 1);
    // The sheet must cover the whole key window.
    EXPECT_EQ(sheet->geometry(), window->rect());
    // The press goes through accessibility by name and role; the sheet may leave only after the
    // press is handled, hence the wait that follows.
    EXPECT_TRUE(testsupport::pressAccessible(window, QStringLiteral("完成"), QAccessible::Button));
    EXPECT_TRUE(testsupport::waitUntil([&] { return cityView::visibleViews(window).isEmpty(); }));
}
