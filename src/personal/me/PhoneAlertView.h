#pragma once
#include "platform/overlay/Overlay.h"

class CustomButton;
class QLabel;

// The customer-service overlay of the me tab: the service number with a
// call and a cancel button, over a half-transparent black. The number is
// the "customerServicePhone" setting. Shown over the whole window, so that
// screen readers meet nothing it covers; they meet it as an alert that says
// the number.
class PhoneAlertView : public Overlay {
    Q_OBJECT
public:
    enum Tag { CallTag = 0, CancelTag = 1 };

    PhoneAlertView();

    QString phoneNumber() const { return m_phoneNumber; }
    QLabel* recommendCode() const { return m_recommendCode; }
    CustomButton* acceptCLick() const { return m_acceptCLick; }
    CustomButton* cancelButton() const { return m_cancelButton; }

    // By the sender's tag: call closes the overlay and dials the number
    // (telling the user when nothing here can place a call); cancel closes it.
    void acceptBtnCLick(CustomButton* sender);

    // Those on the window of `view`.
    static QList<PhoneAlertView*> visibleViews(QWidget* view);

    // Escape: as the cancel button.
    bool cancel() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_phoneNumber;
    QWidget* m_box = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_recommendCode = nullptr;
    CustomButton* m_acceptCLick = nullptr;
    CustomButton* m_cancelButton = nullptr;
};
