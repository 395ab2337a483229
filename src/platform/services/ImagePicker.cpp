/*
 * Delivers one or several pictures from a scripted test list, a file dialog or the camera capture
 * screen. Every result goes through answer() or pickSeveral's hand, which queue the callback onto
 * the application object's thread and drop it when a non-null owner has since been destroyed.
 * Scripted picks take precedence over every source, while scripted files replace only the dialog.
 * Files are read, and picked pictures cropped, on the global thread pool; a scripted pick is
 * cropped on the calling thread.
 */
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

// The scripted state lives in function statics shared by pick and pickSeveral; it has no lock, and
// only the calling thread touches it, since no worker lambda reads it.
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

// True only while scripted pictures remain: setScriptedPicks sets it for a non-empty list, and
// pick clears it on taking the last one.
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
    // hadOwner tells "no owner given" from "owner destroyed": a QPointer built from nullptr is
    // null as well, so without the flag an ownerless pick would never answer.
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

// The pictures folder, else home: without a folder the dialog would offer
// the folder's name as the file to open.
QString picturesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(folder).exists() ? folder : QDir::homePath();
}

const QString kDialogTitle = QStringLiteral("选择图片");
const QString kDialogFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");

QImage readImage(const QString& file)
{
    QImageReader reader(file);
    // Applies the file's orientation metadata, so a photo stored sideways comes back upright.
    reader.setAutoTransform(true);
    // A missing or undecodable file reads as a null image, which pick hands on as a cancel and
    // pickSeveral drops.
    return reader.read();
}

} // namespace

bool ImagePicker::isSourceAvailable(Source source)
{
    // The library is always offered; the camera needs a media backend that reports a camera.
    if (source == Source::PhotoLibrary)
        return true;
    MediaBackend* media = mediaBackend();
    return media && media->hasCamera();
}

QImage ImagePicker::squareCrop(const QImage& image)
{
    if (image.isNull())
        return image;
    // Example: 400x300 gives side 300 and a copy from (50, 0); an odd difference rounds the offset
    // down, so 301x300 copies from (0, 0).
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

void ImagePicker::pick(QObject* owner, Source source, bool edited, std::function<void(const QImage&)> done)
{
    if (scriptActive()) {
        // The next scripted picture answers whatever the source; a null one answers as a cancel.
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
        // The capture callback carries the guard and hadOwner, and it goes to the pool only when
        // there is a non-null picture to crop.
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
    // Only one scripted file is used per pick; an empty name, such as a cancelled dialog, answers
    // a null image at once without a worker.
    const QString file = !scriptedFiles().isEmpty()
        ? scriptedFiles().takeFirst()
        : QFileDialog::getOpenFileName(nullptr, kDialogTitle, picturesFolder(), kDialogFilter);
    if (file.isEmpty()) {
        answer(owner, owner != nullptr, QImage(), std::move(done));
        return;
    }
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, hadOwner = owner != nullptr, file, edited, done = std::move(done)] {
        const QImage image = readImage(file);
        answer(guard, hadOwner, edited ? squareCrop(image) : image, done);
    });
}

void ImagePicker::pickSeveral(QObject* owner, int maxCount,
                              std::function<void(const QList<QImage>& images, int overLimit)> done)
{
    const QPointer<QObject> guard(owner);
    const bool hadOwner = owner != nullptr;
    // Hands the choice over on the UI thread while the owner lives.
    auto hand = [guard, hadOwner, done = std::move(done)](const QList<QImage>& images, int overLimit) {
        QMetaObject::invokeMethod(
            qApp,
            [guard, hadOwner, images, overLimit, done] {
                if ((hadOwner && !guard) || !done)
                    return;
                done(images, overLimit);
            },
            Qt::QueuedConnection);
    };
    // A negative maxCount becomes 0, which opens no dialog and puts every choice over the limit;
    // with 5 scripted pictures and maxCount 3, the first 3 are handed over with overLimit 2.
    maxCount = qMax(0, maxCount);
    if (scriptActive()) {
        QList<QImage> images;
        // Null scripted pictures are dropped before counting, so they count neither as handed over
        // nor as over the limit.
        for (const QImage& image : std::as_const(scriptedPicks()))
            if (!image.isNull())
                images << image;
        // Clears the list and switches the script off, so the next pick takes the real sources.
        setScriptedPicks({});
        const int over = int(qMax<qsizetype>(0, images.size() - maxCount));
        hand(images.mid(0, maxCount), over);
        return;
    }
    QStringList files;
    if (!scriptedFiles().isEmpty())
        files = std::exchange(scriptedFiles(), QStringList());
    else if (maxCount > 0)
        files = QFileDialog::getOpenFileNames(nullptr, kDialogTitle + QStringLiteral("（最多%1张）").arg(maxCount),
                                              picturesFolder(), kDialogFilter);
    // Counted on files, not decoded pictures: an unreadable file among those kept makes the list
    // shorter without raising overLimit.
    const int over = int(qMax<qsizetype>(0, files.size() - maxCount));
    files = files.mid(0, maxCount);
    // A cancel, or maxCount 0, still answers on the UI thread and still carries the overflow
    // count.
    if (files.isEmpty()) {
        hand({}, over);
        return;
    }
    QThreadPool::globalInstance()->start([files, over, hand] {
        QList<QImage> images;
        for (const QString& file : files)
            if (const QImage image = readImage(file); !image.isNull())
                images << image;
        hand(images, over);
    });
}
