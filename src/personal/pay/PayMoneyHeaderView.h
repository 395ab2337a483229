#pragma once
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "platform/Scheduler.h"

class QLabel;

// The order being paid, over the payment routes: amount, store, order
// number and the time left to pay, counting down every second.
class PayMoneyHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit PayMoneyHeaderView(const QVariantMap& orderInfo, QWidget* parent = nullptr);

    // Seconds left as the record gives them, truncated (0 when the time is
    // up); -1 when the record has none, which counts as a new order's 1800.
    static qint64 remainingSeconds(const QVariantMap& orderInfo);
    // "%ld分%ld秒", or "%ld分钟" on a whole minute.
    static QString countText(qint64 seconds);

    int remainingTimeCount() const { return int(m_remainingTimeCount); }
    bool isCounting() const;
    bool hasTimedOut() const { return m_timedOut; }

    // Called once when the time to pay has run out.
    std::function<void()> timeOutBlock;

    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* shopNameLaebl() const { return m_shopNameLaebl; }
    QLabel* orderNumLabel() const { return m_orderNumLabel; }
    QLabel* moneyLabel() const { return m_moneyLabel; }
    QLabel* timeLeftLabel() const { return m_timeLeftLabel; }
    QLabel* timeRightLabel() const { return m_timeRightLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    void timeOut();
    void layoutTimeRow();

    QLabel* m_timeLabel;
    QLabel* m_shopNameLaebl;
    QLabel* m_orderNumLabel;
    QLabel* m_moneyLabel;
    QLabel* m_timeLeftLabel;
    QLabel* m_timeRightLabel;
    QList<QLabel*> m_captions;
    qint64 m_remainingTimeCount = 0;
    Scheduler::TimerId m_remainingTimer = 0;
    bool m_timedOut = false;
};
