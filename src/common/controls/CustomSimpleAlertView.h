#pragma once
#include "platform/overlay/Overlay.h"

#include <functional>

class QLabel;
class QPushButton;

// A one-message alert over the key window with "确定" and "取消". Either
// button closes it; "确定" then runs the sure callback when one is set.
class CustomSimpleAlertView : public Overlay {
    Q_OBJECT
public:
    explicit CustomSimpleAlertView(const QString& content);

    // Adds the alert to the key window; remove() takes it off.
    void show();
    void remove();

    void setSureButtonBlock(std::function<void()> block) { m_sureButtonBlock = std::move(block); }

    QLabel* contentLabel() const { return m_contentLabel; }
    QWidget* bgView() const { return m_bgView; }
    QPushButton* sureButton() const { return m_sureButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The box's distance from the top: 0.4 of the screen height.
    int bgViewConstraintY() const { return m_bgViewConstraintY; }

    // The alerts on the window (the key window when null), bottom-most first.
    static QList<CustomSimpleAlertView*> visibleAlerts(QWidget* window = nullptr);

    // Escape: as "取消".
    bool cancel() override
    {
        cancelButtonClicked();
        return true;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sureButtonClicked();
    void cancelButtonClicked();
    void layoutBox();

    QLabel* m_contentLabel = nullptr;
    QWidget* m_bgView = nullptr;
    QPushButton* m_sureButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_bgViewConstraintY = 0;
    std::function<void()> m_sureButtonBlock;
};
