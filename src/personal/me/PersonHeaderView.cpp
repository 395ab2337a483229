/*
 * Lays out and paints the me tab's header. The constructor builds the ring, the avatar button with
 * a round picture inside, the name and level labels, the QR button and the two amount labels with
 * their captions, then places them all. resizeEvent places them again from the current size.
 * paintEvent fills a vertical gradient from the brand colour and darkens a bottom strip split in
 * two by a thin line. The avatar and QR buttons only forward their taps to the blocks the owner
 * sets, and do nothing while a block is unset.
 */
#include "personal/me/PersonHeaderView.h"

#include "core/shell/Brand.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kRing = 88;
constexpr int kAvatar = 78;
constexpr int kAmountsHeight = 56;
const QColor kRingColor(253, 203, 164);

QLabel* makeCaption(QWidget* parent, const QString& text)
{
    // Makes the small white-bordered tag set under each amount.
    QLabel* label = makeLabel(parent, 12, Qt::white, Qt::AlignCenter);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; border: 1px solid white; border-radius: 5px; }"));
    return label;
}
} // namespace

PersonHeaderView::PersonHeaderView(QWidget* parent) : QWidget(parent)
{
    // Window::kWidth gives the view a width from the start, so the layoutViews call at the end of
    // the constructor has one to work with.
    resize(Window::kWidth, kHeight);

    m_headerbgImg = new QWidget(this);
    m_headerbgImg->setObjectName(QStringLiteral("headerRing"));
    m_headerbgImg->setAttribute(Qt::WA_StyledBackground);
    // The ring passes the mouse through, so a press on its edge, outside the avatar, goes to the
    // header and is not taken by the ring.
    m_headerbgImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A border radius of kRing / 2 = 44 turns the 88 square into a circle with a 5 wide border.
    m_headerbgImg->setStyleSheet(QStringLiteral("#headerRing { background: rgba(255, 255, 255, 60); border: 5px solid %1;"
                                                " border-radius: %2px; }")
                                     .arg(kRingColor.name())
                                     .arg(kRing / 2));

    m_headerButton = new QPushButton(this);
    m_headerButton->setFlat(true);
    m_headerButton->setAccessibleName(QStringLiteral("个人资料"));
    m_headerButton->setCursor(Qt::PointingHandCursor);
    m_headerButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_personHeaderImg = new ImageView(m_headerButton);
    m_personHeaderImg->setContentMode(ImageView::ContentMode::AspectFill);
    // The picture ignores the mouse, so presses on it reach the avatar button it sits in.
    m_personHeaderImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_personHeaderImg->setGeometry(0, 0, kAvatar, kAvatar);
    // The avatar is a round picture.
    m_personHeaderImg->setMask(QRegion(0, 0, kAvatar, kAvatar, QRegion::Ellipse));
    connect(m_headerButton, &QPushButton::clicked, this, [this] { headerClicked(); });

    m_usernames = makeLabel(this, 17, Qt::white, Qt::AlignLeft);
    m_mulLable = makeLabel(this, 12, kRingColor, Qt::AlignCenter);
    m_mulLable->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 5px; }")
                                  .arg(kRingColor.name()));

    m_qrView = new QPushButton(this);
    m_qrView->setFlat(true);
    m_qrView->setAccessibleName(QStringLiteral("我的推荐码"));
    m_qrView->setCursor(Qt::PointingHandCursor);
    m_qrView->setIcon(Images::icon(QStringLiteral("personal_qrcode"), QSize(22, 22)));
    m_qrView->setIconSize(QSize(22, 22));
    m_qrView->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_qrView, &QPushButton::clicked, this, [this] { qrcodeClicked(); });

    m_gwqLab = makeCaption(this, QStringLiteral("购物券"));
    m_xfqLab = makeCaption(this, QStringLiteral("消费券"));
    m_gwjLable = makeLabel(this, 16, Qt::white, Qt::AlignCenter);
    m_xfjLable = makeLabel(this, 16, Qt::white, Qt::AlignCenter);
    Accessibility::makeFigure(m_gwjLable, m_gwqLab);
    Accessibility::makeFigure(m_xfjLable, m_xfqLab);
    Accessibility::makeFigure(m_mulLable, QStringLiteral("会员等级"));
    layoutViews();
}

void PersonHeaderView::qrcodeClicked()
{
    if (m_qrcodeSelectBlock)
        m_qrcodeSelectBlock();
}

void PersonHeaderView::headerClicked()
{
    if (m_headerSelectBlock)
        m_headerSelectBlock();
}

void PersonHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Brand::color());
    gradient.setColorAt(1, QColor(252, 120, 96));
    painter.fillRect(rect(), gradient);
    // The amounts sit on a darker strip at the bottom.
    painter.fillRect(QRect(0, height() - kAmountsHeight, width(), kAmountsHeight), QColor(0, 0, 0, 40));
    // The divider is 1 pixel wide at the middle, inset 12 from the strip's top and bottom, so with
    // a 56 high strip the line is 32 high.
    painter.fillRect(QRect(width() / 2, height() - kAmountsHeight + 12, 1, kAmountsHeight - 24), QColor(255, 255, 255, 120));
}

void PersonHeaderView::resizeEvent(QResizeEvent*)
{
    layoutViews();
}

void PersonHeaderView::layoutViews()
{
    const int w = width();
    const int top = NavigationBar::kHeight;
    // With kHeight 230 this is top + (86 - top) / 2, which places the ring midway in the space
    // between the navigation bar and the amounts strip.
    const int ringY = top + (height() - top - kAmountsHeight - kRing) / 2;
    m_headerbgImg->setGeometry(20, ringY, kRing, kRing);
    // The avatar is inset (88 - 78) / 2 = 5 on each side, the width of the ring's border, so it
    // fills the ring's inside.
    m_headerButton->setGeometry(20 + (kRing - kAvatar) / 2, ringY + (kRing - kAvatar) / 2, kAvatar, kAvatar);
    const int textX = 20 + kRing + 15;
    m_usernames->setGeometry(textX, ringY + 16, std::max(0, w - textX - 60), 24);
    m_mulLable->setGeometry(textX, ringY + 50, 70, 20);
    // The 40 high QR button starts 20 above the ring's middle at ringY + 44, so it is centred on
    // it.
    m_qrView->setGeometry(w - 50, ringY + kRing / 2 - 20, 40, 40);

    const int half = w / 2;
    const int stripY = height() - kAmountsHeight;
    m_gwjLable->setGeometry(0, stripY + 6, half, 22);
    // Each 56 wide caption is centred in its half. At width 375 the half is 187, so the left
    // caption starts at 65, and the right one starts at 187 + (188 - 56) / 2 = 253, its half
    // taking the odd pixel.
    m_gwqLab->setGeometry((half - 56) / 2, stripY + 30, 56, 18);
    m_xfjLable->setGeometry(half, stripY + 6, w - half, 22);
    m_xfqLab->setGeometry(half + (w - half - 56) / 2, stripY + 30, 56, 18);
}
