/*
 * Turns picture names into resource paths and pixmaps, kept in QPixmapCache under the path plus
 * the requested size or factor. SVGs go through renderSvg(), which draws through the store given
 * to setIconStore() or, without one, afresh. Other files load as QPixmap and are scaled with
 * smooth filtering. tinted() recolours any pixmap's shape.
 */
#include "platform/ui/Images.h"
#include "platform/ui/IconStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>

namespace Images {

namespace {

// Not owned; setIconStore() replaces it, and nullptr makes renderSvg() draw directly.
IconStore* g_iconStore = nullptr;

bool isUsable(const QString& path)
{
    return QFile::exists(path);
}

qreal deviceRatio()
{
    // Without a QGuiApplication, pictures are drawn for a ratio of 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// An invalid size means the natural size times `factor`.
QPixmap renderSvg(const QString& path, const QSize& size, qreal factor = 1)
{
    const qreal ratio = deviceRatio();
    const QImage image = g_iconStore ? g_iconStore->image(path, size, factor, ratio)
                                     : IconStore::draw(path, size, factor, ratio);
    if (image.isNull())
        return QPixmap();
    // Kept in the premultiplied form it was drawn in (as the store holds it),
    // sharing its pixels.
    QPixmap pixmap = QPixmap::fromImage(image, Qt::NoOpaqueDetection);
    // The ratio makes the pixmap's size in points the requested one: 24 by 24 points at ratio 2 is
    // 48 by 48 pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap loadBitmap(const QString& path, const QSize& size)
{
    QPixmap pixmap(path);
    if (pixmap.isNull() || !size.isValid() || size.isEmpty() || pixmap.size() == size)
        return pixmap;
    return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void setIconStore(IconStore* store) { g_iconStore = store; }

QString resourcePath(const QString& name)
{
    if (name.isEmpty())
        return QString();
    const QString base = QStringLiteral(":/images/") + name;
    QStringList candidates{base, base + ".svg", base + ".png"};
    // For "logo.png" the order is logo.png, logo.png.svg, logo.png.png, then logo.svg, so an
    // existing PNG wins over the SVG of its stem.
    if (name.endsWith(".png", Qt::CaseInsensitive))
        candidates << base.left(base.size() - 4) + ".svg";
    for (const QString& path : candidates) {
        if (isUsable(path))
            return path;
    }
    return QString();
}

QPixmap named(const QString& name, const QSize& size)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return QPixmap();
    // An invalid QSize is -1 by -1, so the natural size gets its own entry; scaled() keys take a
    // different form, so the two never share an entry.
    const QString key = QStringLiteral("images:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QPixmap pixmap = path.endsWith(".svg", Qt::CaseInsensitive) ? renderSvg(path, size)
                                                                       : loadBitmap(path, size);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap scaled(const QString& name, qreal factor)
{
    const QString path = resourcePath(name);
    if (path.isEmpty() || factor <= 0)
        return QPixmap();
    const QString key = QStringLiteral("images:%1:x%2").arg(path).arg(factor);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        pixmap = renderSvg(path, QSize(), factor);
    } else {
        pixmap = QPixmap(path);
        // A factor of 1 keeps the bitmap as loaded, without a smoothing pass.
        if (!pixmap.isNull() && factor != 1)
            pixmap = pixmap.scaled((QSizeF(pixmap.size()) * factor).toSize(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
    }
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString& name, const QSize& size)
{
    const QPixmap pixmap = named(name, size);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap tinted(const QPixmap& pixmap, const QColor& color)
{
    if (pixmap.isNull() || !color.isValid())
        return pixmap;
    QPixmap out(pixmap.size());
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, pixmap);
    // SourceIn keeps the drawn picture's alpha and replaces its colour, so only the shape is
    // filled.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in points on a pixmap with a ratio, so the device-independent size covers
    // every pixel: 48 by 48 pixels at ratio 2 are filled as 24 by 24.
    painter.fillRect(QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()), color);
    painter.end();
    return out;
}

} // namespace Images
