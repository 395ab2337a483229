#pragma once
#include "platform/overlay/BottomSheet.h"

#include <QStringList>
#include <functional>

class PickerView;
class QLabel;
class QPushButton;

// A one-column picker in a sheet over the key window: a title, the wheel
// and a "确定" button. The callback hears every row the wheel stops on and
// once more the chosen row on "确定". A tap outside the wheel and the
// buttons closes the sheet without a word.
class CommonPickerView : public BottomSheet {
    Q_OBJECT
public:
    using SelectedBlock = std::function<void(const QString& title, int index)>;

    CommonPickerView(const QString& title, const QStringList& data);

    // Adds the sheet to the key window.
    void show();
    void setGetSelectedBlock(SelectedBlock block) { m_getSelectedBlock = std::move(block); }
    // Puts the wheel on the row titled `title` (the value the user has) without
    // calling back; the first row stays when there is none.
    void selectTitle(const QString& title);

    QLabel* titleNameLabel() const { return m_titleNameLabel; }
    PickerView* pickerView() const { return m_pickerView; }
    QPushButton* sureButton() const { return m_sureButton; }
    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    QStringList data() const { return m_data; }

    // The picker sheets on the window (the key window when null).
    static QList<CommonPickerView*> visiblePickers(QWidget* window = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();
    void pickerDidSelectRow(int row);
    void completeButtonClicked();

    QStringList m_data;
    int m_currentSelectedIndex = 0;
    SelectedBlock m_getSelectedBlock;
    QLabel* m_titleNameLabel = nullptr;
    PickerView* m_pickerView = nullptr;
    QPushButton* m_sureButton = nullptr;
};
