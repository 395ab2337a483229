/*
 * Keeps a date and shows it on three wheels: a year row counts from the minimum's year, and a
 * month or day row is one less than its number. showDate() writes the date into the wheels. A
 * wheel at rest makes wheelRested() read all three back, rebuild and clamp the date, and call
 * back. setDate() and setDateRange() only clamp and show.
 */
#include "platform/ui/DatePicker.h"

#include "platform/overlay/PickerView.h"

#include <algorithm>

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent)
    , m_date(QDate::currentDate())
    , m_minimum(1900, 1, 1)
    , m_maximum(2100, 12, 31)
    , m_years(new PickerView(this))
    , m_months(new PickerView(this))
    , m_days(new PickerView(this))
{
    setAccessibleName(QStringLiteral("日期"));
    m_years->setAccessibleName(QStringLiteral("年"));
    m_months->setAccessibleName(QStringLiteral("月"));
    m_days->setAccessibleName(QStringLiteral("日"));
    // Titles read the minimum when drawn, so narrowing the range renumbers the rows: with minimum
    // 1900, row 116 reads 2016年.
    m_years->setTitleForRow([this](int row) { return QStringLiteral("%1年").arg(m_minimum.year() + row); });
    m_months->setTitleForRow([](int row) { return QStringLiteral("%1月").arg(row + 1); });
    m_days->setTitleForRow([](int row) { return QStringLiteral("%1日").arg(row + 1); });
    for (PickerView* wheel : {m_years, m_months, m_days})
        wheel->setDidSelectRow([this](int) { wheelRested(); });
    showDate();
}

void DatePicker::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_date = std::clamp(date, m_minimum, m_maximum);
    showDate();
}

void DatePicker::setDateRange(const QDate& minimum, const QDate& maximum)
{
    // Rejecting a maximum before the minimum keeps std::clamp's bounds in order here and in every
    // later clamp.
    if (!minimum.isValid() || !maximum.isValid() || maximum < minimum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_date = std::clamp(m_date, m_minimum, m_maximum);
    showDate();
}

void DatePicker::spinToDate(const QDate& date)
{
    setDate(date);
    // Reading back the rows showDate() just set yields the clamped date again and runs the
    // callback once.
    wheelRested();
}

void DatePicker::wheelRested()
{
    const int year = m_minimum.year() + m_years->selectedRow();
    const int month = m_months->selectedRow() + 1;
    // A day past the end of the new month becomes its last day.
    const int day = std::min(m_days->selectedRow() + 1, QDate(year, month, 1).daysInMonth());
    m_date = std::clamp(QDate(year, month, day), m_minimum, m_maximum);
    showDate();
    if (m_changed)
        m_changed(m_date);
}

void DatePicker::showDate()
{
    // The wheels offer no month or day past the maximum: in its year the
    // months end at its month, in its month the days at its day.
    const bool lastYear = m_date.year() == m_maximum.year();
    const bool lastMonth = lastYear && m_date.month() == m_maximum.month();
    m_years->setRowCount(m_maximum.year() - m_minimum.year() + 1);
    m_years->selectRow(m_date.year() - m_minimum.year(), false);
    // With a maximum on the 15th of June, a date in that year gets 6 month rows, and in June 15
    // day rows.
    m_months->setRowCount(lastYear ? m_maximum.month() : 12);
    m_months->selectRow(m_date.month() - 1, false);
    m_days->setRowCount(lastMonth ? m_maximum.day() : m_date.daysInMonth());
    m_days->selectRow(m_date.day() - 1, false);
}

void DatePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The year wheel is the widest.
    const int w = width();
    const int yearWidth = w * 2 / 5;
    // A width of 501 gives 200 to years, 150 to months and the remaining 151 to days, leaving no
    // gap at the right.
    const int rest = (w - yearWidth) / 2;
    m_years->setGeometry(0, 0, yearWidth, height());
    m_months->setGeometry(yearWidth, 0, rest, height());
    m_days->setGeometry(yearWidth + rest, 0, w - yearWidth - rest, height());
}
