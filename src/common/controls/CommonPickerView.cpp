/*
 * Builds a one-column picker sheet: a white box holding a centred title, a "确定" button and a
 * PickerView fed from m_data. Every wheel stop updates m_currentSelectedIndex and calls the
 * callback; "确定" dismisses the sheet and then reports the row held at that moment. The layout
 * depends on the sheet's content width, so it is redone after show and on every resize.
 */
#include "common/controls/CommonPickerView.h"

#include "platform/KeyWindow.h"
#include "platform/overlay/PickerView.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The box is 44 + 216 = 260 pixels tall.
constexpr int kBarHeight = 44;
constexpr int kPickerHeight = 216;
} // namespace

CommonPickerView::CommonPickerView(const QString& title, const QStringList& data) : m_data(data)
{
    setAccessibleName(title);
    // Touches that end on the sheet itself, box included, close it; the
    // wheel and the buttons keep theirs.
    setClosesOnContentTap(true);

    auto* box = new QWidget;
    box->setObjectName("pickerBox");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet("#pickerBox { background: white; }");
    box->setFixedHeight(kBarHeight + kPickerHeight);

    m_titleNameLabel = new QLabel(title, box);
    m_titleNameLabel->setAlignment(Qt::AlignCenter);
    m_titleNameLabel->setStyleSheet("color: rgb(51, 51, 51); font-size: 16px;");

    m_sureButton = new QPushButton(QStringLiteral("确定"), box);
    m_sureButton->setAccessibleName(QStringLiteral("确定"));
    m_sureButton->setStyleSheet("QPushButton { background: rgb(246, 65, 64); color: white;"
                                " border: none; border-radius: 4px; font-size: 15px; }");
    connect(m_sureButton, &QPushButton::clicked, this, [this] { completeButtonClicked(); });

    m_pickerView = new PickerView(box);
    m_pickerView->setAccessibleName(title);
    m_pickerView->setRowHeight(40);
    QFont rowFont = m_pickerView->font();
    rowFont.setPixelSize(16);
    m_pickerView->setRowFont(rowFont);
    // value() gives an empty title for a row outside the list instead of failing.
    m_pickerView->setTitleForRow([this](int row) { return m_data.value(row); });
    m_pickerView->setRowCount(int(m_data.size()));
    m_pickerView->setDidSelectRow([this](int row) { pickerDidSelectRow(row); });
    // Row 0, since m_currentSelectedIndex is still 0 here.
    m_pickerView->selectRow(m_currentSelectedIndex, false);

    setContent(box);
}

void CommonPickerView::show()
{
    BottomSheet::show(keyWindow());
    // The content width is only known once the sheet is on the window, so the layout follows show.
    layoutBox();
}

void CommonPickerView::resizeEvent(QResizeEvent* event)
{
    BottomSheet::resizeEvent(event);
    layoutBox();
}

void CommonPickerView::layoutBox()
{
    const int w = contentRect().width();
    // 70-pixel margins each side: at a width of 375 the title is 235 wide and the button sits at x
    // 305, 60 wide and 30 tall, 10 pixels from the edge.
    m_titleNameLabel->setGeometry(70, 0, std::max(0, w - 140), kBarHeight);
    m_sureButton->setGeometry(w - 70, 7, 60, kBarHeight - 14);
    m_pickerView->setGeometry(0, kBarHeight, w, kPickerHeight);
}

void CommonPickerView::selectTitle(const QString& title)
{
    const int row = int(m_data.indexOf(title));
    // A title not in the list leaves both the wheel and the index unchanged.
    if (row < 0)
        return;
    m_currentSelectedIndex = row;
    m_pickerView->selectRow(row, false);
}

void CommonPickerView::pickerDidSelectRow(int row)
{
    m_currentSelectedIndex = row;
    if (m_getSelectedBlock)
        m_getSelectedBlock(m_data.value(row), row);
}

void CommonPickerView::completeButtonClicked()
{
    // A second tap after the sheet is removed does nothing.
    if (isRemoved())
        return;
    // Callback, index and title are copied before dismiss, so the callback gets them whatever
    // dismiss does to the sheet.
    auto block = m_getSelectedBlock;
    const int index = m_currentSelectedIndex;
    const QString title = m_data.value(index);
    const bool hasRows = !m_data.isEmpty();
    dismiss();
    // With no rows there is nothing to choose, so no callback.
    if (hasRows && block)
        block(title, index);
}

QList<CommonPickerView*> CommonPickerView::visiblePickers(QWidget* window)
{
    return Overlay::shownOn<CommonPickerView>(window ? window : keyWindow());
}
