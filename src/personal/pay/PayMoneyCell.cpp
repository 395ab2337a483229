/*
 * Builds one payment-route row. The constructor makes the icon, the two labels and the selection
 * mark, and presents the row to a screen reader as a radio button. setCellNum fills icon, name,
 * instruction and accessible name for route 0 or 2. setChosen switches the mark's image and the
 * checked state together. prepareForReuse empties all of it before a recycled row is filled again,
 * and resizeEvent places the four parts from the row's current size.
 */
#include "personal/pay/PayMoneyCell.h"
#include "platform/ui/Labels.h"

#include "platform/image/ImageView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"

#include <QLabel>

PayMoneyCell::PayMoneyCell(QWidget* parent)
    : TableViewCell(parent)
    , m_payWayIcon(new ImageView(this))
    , m_payWayNameLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_instructionLabel(makeLabel(this, 12, QColor(153, 153, 153)))
    , m_selectedImageView(new ImageView(Images::named(QStringLiteral("pay_unselected"), QSize(20, 20)), this))
{
    // The table's own selection highlight stays off, so the choice shows only through the mark's
    // highlighted image that setChosen switches.
    setSelectionStyle(SelectionStyle::None);
    m_payWayIcon->setContentMode(ImageView::ContentMode::AspectFit);
    m_selectedImageView->setHighlightedImage(Images::named(QStringLiteral("pay_selected"), QSize(20, 20)));
    // Pressed as the row is tapped; the table gives the press.
    Accessibility::makeControl(this, Accessibility::Role::RadioButton);
    // The row is named after the way to pay; its title is not read again.
    Accessibility::foldCaption(m_payWayNameLabel);
    resize(375, 50);
}

void PayMoneyCell::setCellNum(int number)
{
    QString icon;
    QString name;
    QString instruction;
    if (number == 0) {
        icon = QStringLiteral("yinlian");
        name = QStringLiteral("银行卡支付");
        instruction = QStringLiteral("绑定银行卡快捷付款");
    } else if (number == 2) {
        icon = QStringLiteral("weixin.jpg");
        name = QStringLiteral("微信支付");
        instruction = QStringLiteral("使用微信手机实付");
    } else {
        // Any other number returns before touching the row, so a reused row keeps what
        // prepareForReuse left: empty labels and no icon.
        return;
    }
    m_payWayIcon->setImage(Images::named(icon, QSize(30, 30)));
    m_payWayIcon->setAccessibleName(name);
    m_payWayNameLabel->setText(name);
    m_instructionLabel->setText(instruction);
    setAccessibleName(name);
}

void PayMoneyCell::setChosen(bool chosen)
{
    m_selectedImageView->setHighlighted(chosen);
    Accessibility::setChecked(this, chosen);
}

void PayMoneyCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_payWayIcon->setImage(QPixmap());
    m_payWayIcon->setAccessibleName(QString());
    m_payWayNameLabel->clear();
    m_instructionLabel->clear();
    setAccessibleName(QString());
    // Clears both the mark and the radio state, so a recycled row never keeps the previous route's
    // choice.
    setChosen(false);
}

void PayMoneyCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int h = height();
    // Everything is centred vertically. At the constructor's 50-pixel height the icon's top is (50
    // - 30) / 2 = 10, the name spans 7..25 and the instruction spans 27..43.
    m_payWayIcon->setGeometry(15, (h - 30) / 2, 30, 30);
    m_payWayNameLabel->setGeometry(55, h / 2 - 18, width() - 110, 18);
    m_instructionLabel->setGeometry(55, h / 2 + 2, width() - 110, 16);
    m_selectedImageView->setGeometry(width() - 35, (h - 20) / 2, 20, 20);
}
