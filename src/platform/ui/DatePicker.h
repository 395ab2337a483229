#pragma once
#include <QDate>
#include <QWidget>
#include <functional>

class PickerView;

// The phone's date picker in date-only mode: year, month and day wheels
// side by side, in the Chinese order and wording ("2016年", "6月", "18日").
// A wheel coming to rest changes the date (the day kept within its month
// and the date within the range) and calls back; setDate() does not. The
// wheels offer no date past the maximum (in its year and month they end at
// its month and day).
class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);

    // 1900-01-01 to 2100-12-31 unless narrowed.
    void setDateRange(const QDate& minimum, const QDate& maximum);
    QDate minimumDate() const { return m_minimum; }
    QDate maximumDate() const { return m_maximum; }

    void setDateChanged(std::function<void(const QDate& date)> changed) { m_changed = std::move(changed); }

    PickerView* yearWheel() const { return m_years; }
    PickerView* monthWheel() const { return m_months; }
    PickerView* dayWheel() const { return m_days; }

    // Turns the wheels to the date and lets them rest, as a finger would:
    // the callback runs once.
    void spinToDate(const QDate& date);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void wheelRested();
    void showDate();

    QDate m_date;
    QDate m_minimum;
    QDate m_maximum;
    std::function<void(const QDate&)> m_changed;
    PickerView* m_years;
    PickerView* m_months;
    PickerView* m_days;
};
