/*
 * Encodes images into memory, writes them under the documents folder trying PNG before JPEG, and
 * scales them to a width. encoded() is the shared step; its empty result marks a failed format,
 * which is how saveImage picks the fallback.
 */
#include "core/helpers/ImageHelpers.h"
#include "platform/Config.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtMath>

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return data;
}

} // namespace

QString ImageHelpers::saveImage(const QImage& image) { return saveImage(image, QStringLiteral("tmp")); }

QString ImageHelpers::saveImage(const QImage& image, const QString& name)
{
    QString extension = QStringLiteral(".png");
    // -1 takes Qt's default PNG setting; JPEG at quality 100 is tried only when PNG gives nothing.
    QByteArray data = encoded(image, "PNG", -1);
    if (data.isEmpty()) {
        extension = QStringLiteral(".jpeg");
        data = encoded(image, "JPEG", 100);
    }
    if (data.isEmpty())
        return {};
    const QString folder = Config::instance().documentsPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + extension);
    QFile file(path);
    // A short write counts as failure as well as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return {};
    return path;
}

QImage ImageHelpers::compressImage(const QImage& image, const QSizeF& size)
{
    if (image.isNull() || image.width() <= 0 || size.width() <= 0)
        return {};
    const int width = qRound(size.width());
    // A 400x300 image scaled to width 200 gets height round(200*300/400) = 150.
    const int height = qRound(size.width() * image.height() / image.width());
    if (width <= 0 || height <= 0)
        return {};
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1.0);
    return scaled;
}
