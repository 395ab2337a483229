#pragma once
#include "platform/overlay/BottomSheet.h"

#include <QStringList>
#include <functional>

class PickerView;
class QPushButton;

// A one-column picker sheet with "取消" and "确定". "确定" closes the sheet,
// then hands the chosen row's index to the callback; "取消" or a touch
// beside the wheel and the buttons only closes it.
class AddressPickerView : public BottomSheet {
    Q_OBJECT
public:
    using SelectedIndexBack = std::function<void(int index)>;

    explicit AddressPickerView(const QStringList& titleArray);

    // Onto the key window, or onto `view`; the rows are read again first.
    void show();
    void showInView(QWidget* view);
    void cancelPicker();

    void setSelectedIndexBack(SelectedIndexBack callback) { m_selectedIndexBack = std::move(callback); }
    int currentSelectRow() const { return m_currentSelectRow; }
    // Stored for callers; nothing reads it.
    uint addressPickerStyle() const { return m_addressPickerStyle; }
    void setAddressPickerStyle(uint style) { m_addressPickerStyle = style; }

    PickerView* addressPickerView() const { return m_picker; }
    QPushButton* sureButton() const { return m_sureButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    static QList<AddressPickerView*> visiblePickers(QWidget* window = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();
    void sureButtonClicked();

    QStringList m_titleArray;
    int m_currentSelectRow = 0;
    uint m_addressPickerStyle = 0;
    SelectedIndexBack m_selectedIndexBack;
    PickerView* m_picker;
    QPushButton* m_sureButton;
    QPushButton* m_cancelButton;
};
