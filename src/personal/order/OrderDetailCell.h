#pragma once
#include "platform/Scheduler.h"
#include "platform/table/TableViewCell.h"

class QLabel;

// One title and value row of the order detail. The "剩余时间:" row counts
// down the seconds left to pay, once a second, and posts "TimeOut" one
// second after it shows 00:00. The countdown belongs to the row: it stops
// when the row is given another record, reused or gone with its screen.
class OrderDetailCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 35;

    explicit OrderDetailCell(QWidget* parent = nullptr);
    ~OrderDetailCell() override;

    // A plain row.
    void setRow(const QString& title, const QString& info);
    // The countdown row, starting from `seconds`.
    void setCountdown(const QString& title, qint64 seconds);
    void prepareForReuse() override;

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    qint64 nowTime() const { return m_nowTime; }
    bool isCounting() const;

    // "mm:ss", each two digits.
    static QString clockText(qint64 seconds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopTimer();
    void tick();

    QLabel* m_titleLabel = nullptr;
    QLabel* m_contentLabel = nullptr;
    qint64 m_nowTime = 0;
    Scheduler::TimerId m_timer = 0;
};
