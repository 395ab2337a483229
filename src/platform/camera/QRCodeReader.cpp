#define ZX_USE_UTF8 1
#include "platform/camera/QRCodeReader.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

#include <ZXing/ReadBarcode.h>

QStringList QRCodeReader::decodeNow(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    }
    return texts;
}

void QRCodeReader::decode(const QImage& image, QObject* owner, std::function<void(const QStringList&)> done)
{
    QPointer<QObject> guard(owner);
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
