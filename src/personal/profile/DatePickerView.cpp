/*
 * A bottom sheet holding a white box: a 40-pixel bar with the complete button above a 200-pixel
 * date wheel. Each wheel change and the complete button both go through report. report formats the
 * picker's date as "yyyy-MM-dd" and hands the text and the date to the stored callback. Complete
 * dismisses the sheet first, then reports.
 */
#include "personal/profile/DatePickerView.h"

#include "platform/KeyWindow.h"
#include "platform/ui/DatePicker.h"

#include <QPushButton>

namespace {
constexpr int kBarHeight = 40;
constexpr int kWheelHeight = 200;
} // namespace

DatePickerView::DatePickerView()
{
    setAccessibleName(QStringLiteral("选择日期"));
    // Touches that end on the sheet, box included, close it; the wheel and
    // the button keep theirs.
    setClosesOnContentTap(true);

    m_datePickerContainerView = new QWidget;
    m_datePickerContainerView->setObjectName("dateBox");
    m_datePickerContainerView->setAttribute(Qt::WA_StyledBackground);
    m_datePickerContainerView->setStyleSheet("#dateBox { background: white; }");
    // The fixed height of 240 is the bar plus the wheel, matching the geometry set in layoutBox.
    m_datePickerContainerView->setFixedHeight(kBarHeight + kWheelHeight);

    m_completeButton = new QPushButton(QStringLiteral("完成"), m_datePickerContainerView);
    m_completeButton->setAccessibleName(QStringLiteral("完成"));
    m_completeButton->setStyleSheet("QPushButton { background: transparent; color: rgb(246, 65, 64);"
                                    " border: none; font-size: 16px; }");
    connect(m_completeButton, &QPushButton::clicked, this, [this] { completeButtonClicked(); });

    setupDatePicker();
    setContent(m_datePickerContainerView);
}

void DatePickerView::setupDatePicker()
{
    m_datePicker = new DatePicker(m_datePickerContainerView);
    m_datePicker->setObjectName("datePicker");
    m_datePicker->setAttribute(Qt::WA_StyledBackground);
    m_datePicker->setStyleSheet("#datePicker { background: rgb(239, 239, 244); }");
    m_datePicker->setDateChanged([this](const QDate&) { dateChanged(); });
}

void DatePickerView::show()
{
    BottomSheet::show(keyWindow());
    // The box is laid out after showing, so it takes the content width the sheet has on the
    // window.
    layoutBox();
}

void DatePickerView::resizeEvent(QResizeEvent* event)
{
    BottomSheet::resizeEvent(event);
    layoutBox();
}

void DatePickerView::layoutBox()
{
    const int w = contentRect().width();
    m_completeButton->setGeometry(w - 70, 0, 60, kBarHeight);
    m_datePicker->setGeometry(0, kBarHeight, w, kWheelHeight);
}

void DatePickerView::dateChanged()
{
    report();
}

void DatePickerView::completeButtonClicked()
{
    // A press after the sheet has been removed does nothing, so the day is not reported a second
    // time.
    if (isRemoved())
        return;
    dismiss();
    report();
}

void DatePickerView::report()
{
    const QDate date = m_datePicker->date();
    // With no callback set, the date is dropped without a word.
    if (m_getFormatDate)
        m_getFormatDate(date.toString(QStringLiteral("yyyy-MM-dd")), date);
}

QList<DatePickerView*> DatePickerView::visibleSheets(QWidget* window)
{
    // A null window falls back to the key window.
    return Overlay::shownOn<DatePickerView>(window ? window : keyWindow());
}
