/*
 * Decodes QR codes either directly in the calling thread or in a global thread-pool worker, whose
 * result is queued to the application object's thread. A callback tied to an owner is dropped once
 * that owner is destroyed.
 */
#include "platform/camera/QRCodeReader.h"

#include "platform/camera/MediaBackend.h"
#include "platform/camera/MediaModule.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

QStringList QRCodeReader::decodeNow(const QImage& image)
{
    if (image.isNull())
        return {};
    MediaBackend* media = mediaBackend();
    return media ? media->decodeQRCodes(image) : QStringList();
}

void QRCodeReader::decode(const QImage& image, QObject* owner, std::function<void(const QStringList&)> done)
{
    QPointer<QObject> guard(owner);
    // Tells a null owner, which always gets the answer, from a destroyed one, whose QPointer also
    // reads null.
    const bool hadOwner = owner != nullptr;
    QThreadPool::globalInstance()->start([image, guard, hadOwner, done = std::move(done)] {
        const QStringList texts = decodeNow(image);
        // The application object outlives every owner; the answer runs there.
        QMetaObject::invokeMethod(
            qApp,
            [guard, hadOwner, texts, done] {
                if (hadOwner && !guard)
                    return;
                if (done)
                    done(texts);
            },
            Qt::QueuedConnection);
    });
}
