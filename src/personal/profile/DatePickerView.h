#pragma once
#include "platform/overlay/BottomSheet.h"

#include <QDate>
#include <functional>

class DatePicker;
class QPushButton;

// The birthday sheet over the whole key window: a date wheel and a
// complete button. Every day the wheel rests on is reported as
// "yyyy-MM-dd", and once more on complete, which closes the sheet; a tap
// anywhere else closes it without a word. The caller judges the day.
class DatePickerView : public BottomSheet {
    Q_OBJECT
public:
    using FormatDateBlock = std::function<void(const QString& text, const QDate& date)>;

    DatePickerView();

    // Adds the sheet to the key window.
    void show();
    void setGetFormatDate(FormatDateBlock block) { m_getFormatDate = std::move(block); }

    QWidget* datePickerContainerView() const { return m_datePickerContainerView; }
    DatePicker* datePicker() const { return m_datePicker; }
    QPushButton* completeButton() const { return m_completeButton; }

    // The sheets on the window (the key window when null).
    static QList<DatePickerView*> visibleSheets(QWidget* window = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupDatePicker();
    void layoutBox();
    void dateChanged();
    void completeButtonClicked();
    void report();

    QWidget* m_datePickerContainerView = nullptr;
    DatePicker* m_datePicker = nullptr;
    QPushButton* m_completeButton = nullptr;
    FormatDateBlock m_getFormatDate;
};
