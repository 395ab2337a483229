#pragma once
#include "platform/table/TableViewCell.h"

class ImageView;
class QLabel;

// A payment route row: icon, name, instruction and the selection mark. For
// a screen reader it is a radio button named after its route.
class PayMoneyCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PayMoneyCell(QWidget* parent = nullptr);

    // 0 bank card, 2 messaging application; other numbers change nothing.
    void setCellNum(int number);
    // The route chosen: the mark lit and the radio button checked.
    void setChosen(bool chosen);
    void prepareForReuse() override;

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
