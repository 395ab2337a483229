// The media module: the camera through Qt Multimedia and QR codes through
// the barcode library, behind MediaBackend. Loaded on first use.
#define ZX_USE_UTF8 1
#include "platform/camera/MediaBackend.h"

#include <QCamera>
#include <QCoreApplication>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <ZXing/ReadBarcode.h>

namespace {

// Wires a QCamera into a capture session whose video output is the preview widget. Live frames
// come from that widget's sink, and stills from an optional QImageCapture. Every event leaves
// through the hooks.
class Camera final : public QObject, public CameraBackend {
public:
    Camera(QWidget* previewParent, bool withStills, CameraHooks hooks) : m_hooks(std::move(hooks))
    {
        // The camera, session and capture are children of this object and go with it. The preview
        // is parented to previewParent instead.
        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_session = new QMediaCaptureSession(this);
        m_session->setCamera(m_camera);
        m_preview = new QVideoWidget(previewParent);
        // Fills the preview by cropping the frame's edges rather than leaving bars.
        m_preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session->setVideoOutput(m_preview.data());
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            if (m_hooks.failed)
                m_hooks.failed(text);
        });
        // Frames are taken from the preview's own sink, so the preview and decoding share one
        // stream. They are dropped until setWantsFrames(true).
        connect(m_preview->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (!m_wantsFrames || !frame.isValid() || !m_hooks.frame)
                return;
            // A frame that fails to convert gives a null image, which is not passed on.
            const QImage image = frame.toImage();
            if (!image.isNull())
                m_hooks.frame(image);
        });
        // Without stills m_capture stays null, so capture() does nothing and isReadyForCapture()
        // is false.
        if (!withStills)
            return;
        m_capture = new QImageCapture(this);
        m_session->setImageCapture(m_capture);
        connect(m_capture, &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
            if (m_hooks.readyForCapture)
                m_hooks.readyForCapture(ready);
        });
        connect(m_capture, &QImageCapture::imageAvailable, this, [this](int, const QVideoFrame& frame) {
            // Turning the frame into an image is a full decode: not on the UI thread.
            QPointer<Camera> self(this);
            // The worker holds a QPointer. The converted image is posted to qApp, which outlives
            // the camera, and dropped there if the camera is gone by then.
            QThreadPool::globalInstance()->start([self, frame] {
                const QImage image = frame.toImage();
                QMetaObject::invokeMethod(
                    qApp, [self, image] {
                        if (self && self->m_hooks.captured)
                            self->m_hooks.captured(image);
                    },
                    Qt::QueuedConnection);
            });
        });
        connect(m_capture, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString& text) {
            if (m_hooks.failed)
                m_hooks.failed(text);
        });
    }

    // Stops the camera before its children go. The preview is deleted by hand because its parent
    // is previewParent, not this object; the QPointer is null, and the delete does nothing, if
    // that parent already deleted it.
    ~Camera() override
    {
        m_camera->stop();
        delete m_preview.data();
    }

    QWidget* preview() override { return m_preview.data(); }
    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    void setWantsFrames(bool wants) override { m_wantsFrames = wants; }
    bool isReadyForCapture() const override { return m_capture && m_capture->isReadyForCapture(); }
    void capture() override
    {
        if (m_capture)
            m_capture->capture();
    }

private:
    CameraHooks m_hooks;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QImageCapture* m_capture = nullptr;
    // A QPointer, because previewParent may delete the widget first.
    QPointer<QVideoWidget> m_preview;
    // Starts false, so no frame reaches hooks.frame until it is asked for.
    bool m_wantsFrames = false;
};

class Media final : public MediaBackend {
public:
    bool hasCamera() override { return !QMediaDevices::videoInputs().isEmpty(); }

    QStringList decodeQRCodes(const QImage& image) override
    {
        if (image.isNull())
            return {};
        // Converted to 8-bit grey so the pixels can be handed over as luminance. bytesPerLine
        // carries any row padding, so the stride may exceed the width.
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        ZXing::DecodeHints hints;
        // Only QR codes are looked for. tryHarder and tryRotate spend more time to find codes that
        // are small or turned.
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        QStringList texts;
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
            // Unreadable results are skipped, so an image without codes gives an empty list.
            if (result.isValid())
                texts << QString::fromStdString(result.text());
        }
        return texts;
    }

    // Null when no video input exists. The new camera has no QObject parent, so whoever receives
    // it deletes it.
    CameraBackend* openCamera(QWidget* previewParent, bool withStills, CameraHooks hooks) override
    {
        if (!hasCamera())
            return nullptr;
        return new Camera(previewParent, withStills, std::move(hooks));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT MediaBackend* heyuefang_media_backend()
{
    // A function-local static: one Media for the process, built on the first call. The returned
    // pointer is to that static object.
    static Media media;
    return &media;
}
