#pragma once
#include "platform/table/TableViewCell.h"

class QLabel;

// A help list row: a grey dot, the title and an arrow, over a hairline.
class HelpCenterCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit HelpCenterCell(QWidget* parent = nullptr);

    void loadData(const QString& title);
    QString title() const;
    void prepareForReuse() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_arrow;
};
