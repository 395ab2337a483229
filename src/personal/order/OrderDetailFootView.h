#pragma once
#include <QJsonObject>
#include <QWidget>
#include <functional>

class CustomButton;
class QLabel;

// The order detail's footer: the amount paid or to pay and the buttons the
// order's state allows: pay and cancel while it awaits payment, appraise
// once it was paid (or refunded) and not yet appraised. When the time to
// pay runs out ("TimeOut") pay and cancel turn grey and only tell so.
class OrderDetailFootView : public QWidget {
    Q_OBJECT
public:
    // The order with "evaluation_status" as its opener knew it.
    explicit OrderDetailFootView(const QJsonObject& orderInfo, QWidget* parent = nullptr);

    // Run by cancel while there is time left; the screen confirms and asks
    // the server.
    void setCancelOrderBlock(std::function<void()> block) { m_cancelOrderBlock = std::move(block); }

    int orderType() const { return m_orderType; }
    qint64 remainingTime() const { return m_remainingTime; }
    QJsonObject orderInfo() const { return m_orderInfo; }

    QWidget* payMoneyBgView() const { return m_payMoneyBgView; }
    QLabel* payMoneyLabel() const { return m_payMoneyLabel; }
    CustomButton* gotoPayMoneyButton() const { return m_gotoPayMoneyButton; }
    CustomButton* cancelButton() const { return m_cancelButton; }
    CustomButton* evaluateButton() const { return m_evaluateButton; }

    void goToPayMoneyButtonClicked();
    void cancelButtonClicked();
    void goToEvaluate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void timedOut();
    void setOpenButtonsColour(const QColor& colour);

    QJsonObject m_orderInfo;
    int m_orderType = 0;
    qint64 m_remainingTime = 0;
    std::function<void()> m_cancelOrderBlock;

    QWidget* m_payMoneyBgView = nullptr;
    QLabel* m_payMoneyCaption = nullptr;
    QLabel* m_payMoneyLabel = nullptr;
    CustomButton* m_gotoPayMoneyButton = nullptr;
    CustomButton* m_cancelButton = nullptr;
    CustomButton* m_evaluateButton = nullptr;
};
