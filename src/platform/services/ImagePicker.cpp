#include "platform/services/ImagePicker.h"

#include "platform/Trace.h"
#include "platform/camera/MediaBackend.h"
#include "platform/camera/MediaModule.h"
#include "platform/services/CameraCapture.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QApplication>

namespace {

QList<QImage>& scriptedPicks()
{
    static QList<QImage> picks;
    return picks;
}

QStringList& scriptedFiles()
{
    static QStringList files;
    return files;
}

bool& scriptActive()
{
    static bool active = false;
    return active;
}

// Hands `image` to `done` on the UI thread while the owner lives. Safe to
// call from a worker: the application object outlives every owner.
void answer(const QPointer<QObject>& guard, bool hadOwner, const QImage& image,
            std::function<void(const QImage&)> done)
{
    QMetaObject::invokeMethod(
        qApp,
        [guard, hadOwner, image, done = std::move(done)] {
            if (hadOwner && !guard)
                return;
            if (done)
                done(image);
        },
        Qt::QueuedConnection);
}

} // namespace

bool ImagePicker::isSourceAvailable(Source source)
{
    if (source == Source::PhotoLibrary)
        return true;
    MediaBackend* media = mediaBackend();
    return media && media->hasCamera();
}

QImage ImagePicker::squareCrop(const QImage& image)
{
    if (image.isNull())
        return image;
    const int side = qMin(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

void ImagePicker::setScriptedPicks(const QList<QImage>& images)
{
    scriptedPicks() = images;
    scriptActive() = !images.isEmpty();
}

void ImagePicker::setScriptedFiles(const QStringList& files)
{
    scriptedFiles() = files;
}

void ImagePicker::pick(QObject* owner, Source source, bool edited, std::function<void(const QImage&)> done,
                       std::function<void()> unreadable)
{
    if (scriptActive()) {
        QImage image = scriptedPicks().isEmpty() ? QImage() : scriptedPicks().takeFirst();
        if (scriptedPicks().isEmpty())
            scriptActive() = false;
        answer(owner, owner != nullptr, edited ? squareCrop(image) : image, std::move(done));
        return;
    }
    if (source == Source::Camera) {
        if (!isSourceAvailable(Source::Camera)) {
            // Callers offer the camera only where one exists.
            DTRACE(QStringLiteral("image picker: no camera"));
            answer(owner, owner != nullptr, QImage(), std::move(done));
            return;
        }
        QPointer<QObject> guard(owner);
        CameraCapture::open(nullptr, [guard, hadOwner = owner != nullptr, edited, done = std::move(done)](const QImage& image) {
            if (!edited || image.isNull()) {
                answer(guard, hadOwner, image, done);
                return;
            }
            QThreadPool::globalInstance()->start(
                [guard, hadOwner, image, done] { answer(guard, hadOwner, squareCrop(image), done); });
        });
        return;
    }
    QString file;
    if (!scriptedFiles().isEmpty()) {
        file = scriptedFiles().takeFirst();
    } else {
        // Without a pictures folder the dialog would offer its name as the file to open.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
        file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择图片"), folder,
                                            QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    }
    if (file.isEmpty()) {
        answer(owner, owner != nullptr, QImage(), std::move(done));
        return;
    }
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, hadOwner = owner != nullptr, file, edited, done = std::move(done),
                                          unreadable = std::move(unreadable)] {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            DTRACE(QStringLiteral("image picker: %1 does not decode: %2").arg(file, reader.errorString()));
            QMetaObject::invokeMethod(
                qApp,
                [guard, hadOwner, unreadable] {
                    if ((!hadOwner || guard) && unreadable)
                        unreadable();
                },
                Qt::QueuedConnection);
            return;
        }
        if (edited)
            image = squareCrop(image);
        answer(guard, hadOwner, image, done);
    });
}
