#pragma once
#include "platform/overlay/BottomSheet.h"

#include <functional>

class QPushButton;

// What the person at the payment sheet decides. Each payment service turns
// the choice into its own result code.
enum class PayChoice { Pay, Cancel, Fail };

// The desktop face of a payment service: a sheet over the window with the
// order (service, payee, amount) and three buttons. A tap on the dimmed
// background counts as cancel. The sheet answers once and goes.
class PaySheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = std::function<void(PayChoice)>;

    PaySheet(const QString& serviceName, const QString& payee, const QString& amount, Answer answer);

    QString serviceName() const { return m_service; }
    QString payee() const { return m_payee; }
    QString amount() const { return m_amount; }
    QPushButton* buttonFor(PayChoice choice) const;

    // As if the matching button were tapped.
    void choose(PayChoice choice);
    // The order could not be looked up: with no amount to confirm there is no
    // pay button, and a retry button ("点击重新加载") runs `retry`.
    void setRetry(std::function<void()> retry);
    QPushButton* retryButton() const { return m_retryButton; }

    static QList<PaySheet*> visibleSheets(QWidget* window = nullptr);

protected:
    void backgroundTapped() override;

private:
    QString m_service;
    QString m_payee;
    QString m_amount;
    Answer m_answer;
    QPushButton* m_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_retryButton = nullptr;
};
