#include "stores/intro/AblumImageCell.h"

#include "core/network/Json.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <QLabel>

namespace {
QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}
} // namespace

AblumImageCell::AblumImageCell(QWidget* parent)
    : QWidget(parent)
    , m_ablumImageView(new ImageView(placeholder(), this))
    , m_imageNameLabel(makeLabel(this, 13, QColor(70, 70, 70), Qt::AlignCenter))
{
    m_ablumImageView->setContentMode(ImageView::ContentMode::AspectFill);
}

void AblumImageCell::setData(const QJsonObject& photo)
{
    // Cut as every row's text is: a caption of megabytes must not be laid
    // out, nor become what a reader is given as the name.
    const QString title = TextLayout::clipped(Json::text(photo.value(QStringLiteral("title"))));
    m_imageNameLabel->setText(title);
    setAccessibleName(title.isEmpty() ? QStringLiteral("商户相册图片") : title);
    RemoteImageLoader::instance().setImageWithURL(m_ablumImageView, QUrl(Json::text(photo.value(QStringLiteral("img")))),
                                                  placeholder());
}

void AblumImageCell::prepareForReuse()
{
    m_imageNameLabel->clear();
    RemoteImageLoader::instance().setImageWithURL(m_ablumImageView, QUrl(), placeholder());
}

void AblumImageCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture is half the screen less 20 wide, centred in the cell.
    const int screenWidth = window() && window()->width() > 0 ? window()->width() : Window::kWidth;
    const int imageWidth = qMin(width(), screenWidth / 2 - 20);
    m_ablumImageView->setGeometry((width() - imageWidth) / 2, 5, imageWidth, qMax(0, height() - kLabelHeight - 5));
    m_imageNameLabel->setGeometry(0, height() - kLabelHeight, width(), kLabelHeight);
}
