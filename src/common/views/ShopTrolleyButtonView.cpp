/*
 * Builds a cart button with a round badge over its top-right corner. setShoppingTrolleyNum() shows
 * or hides the badge and writes the count into it. A click goes to the callback set through the
 * header, or is only traced when none is set.
 */
#include "common/views/ShopTrolleyButtonView.h"

#include "platform/Trace.h"
#include "platform/ui/Accessibility.h"

#include <QLabel>
#include <QPushButton>

ShopTrolleyButtonView::ShopTrolleyButtonView(QWidget* parent)
    : QWidget(parent)
    , m_button(new QPushButton(QStringLiteral("购物车"), this))
    , m_numView(new QWidget(this))
    , m_numLabel(new QLabel(m_numView))
{
    // Fixed at (5, 6) in the parent, at kSize.
    setGeometry(QRect(QPoint(5, 6), kSize));
    // The button is shortened by half a badge at the top and the right, so the badge hangs half
    // outside it. With 44x38 and a 16 badge, the button is 36x30 at y = 8 and the badge sits at x
    // = 28, y = 0.
    m_button->setGeometry(0, kBadgeSize / 2, kSize.width() - kBadgeSize / 2, kSize.height() - kBadgeSize / 2);
    m_button->setAccessibleName(QStringLiteral("购物车"));
    m_button->setStyleSheet("QPushButton { background: white; border: 1px solid rgb(246, 65, 64);"
                            " border-radius: 4px; color: rgb(246, 65, 64); font-size: 11px; }");
    connect(m_button, &QPushButton::clicked, this, [this] { shoppingTrolleyButtonClicked(); });

    // Corners half the badge's width: a circle.
    m_numView->setGeometry(kSize.width() - kBadgeSize, 0, kBadgeSize, kBadgeSize);
    // The object name lets the stylesheet selector reach the badge only, not the label inside it.
    m_numView->setObjectName("trolleyBadge");
    // A plain QWidget paints a stylesheet background only with this attribute set.
    m_numView->setAttribute(Qt::WA_StyledBackground);
    m_numView->setStyleSheet(QStringLiteral("#trolleyBadge { background: rgb(246, 65, 64); border-radius: %1px; }")
                                 .arg(kBadgeSize / 2));
    m_numLabel->setGeometry(0, 0, kBadgeSize, kBadgeSize);
    m_numLabel->setAlignment(Qt::AlignCenter);
    m_numLabel->setStyleSheet("color: white; font-size: 10px; background: transparent;");
    Accessibility::makeFigure(m_numLabel, QStringLiteral("购物车数量"));
    m_numView->hide();
}

void ShopTrolleyButtonView::setShoppingTrolleyNum(long count)
{
    // Only zero hides the badge. Any other value, negative included, is written out as it is.
    if (count == 0) {
        m_numView->hide();
        // Cleared so the hidden badge keeps no old number for readers.
        m_numLabel->clear();
        return;
    }
    m_numLabel->setText(QString::number(count));
    m_numView->show();
}

void ShopTrolleyButtonView::shoppingTrolleyButtonClicked()
{
    if (!m_clicked) {
        DTRACE(QStringLiteral("cart button tapped with no one to tell"));
        return;
    }
    m_clicked();
}
