/*
 * A bottom sheet with a cancel and a confirm button above a one-column picker of the given titles.
 * The picker stores each row it selects in m_currentSelectRow. Confirm closes the sheet first,
 * then hands that row to the callback; cancel only closes. show and showInView reload the rows,
 * show the sheet on the key window or on a given view, then lay the box out for the sheet's width.
 */
#include "common/views/AddressPickerView.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/overlay/PickerView.h"

#include <QPushButton>

namespace {
constexpr int kBarHeight = 44;
constexpr int kPickerHeight = 216;
constexpr int kButtonWidth = 60;
const char* kButtonStyle = "QPushButton { background: transparent; border: none; font-size: 15px; color: %1; }";
} // namespace

AddressPickerView::AddressPickerView(const QStringList& titleArray) : m_titleArray(titleArray)
{
    setAccessibleName(QStringLiteral("选择"));
    // A touch on the sheet outside the wheel and the buttons closes it.
    setClosesOnContentTap(true);

    auto* box = new QWidget;
    box->setObjectName("addressPickerBox");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet("#addressPickerBox { background: white; border-top-left-radius: 5px;"
                       " border-top-right-radius: 5px; }");
    // 44 for the button bar plus 216 for the wheel makes a 260-high box.
    box->setFixedHeight(kBarHeight + kPickerHeight);

    m_cancelButton = new QPushButton(QStringLiteral("取消"), box);
    m_cancelButton->setAccessibleName(QStringLiteral("取消"));
    m_cancelButton->setStyleSheet(QString::fromLatin1(kButtonStyle).arg("rgb(102, 102, 102)"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelPicker(); });

    m_sureButton = new QPushButton(QStringLiteral("确定"), box);
    m_sureButton->setAccessibleName(QStringLiteral("确定"));
    m_sureButton->setStyleSheet(QString::fromLatin1(kButtonStyle).arg("rgb(246, 65, 64)"));
    connect(m_sureButton, &QPushButton::clicked, this, [this] { sureButtonClicked(); });

    m_picker = new PickerView(box);
    m_picker->setAccessibleName(QStringLiteral("选择"));
    // value() gives an empty title for a row outside the list instead of failing.
    m_picker->setTitleForRow([this](int row) { return m_titleArray.value(row); });
    m_picker->setDidSelectRow([this](int row) { m_currentSelectRow = row; });
    m_picker->setRowCount(int(m_titleArray.size()));

    setContent(box);
}

void AddressPickerView::show()
{
    m_picker->reloadAllComponents();
    BottomSheet::show(keyWindow());
    // The layout runs after the sheet is shown in its host, and runs again on each resize.
    layoutBox();
}

void AddressPickerView::showInView(QWidget* view)
{
    m_picker->reloadAllComponents();
    BottomSheet::show(view);
    layoutBox();
}

void AddressPickerView::cancelPicker()
{
    // A sheet that is already removed is not dismissed a second time.
    if (!isRemoved())
        dismiss();
}

void AddressPickerView::sureButtonClicked()
{
    if (isRemoved())
        return;
    // The callback and the row are copied before dismiss, so they are still at hand whatever
    // dismissal does to the sheet.
    const SelectedIndexBack callback = m_selectedIndexBack;
    const int row = m_currentSelectRow;
    dismiss();
    if (!callback) {
        // With no callback set, confirming only closes the sheet and leaves a trace.
        DTRACE(QStringLiteral("picker confirmed with no one to tell"));
        return;
    }
    callback(row);
}

void AddressPickerView::resizeEvent(QResizeEvent* event)
{
    BottomSheet::resizeEvent(event);
    layoutBox();
}

void AddressPickerView::layoutBox()
{
    const int w = contentRect().width();
    m_cancelButton->setGeometry(10, 0, kButtonWidth, kBarHeight);
    // The confirm button sits 10 from the right edge: on a 375-wide sheet it spans x 305 to 365.
    m_sureButton->setGeometry(w - 10 - kButtonWidth, 0, kButtonWidth, kBarHeight);
    m_picker->setGeometry(0, kBarHeight, w, kPickerHeight);
}

QList<AddressPickerView*> AddressPickerView::visiblePickers(QWidget* window)
{
    // With no window given, the key window is searched.
    return Overlay::shownOn<AddressPickerView>(window ? window : keyWindow());
}
