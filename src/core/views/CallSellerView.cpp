/*
 * Builds the call-the-store sheet as a dimmed overlay over a white box holding a round phone icon,
 * the number and two buttons, and lays the box out on every resize. Both buttons go through
 * buttonClick by tag: cancel removes the overlay, and call asks NetRequest about reachability. On
 * the first status reported, call either shows a network tip or tints the call button and opens a
 * tel: URL, and it removes the sheet only when that URL cannot be opened. Escape, the icon and a
 * release that reaches the overlay itself close it too.
 */
#include "core/views/CallSellerView.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/KeyWindow.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/services/UrlOpener.h"

#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <memory>

namespace {
constexpr int kSideMargin = 30;
constexpr int kBoxHeight = 170;
constexpr int kPhoneSize = 50;
constexpr int kButtonHeight = 40;
constexpr int kPadding = 15;
const QColor kIdleBackground(230, 230, 230);
const QColor kIdleTitle(51, 51, 51);
} // namespace

CallSellerView::CallSellerView(const QString& phoneNum) : m_phoneNum(phoneNum)
{
    // Black at an alpha of 100 out of 255, so the screen behind stays visible.
    setDimColor(QColor(0, 0, 0, 100));

    m_bgView = new QWidget(this);
    m_bgView->setObjectName(QStringLiteral("callSellerBox"));
    m_bgView->setAttribute(Qt::WA_StyledBackground);
    m_bgView->setStyleSheet(QStringLiteral("#callSellerBox { background: white; border-radius: 5px; }"));

    m_phoneBgView = new QWidget(m_bgView);
    m_phoneBgView->setObjectName(QStringLiteral("callSellerPhone"));
    m_phoneBgView->setAttribute(Qt::WA_StyledBackground);
    m_phoneBgView->setFixedSize(kPhoneSize, kPhoneSize);
    // A radius of half the size (25 for 50) makes the square a circle.
    m_phoneBgView->setStyleSheet(QStringLiteral("#callSellerPhone { background: rgb(246, 65, 64); border-radius: %1px; }")
                                     .arg(kPhoneSize / 2));
    // A tap on the icon, as anywhere off the buttons, closes the sheet.
    Accessibility::makeButton(m_phoneBgView, QStringLiteral("关闭"), [this] { removeFromSuperview(); });
    m_phoneBgView->setAccessibleDescription(QStringLiteral("电话图标"));
    auto* phoneIcon = new QLabel(m_phoneBgView);
    phoneIcon->setPixmap(Images::tinted(Images::named(QStringLiteral("personal_service"), QSize(28, 28)), Qt::white));
    phoneIcon->setAlignment(Qt::AlignCenter);
    phoneIcon->setGeometry(0, 0, kPhoneSize, kPhoneSize);
    // The icon lets taps through to m_phoneBgView, which handles them as its close button.
    phoneIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_phoneNumLabel = new QLabel(QStringLiteral("拨打电话:%1").arg(phoneNum), m_bgView);
    // An alert to readers, named by its number: the focus entering it (its
    // first button, from the keyboard) says the number with the button.
    setAccessibleName(m_phoneNumLabel->text());
    Accessibility::makeNotice(this, Accessibility::Notice::Alert);
    m_phoneNumLabel->setAlignment(Qt::AlignCenter);
    m_phoneNumLabel->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 15px;"));

    // Made with zero geometry; layoutBox gives both buttons their real places on each resize.
    m_cancelButton = new CustomButton(0, 0, 0, 0, kIdleBackground, kIdleTitle, 15, QStringLiteral("取消"),
                                      QPixmap(), m_bgView);
    m_cancelButton->setTag(CancelTag);
    m_callButton = new CustomButton(0, 0, 0, 0, kIdleBackground, kIdleTitle, 15, QStringLiteral("呼叫"),
                                    QPixmap(), m_bgView);
    m_callButton->setTag(CallTag);
    // Clicks go through buttonClick, as cancel() does, so the tag alone decides what a button
    // does.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { buttonClick(m_cancelButton); });
    connect(m_callButton, &QPushButton::clicked, this, [this] { buttonClick(m_callButton); });
}

bool CallSellerView::cancel()
{
    buttonClick(m_cancelButton);
    // True reports that Escape was handled.
    return true;
}

void CallSellerView::buttonClick(CustomButton* sender)
{
    // Once the overlay is removed, a late click does nothing.
    if (!sender || isRemoved())
        return;
    switch (sender->tag()) {
    case CancelTag:
        removeFromSuperview();
        break;
    case CallTag:
        call();
        break;
    default:
        break;
    }
}

void CallSellerView::call()
{
    // The reachability handler is program-wide and reports every later
    // change too: only the first answer belongs to this tap.
    auto answered = std::make_shared<bool>(false);
    NetRequest::getInstance().netReachabilityStatus(this, [this, answered](const QString& status) {
        if (*answered)
            return;
        *answered = true;
        // With no network the sheet stays, so the user can tap "呼叫" again.
        if (status == QLatin1String("NO")) {
            Helper::showTip(QStringLiteral("网络不给力,请开启您的网络"));
            return;
        }
        // The call button takes the brand colours once the network is up, and it keeps them.
        m_callButton->setBackgroundColor(Brand::color());
        m_callButton->setTitleColor(Qt::white);
        if (!UrlOpener::open(QUrl(QStringLiteral("tel://%1").arg(m_phoneNum)))) {
            // Another tap could do no better: the number is told and the sheet goes.
            Helper::showTip(cannotCallTip(m_phoneNum));
            removeFromSuperview();
        }
    });
}

QString CallSellerView::cannotCallTip(const QString& phoneNum)
{
    return QStringLiteral("此设备无法拨打电话,请用手机拨打%1").arg(phoneNum);
}

QList<CallSellerView*> CallSellerView::visibleViews(QWidget* window)
{
    // A null window falls back to the key window.
    return Overlay::shownOn<CallSellerView>(window ? window : keyWindow());
}

void CallSellerView::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted, so the release goes no further up.
    event->accept();
    // Only a release inside the overlay's own rect closes it; a drag that ends outside leaves it
    // up.
    if (rect().contains(event->position().toPoint()))
        removeFromSuperview();
}

void CallSellerView::resizeEvent(QResizeEvent*)
{
    layoutBox();
}

void CallSellerView::layoutBox()
{
    // Example: a width of 375 gives a box of 315; the margin is clamped so a narrow overlay gives
    // 0, not a negative width.
    const int boxWidth = std::max(0, width() - 2 * kSideMargin);
    // The box is centred vertically, and pinned to the top when the overlay is shorter than 170.
    m_bgView->setGeometry(kSideMargin, std::max(0, (height() - kBoxHeight) / 2), boxWidth, kBoxHeight);
    // Centred in the box: (315 - 50) / 2 = 132.
    m_phoneBgView->move((boxWidth - kPhoneSize) / 2, kPadding);
    m_phoneNumLabel->setGeometry(kPadding, kPadding + kPhoneSize + 10, std::max(0, boxWidth - 2 * kPadding), 24);
    // With a box of 315 each button is (315 - 45) / 2 = 135 wide, and buttonY is 170 - 15 - 40 =
    // 115.
    const int buttonWidth = (boxWidth - 3 * kPadding) / 2;
    const int buttonY = kBoxHeight - kPadding - kButtonHeight;
    m_cancelButton->setGeometry(kPadding, buttonY, buttonWidth, kButtonHeight);
    // The call button starts at 2 × 15 + 135 = 165, leaving equal 15-point gaps at the edges and
    // between the buttons.
    m_callButton->setGeometry(2 * kPadding + buttonWidth, buttonY, buttonWidth, kButtonHeight);
}
