/*
 * Shows a dimmed overlay with a white box holding the customer-service number, a cancel button and
 * a call button. Both buttons, and escape through cancel, go into acceptBtnCLick, which tells them
 * apart by tag. resizeEvent centres the box in the overlay.
 */
#include "personal/me/PhoneAlertView.h"

#include "core/views/CallSellerView.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppSettings.h"
#include "core/shell/Brand.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/services/UrlOpener.h"

#include <QLabel>
#include <QUrl>

namespace {
constexpr int kBoxHeight = 160;
constexpr int kMargin = 35;
} // namespace

PhoneAlertView::PhoneAlertView() : m_phoneNumber(AppSettings::value(AppSettings::CustomerServicePhone))
{
    setDimColor(QColor(0, 0, 0, 128));
    // An alert: a reader says its title and the number as the focus comes in.
    setAccessibleName(QStringLiteral("客服电话"));
    setAccessibleDescription(m_phoneNumber);
    Accessibility::makeNotice(this, Accessibility::Notice::Alert);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("phoneAlertBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(QStringLiteral("#phoneAlertBox { background: white; border-radius: 5px; }"));

    m_title = makeLabel(m_box, 15, QColor(102, 102, 102), Qt::AlignCenter);
    m_title->setText(QStringLiteral("客服电话"));
    m_recommendCode = makeLabel(m_box, 22, QColor(51, 51, 51), Qt::AlignCenter);
    m_recommendCode->setText(m_phoneNumber);

    m_cancelButton = new CustomButton(0, 0, 0, 0, QColor(230, 230, 230), QColor(51, 51, 51), 15,
                                      QStringLiteral("取消"), QPixmap(), m_box);
    m_cancelButton->setTag(CancelTag);
    m_acceptCLick = new CustomButton(0, 0, 0, 0, Brand::color(), Qt::white, 15, QStringLiteral("拨打"), QPixmap(), m_box);
    m_acceptCLick->setTag(CallTag);
    for (CustomButton* button : {m_cancelButton, m_acceptCLick}) {
        button->setCornerRadius(3);
        // The lambda captures the button so the one shared handler can read which tag was pressed.
        connect(button, &QPushButton::clicked, this, [this, button] { acceptBtnCLick(button); });
    }
}

bool PhoneAlertView::cancel()
{
    acceptBtnCLick(m_cancelButton);
    return true;
}

void PhoneAlertView::acceptBtnCLick(CustomButton* sender)
{
    // The removed check turns a second press, or an escape after a press, into a no-op once the
    // overlay is gone.
    if (!sender || isRemoved())
        return;
    switch (sender->tag()) {
    case CallTag:
        // The overlay is taken down before dialling, so if the tel: URL cannot be opened, the tip
        // appears with the overlay already gone.
        removeFromSuperview();
        if (!UrlOpener::open(QUrl(QStringLiteral("tel://%1").arg(m_phoneNumber))))
            Helper::showTip(CallSellerView::cannotCallTip(m_phoneNumber));
        break;
    case CancelTag:
        removeFromSuperview();
        break;
    default:
        break;
    }
}

QList<PhoneAlertView*> PhoneAlertView::visibleViews(QWidget* view)
{
    return Overlay::shownOn<PhoneAlertView>(view ? view->window() : nullptr);
}

void PhoneAlertView::resizeEvent(QResizeEvent*)
{
    // At width 375 the box is 305 wide and each button is (305-45)/2 = 130. Cancel spans 15 to 145
    // and call spans 160 to 290, leaving 15 at each side and between them. A small overlay clamps
    // the box width and top to 0.
    const int boxWidth = std::max(0, width() - 2 * kMargin);
    m_box->setGeometry(kMargin, std::max(0, (height() - kBoxHeight) / 2), boxWidth, kBoxHeight);
    m_title->setGeometry(0, 18, boxWidth, 20);
    m_recommendCode->setGeometry(0, 48, boxWidth, 32);
    const int buttonWidth = (boxWidth - 45) / 2;
    m_cancelButton->setGeometry(15, kBoxHeight - 55, buttonWidth, 40);
    m_acceptCLick->setGeometry(30 + buttonWidth, kBoxHeight - 55, buttonWidth, 40);
}
