// The wheels by key and as a screen reader meets them: Up and Down a row,
// Page Up and Page Down a page, Home and End the ends, each row told to
// readers as the wheel's value; the date wheels end at their maximum.
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "platform/overlay/PickerView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/DatePicker.h"

#include <QAccessible>
#include <QTest>

using testsupport::AppTest;

namespace {

class PickerKeysTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = testsupport::showKeyWindow();
    }

    // A wheel of the years 1900 to 2026, five rows shown.
    PickerView* yearWheel()
    {
        auto* wheel = new PickerView(window);
        wheel->setAccessibleName(QStringLiteral("年"));
        wheel->setGeometry(0, 400, 150, 200);
        wheel->setRowHeight(40);
        wheel->setTitleForRow([](int row) { return QStringLiteral("%1年").arg(1900 + row); });
        wheel->setRowCount(127);
        wheel->show();
        return wheel;
    }

    QWidget* window = nullptr;
};

} // namespace

TEST_F(PickerKeysTest, KeysTurnTheWheelByRowPageAndEndAndEachRestCallsBack)
{
    struct Case {
        const char* name;
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {"Down a row", 91, Qt::Key_Down, 92},
        {"Up a row", 91, Qt::Key_Up, 90},
        {"Page Down the five rows shown", 91, Qt::Key_PageDown, 96},
        {"Page Up the five rows shown", 91, Qt::Key_PageUp, 86},
        // A page past an end stops at the end.
        {"Page Down near the end", 124, Qt::Key_PageDown, 126},
        {"Page Up near the start", 2, Qt::Key_PageUp, 0},
        {"Home", 91, Qt::Key_Home, 0},
        {"End", 91, Qt::Key_End, 126},
    };
    PickerView* wheel = yearWheel();
    QList<int> rests;
    wheel->setDidSelectRow([&](int row) { rests << row; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wheel->selectRow(c.from, false);
        rests.clear();
        QTest::keyClick(wheel, Qt::Key(c.key));
        EXPECT_EQ(wheel->selectedRow(), c.to);
        EXPECT_EQ(rests, QList<int>{c.to});
    }
    // At an end a key leaves the wheel where it is, with no call.
    wheel->selectRow(0, false);
    rests.clear();
    QTest::keyClick(wheel, Qt::Key_Up);
    QTest::keyClick(wheel, Qt::Key_Home);
    EXPECT_EQ(wheel->selectedRow(), 0);
    EXPECT_TRUE(rests.isEmpty());
}

TEST_F(PickerKeysTest, ReadersMeetASpinButtonWhoseValueIsTheRowAndHearEachNewRow)
{
    testsupport::HeldReader reader;
    PickerView* wheel = yearWheel();
    wheel->selectRow(92, false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(wheel);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::SpinBox);
    EXPECT_EQ(iface->text(QAccessible::Name), "年");
    EXPECT_EQ(iface->text(QAccessible::Value), "1992年");
    ASSERT_TRUE(iface->textInterface());
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), "1992年");
    ASSERT_TRUE(iface->valueInterface());
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 92);
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 126);

    // Each key's row is told as the wheel's new value; a key at an end tells nothing.
    QStringList told;
    Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
        if (event.type() == QAccessible::ValueChanged && event.object() == wheel)
            told << QAccessible::queryAccessibleInterface(wheel)->text(QAccessible::Value);
        return false;
    });
    for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(wheel, Qt::Key(key));
    EXPECT_EQ(told, (QStringList{"1993年", "1998年", "2026年", "1900年"}));

    // A reader sets the value as its user turns the wheel.
    int rested = -1;
    wheel->setDidSelectRow([&](int row) { rested = row; });
    iface->valueInterface()->setCurrentValue(100);
    EXPECT_EQ(rested, 100);
    EXPECT_EQ(iface->text(QAccessible::Value), "2000年");
}

TEST_F(PickerKeysTest, DateWheelsOfferNoDayPastTheMaximum)
{
    struct Case {
        const char* name;
        QDate spunTo;
        QDate rests;
        int months; // rows of the month wheel
        int days;   // rows of the day wheel
    };
    const QDate maximum(2026, 6, 18);
    const Case cases[] = {
        {"a year before: every month and day", QDate(2025, 12, 31), QDate(2025, 12, 31), 12, 31},
        {"its year: the months end at its month", QDate(2026, 2, 10), QDate(2026, 2, 10), 6, 28},
        {"its month: the days end at its day", QDate(2026, 6, 1), QDate(2026, 6, 1), 6, 18},
        {"the maximum itself", maximum, maximum, 6, 18},
        // A date after it comes to rest on it.
        {"after it", QDate(2026, 11, 30), maximum, 6, 18},
    };
    DatePicker picker(window);
    picker.setGeometry(0, 400, 375, 200);
    picker.show();
    picker.setDateRange(QDate(1900, 1, 1), maximum);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.spinToDate(c.spunTo);
        EXPECT_EQ(picker.date(), c.rests);
        EXPECT_EQ(picker.monthWheel()->rowCount(), c.months);
        EXPECT_EQ(picker.dayWheel()->rowCount(), c.days);
    }

    // By key: End on the year wheel comes to the maximum's year, End on
    // the month wheel to its month; nothing later is ever offered.
    picker.spinToDate(QDate(1991, 9, 25));
    QTest::keyClick(picker.yearWheel(), Qt::Key_End);
    EXPECT_EQ(picker.date(), QDate(2026, 6, 18)) << "September 25th of its year is later: the maximum";
    picker.spinToDate(QDate(2026, 1, 5));
    QTest::keyClick(picker.monthWheel(), Qt::Key_End);
    EXPECT_EQ(picker.date(), QDate(2026, 6, 5));
    QTest::keyClick(picker.dayWheel(), Qt::Key_End);
    EXPECT_EQ(picker.date(), maximum);
    QTest::keyClick(picker.dayWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.date(), maximum);
}
