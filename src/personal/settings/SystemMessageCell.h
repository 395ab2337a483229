#pragma once
#include "personal/settings/SystemMessage.h"
#include "platform/table/TableViewCell.h"

class QLabel;

// A system message row: the text over its time.
class SystemMessageCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SystemMessageCell(QWidget* parent = nullptr);

    // Fills every field; the row index picks the striped background.
    void loadData(const SystemMessage& message, int row);
    void prepareForReuse() override;

    QLabel* content() const { return m_content; }
    QLabel* time() const { return m_time; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_content;
    QLabel* m_time;
};
