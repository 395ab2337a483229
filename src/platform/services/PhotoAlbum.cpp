/*
 * Saves images as uniquely named PNG files in a folder. The folder is the one set through
 * setFolder(), or the user's pictures folder when none is set. saveImage() reads the folder when
 * it is called, encodes and writes on a thread-pool worker, and posts the result to the
 * application object's thread. There the result is dropped if the owner given to saveImage() has
 * since been destroyed.
 */
#include "platform/services/PhotoAlbum.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace {
QString& chosenFolder()
{
    // A process-wide setting, shared by every save started after it is set.
    static QString folder;
    return folder;
}

bool write(const QImage& image, const QString& folder)
{
    if (image.isNull() || folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QDir dir(folder);
    // Names come from the time of day to the second. Two saves in the same second give stem.png
    // and then stem_1.png, and so on.
    const QString stem = QStringLiteral("IMG_%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = dir.filePath(stem + QStringLiteral(".png"));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.png").arg(stem).arg(n));
    QImageWriter writer(path, "png");
    return writer.write(image);
}
} // namespace

QString PhotoAlbum::folder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void PhotoAlbum::setFolder(const QString& folder)
{
    chosenFolder() = folder;
}

void PhotoAlbum::saveImage(const QImage& image, QObject* owner, std::function<void(bool ok)> done)
{
    QPointer<QObject> guard(owner);
    const bool hadOwner = owner != nullptr;
    // The folder is read here, on the caller's thread, so a later setFolder() does not move a save
    // that has already started.
    QThreadPool::globalInstance()->start([image, target = folder(), guard, hadOwner, done = std::move(done)] {
        const bool ok = write(image, target);
        QMetaObject::invokeMethod(
            qApp,
            [guard, hadOwner, ok, done] {
                // A null owner always gets its answer. A non-null owner that has been destroyed
                // since gets none.
                if (hadOwner && !guard)
                    return;
                if (done)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}
