#pragma once
#include "platform/overlay/Overlay.h"

#include <QVariant>

class PSCityPickerView;
class QPushButton;

// The sheet that holds the three-wheel region picker, over the whole
// window, with a "完成" button that takes it away.
class cityView : public Overlay {
    Q_OBJECT
public:
    // `data` is not used.
    explicit cityView(const QVariant& data = QVariant());

    // Onto the key window (or `window`).
    void show(QWidget* window = nullptr);

    PSCityPickerView* pickerView() const { return m_picker; }
    QPushButton* finishButton() const { return m_finishButton; }

    static QList<cityView*> visibleViews(QWidget* window = nullptr);

    // Escape: as "完成", the only way out.
    bool cancel() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void finishButtonClicked();
    void layoutBox();

    QWidget* m_box;
    PSCityPickerView* m_picker;
    QPushButton* m_finishButton;
};
