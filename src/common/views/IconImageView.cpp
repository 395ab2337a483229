/*
 * Paints a picture as a round avatar. The widget draws the pixmap itself, scaled to cover the
 * whole view and centred, inside a rounded clip whose radius is half the width. It then strokes a
 * white ring just inside the edge.
 */
#include "common/views/IconImageView.h"

#include <QPainter>
#include <QPainterPath>

IconImageView::IconImageView(QWidget* parent) : ImageView(parent)
{
    initialize();
}

IconImageView::IconImageView(const QPixmap& image, QWidget* parent) : ImageView(image, parent)
{
    initialize();
}

// Both constructors come here, so the view always uses aspect fill and a see-through background
// outside the circle.
void IconImageView::initialize()
{
    setContentMode(ContentMode::AspectFill);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Corner radius half the width: a circle for a square view.
    const qreal radius = width() / 2.0;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(clip);
    const QPixmap picture = displayedImage();
    if (!picture.isNull()) {
        // The picture covers the view and the overflow is cut off. For example, a 200x100 point
        // picture in a 50x50 view becomes 100x50, and the next line places it at x = -25.
        const QSizeF drawn = QSizeF(ImageView::pointSize(picture)).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    }
    painter.setClipping(false);
    QPen ring(Qt::white, kBorderWidth);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so moving the path in by half the pen width keeps the whole
    // 2-point ring inside the view. The radius shrinks by the same amount so the ring stays
    // concentric.
    const qreal inset = kBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}
