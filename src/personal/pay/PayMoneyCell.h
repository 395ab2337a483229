#pragma once
#include "platform/table/TableViewCell.h"

class ImageView;
class QLabel;

// A payment route row: icon, name, instruction and the selection mark.
class PayMoneyCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PayMoneyCell(QWidget* parent = nullptr);

    // 0 bank card, 2 messaging application; other numbers change nothing.
    void setCellNum(int number);

    ImageView* payWayIcon() const { return m_payWayIcon; }
    QLabel* payWayNameLabel() const { return m_payWayNameLabel; }
    QLabel* instructionLabel() const { return m_instructionLabel; }
    ImageView* selectedImageView() const { return m_selectedImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* m_payWayIcon;
    QLabel* m_payWayNameLabel;
    QLabel* m_instructionLabel;
    ImageView* m_selectedImageView;
};
