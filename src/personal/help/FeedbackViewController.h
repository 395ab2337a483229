#pragma once
#include <QPointer>

#include "common/controls/CustomButton.h"
#include "common/controls/PKPTextView.h"
#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"

// The feedback form: a text of up to 500 characters sent to the shop
// server, which answers with its thanks. The text stays until the server
// has accepted it.
class FeedbackViewController : public BaseViewController {
    Q_OBJECT
public:
    // The most characters one feedback may hold.
    static constexpr int kMaxLength = 500;

    explicit FeedbackViewController(QWidget* parent = nullptr);

    PKPTextView* textView() const { return m_textView; }
    CustomButton* submitButton() const { return m_submitButton; }

    // Sends the text, or refuses it with a tip when it is blank or too long.
    void submit();

protected:
    void viewDidLoad() override;
    // A tap outside the text view ends the typing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<PKPTextView> m_textView;
    QPointer<CustomButton> m_submitButton;
    WriteKey m_feedbackKey;
};
