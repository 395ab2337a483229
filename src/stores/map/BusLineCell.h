#pragma once
#include "platform/table/TableViewCell.h"

class QLabel;

// One transit route: its steps in one wrapped text.
class BusLineCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;
    static constexpr int kFontSize = 14;

    explicit BusLineCell(QWidget* parent = nullptr);

    QLabel* contentLabel() const { return m_contentLabel; }
    void setContent(const QString& text);
    void prepareForReuse() override;

    // The row height a text needs at a width.
    static int heightFor(const QString& text, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_contentLabel;
};
