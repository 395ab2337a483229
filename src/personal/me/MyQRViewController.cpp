/*
 * Shows the recommendation card and handles its long press. viewDidLoad builds a white card
 * holding the code label, the QR picture fetched from m_qrcode and a hint, all transparent to the
 * mouse so presses reach the card, where an event filter times them. A press held
 * kLongPressSeconds, or a screen reader's press, opens an action sheet. Its first button renders
 * the card at kSaveScale and hands the image to the photo album, and an alert then reports the
 * result. layoutViews runs on load and on every resize.
 */
#include "personal/me/MyQRViewController.h"

#include "platform/Scheduler.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/AlertView.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {
constexpr int kCardMargin = 30;
constexpr int kPictureSize = 220;
// How long a press must last to count as a long press.
constexpr double kLongPressSeconds = 0.5;
constexpr qreal kSaveScale = 10.0;
} // namespace

MyQRViewController::MyQRViewController(QWidget* parent) : BaseViewController(parent) {}

void MyQRViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("我的推荐码"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 239));
    setPalette(pal);

    m_backView = new QWidget(this);
    m_backView->setObjectName(QStringLiteral("qrCard"));
    m_backView->setAttribute(Qt::WA_StyledBackground);
    m_backView->setStyleSheet(QStringLiteral("#qrCard { background: white; border-radius: 6px; }"));
    // A screen reader's press stands for the long press.
    Accessibility::makeButton(m_backView, QStringLiteral("推荐码卡片"), [this] { longPressed(); });
    m_backView->installEventFilter(this);

    m_myCommandLabel = makeLabel(m_backView, 17, QColor(51, 51, 51), Qt::AlignCenter);
    m_myCommandLabel->setText(QStringLiteral("推荐码:%1").arg(m_commandCode));
    m_myCommandLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_qrcodeView = new ImageView(m_backView);
    m_qrcodeView->setContentMode(ImageView::ContentMode::AspectFit);
    m_qrcodeView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_qrcodeView->setAccessibleName(QStringLiteral("推荐二维码"));
    // An empty address skips the loader and leaves the picture blank.
    if (!m_qrcode.isEmpty())
        RemoteImageLoader::instance().setImageWithURL(m_qrcodeView, QUrl(m_qrcode));

    m_hintLabel = makeLabel(m_backView, 12, QColor(153, 153, 153), Qt::AlignCenter);
    m_hintLabel->setText(QStringLiteral("扫一扫二维码，用推荐码注册"));
    m_hintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutViews();
}

void MyQRViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    layoutViews();
}

void MyQRViewController::layoutViews()
{
    if (!m_backView)
        return;
    // The card fills the width less both margins and never goes below 0. At width 375 it is 315
    // wide and 60 + 220 + 50 = 330 high, with the picture at x (315 - 220) / 2 = 47.
    const int cardWidth = std::max(0, width() - 2 * kCardMargin);
    const int cardHeight = 60 + kPictureSize + 50;
    m_backView->setGeometry(kCardMargin, 40, cardWidth, cardHeight);
    m_myCommandLabel->setGeometry(0, 20, cardWidth, 26);
    m_qrcodeView->setGeometry((cardWidth - kPictureSize) / 2, 60, kPictureSize, kPictureSize);
    m_hintLabel->setGeometry(0, 60 + kPictureSize + 14, cardWidth, 20);
}

bool MyQRViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_backView) {
        // Only a press held long enough counts, as the phone's long-press
        // recogniser does when it begins.
        if (event->type() == QEvent::MouseButtonPress) {
            // A new press first cancels any timer still pending, so only one long press can fire
            // per press.
            Scheduler::instance().cancel(m_pressTimer);
            m_pressTimer = Scheduler::instance().after(kLongPressSeconds, this, [this] {
                m_pressTimer = 0;
                longPressed();
            });
            // Returning true keeps the press and the release from reaching the card itself.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // A release before the delay ends stops the timer, so a short tap does nothing.
            Scheduler::instance().cancel(m_pressTimer);
            m_pressTimer = 0;
            return true;
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

void MyQRViewController::longPressed()
{
    auto* sheet = new ActionSheet(QString(), QStringLiteral("取消"), {QStringLiteral("保存二维码")});
    // The guard checks that the screen still exists when a button is chosen, so choosing save
    // after the screen has gone does nothing. Only index 0, the one listed button, saves.
    sheet->setCallback([guard = QPointer<MyQRViewController>(this)](int index) {
        if (guard && index == 0)
            guard->saveCard();
    });
    sheet->showInView(this);
}

QImage MyQRViewController::cardImage() const
{
    if (!m_backView)
        return {};
    // The image is kSaveScale times the card's size, so a 315 by 330 card gives 3150 by 3300
    // pixels. The white fill covers whatever the card itself does not paint, such as the corners
    // outside its rounding.
    QImage image((QSizeF(m_backView->size()) * kSaveScale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(kSaveScale, kSaveScale);
    m_backView->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

void MyQRViewController::saveCard()
{
    // The alert is made inside the album's callback, whichever way the save went.
    PhotoAlbum::saveImage(cardImage(), this, [](bool ok) {
        auto* alert = new AlertView(QStringLiteral("提示"), ok ? QStringLiteral("保存图片成功") : QStringLiteral("保存图片失败"),
                                    QStringLiteral("确定"), {});
        alert->show();
    });
}
