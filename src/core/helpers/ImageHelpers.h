#pragma once
#include <QImage>
#include <QSizeF>
#include <QString>

// Image saving and scaling for uploads.
class ImageHelpers {
public:
    // saveImage(image, "tmp").
    static QString saveImage(const QImage& image);
    // Writes <documents>/<name>.png (or .jpeg when PNG fails) and answers the
    // full path; an empty path when nothing could be written.
    static QString saveImage(const QImage& image, const QString& name);
    // Scales to the given width keeping the aspect ratio; the height asked for is ignored.
    static QImage compressImage(const QImage& image, const QSizeF& size);
};
