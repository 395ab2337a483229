/*
 * Draws one pixmap, or its highlighted alternate, into the widget by content mode, optionally
 * rotated about the centre. Setters store the value and repaint; only setImage also changes the
 * size hint, which follows the plain image. paintEvent draws directly when rotated or within a
 * pixel of size, and otherwise draws a smoothly pre-scaled copy shared through QPixmapCache.
 */
#include "platform/image/ImageView.h"

#include <QPainter>
#include <QPixmapCache>

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
}

ImageView::ImageView(const QPixmap& image, QWidget* parent)
    : ImageView(parent)
{
    setImage(image);
}

QSize ImageView::pointSize(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return QSize(0, 0);
    // Divides by the pixmap's device pixel ratio: a 200x100 pixmap at ratio 2 gives 100x50.
    return pixmap.deviceIndependentSize().toSize();
}

void ImageView::setImage(const QPixmap& image)
{
    m_image = image;
    // The size hint follows this image, so layouts must be told; the highlighted image never
    // changes it.
    updateGeometry();
    update();
}

void ImageView::setHighlightedImage(const QPixmap& image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    // Skips a repaint when nothing changes.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QPixmap ImageView::displayedImage() const
{
    if (m_highlighted && !m_highlightedImage.isNull())
        return m_highlightedImage;
    return m_image;
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

QSize ImageView::sizeHint() const
{
    return pointSize(m_image);
}

void ImageView::paintEvent(QPaintEvent*)
{
    const QPixmap pixmap = displayedImage();
    // An empty picture or a zero-sized widget paints nothing.
    if (pixmap.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre, rotating and translating back turns the picture about its middle
    // rather than the top-left corner.
    if (m_rotation != 0) {
        const QPointF c = QRectF(rect()).center();
        painter.translate(c);
        painter.rotate(m_rotation);
        painter.translate(-c);
    }

    const QSizeF bounds = size();
    const QSizeF natural = pixmap.deviceIndependentSize();
    QRectF target;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        target = QRectF(QPointF(0, 0), bounds);
        break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // A 200x100 picture in a 100x100 view: fit gives 100x50 at y 25; fill gives 200x100 at x
        // -50, clipped below.
        QSizeF s = natural.scaled(bounds, m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                            : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((bounds.width() - s.width()) / 2, (bounds.height() - s.height()) / 2), s);
        break;
    }
    case ContentMode::Center:
        // Natural size, unscaled, centred; a picture larger than the view gets negative offsets.
        target = QRectF(QPointF((bounds.width() - natural.width()) / 2, (bounds.height() - natural.height()) / 2),
                        natural);
        break;
    }
    if (m_mode == ContentMode::AspectFill)
        painter.setClipRect(rect());
    const qreal ratio = devicePixelRatioF();
    // The target in device pixels: 100x50 at ratio 2 gives 200x100.
    const QSize pixels = (target.size() * ratio).toSize();
    // Within a pixel of its own size (a rounded layout) a picture is filtered
    // as it is drawn: rescaling it whole would cost a full pass and blur it.
    const bool withinAPixel = qAbs(pixels.width() - pixmap.width()) <= 1
                              && qAbs(pixels.height() - pixmap.height()) <= 1;
    // These draws leave any scaling to the painter and skip the shared cache.
    if (m_rotation != 0 || withinAPixel || pixels.isEmpty()) {
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        return;
    }
    // Scaled once per picture and size, for every view showing it (the
    // placeholder of a whole list): scaling at each paint made lists slow.
    const QString key = QStringLiteral("ImageView:%1:%2x%3").arg(pixmap.cacheKey()).arg(pixels.width()).arg(pixels.height());
    QPixmap scaled;
    // QPixmapCache may evict entries at any time; a miss just scales again.
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = pixmap.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // With the ratio set, drawing at the top-left covers exactly the target in logical units.
        scaled.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, scaled);
    }
    painter.drawPixmap(target.topLeft(), scaled);
}
