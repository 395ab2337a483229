#pragma once
#include "platform/overlay/Overlay.h"

#include <QString>

class CustomButton;
class QLabel;

// The full-screen call-the-store overlay: the number in a box with a cancel
// and a call button. The caller puts it on the key window (attach()). A
// touch that ends on the overlay outside its buttons closes it; it stays up
// after a call.
class CallSellerView : public Overlay {
    Q_OBJECT
public:
    enum Tag { CancelTag = 1, CallTag = 2 };

    explicit CallSellerView(const QString& phoneNum);

    QString phoneNum() const { return m_phoneNum; }

    QWidget* bgView() const { return m_bgView; }
    QWidget* phoneBgView() const { return m_phoneBgView; }
    QLabel* phoneNumLabel() const { return m_phoneNumLabel; }
    CustomButton* cancelButton() const { return m_cancelButton; }
    CustomButton* callButton() const { return m_callButton; }

    // By the sender's tag: cancel removes the overlay; call checks the
    // network, then opens "tel://<number>".
    void buttonClick(CustomButton* sender);

    // The overlays on the window (the key window when null), bottom-most first.
    static QList<CallSellerView*> visibleViews(QWidget* window = nullptr);
    // What the user is told when nothing here can place the call.
    static QString cannotCallTip(const QString& phoneNum);

    // Escape: as "取消".
    bool cancel() override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void call();
    void layoutBox();

    QString m_phoneNum;
    QWidget* m_bgView = nullptr;
    QWidget* m_phoneBgView = nullptr;
    QLabel* m_phoneNumLabel = nullptr;
    CustomButton* m_cancelButton = nullptr;
    CustomButton* m_callButton = nullptr;
};
