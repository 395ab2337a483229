/*
 * CameraAuthorization reports one process-wide status that starts as Authorized and changes only
 * through setStatusForTesting(). QRCaptureSession opens the default camera from the media module
 * for preview frames only, without stills. While the session is running, it sends one frame at a
 * time to QRCodeReader and passes the first decoded text to m_didDetect. Frames are switched off
 * during each decode and switched back on when it ends. Errors from the camera are kept in m_error
 * and traced.
 */
#include "platform/camera/QRCaptureSession.h"

#include "platform/Trace.h"
#include "platform/camera/QRCodeReader.h"

#include "platform/camera/MediaBackend.h"
#include "platform/camera/MediaModule.h"

#include <QWidget>

namespace {

CameraAuthorization::Status& statusOverride()
{
    static CameraAuthorization::Status status = CameraAuthorization::Status::Authorized;
    return status;
}

} // namespace

CameraAuthorization::Status CameraAuthorization::status()
{
    return statusOverride();
}

void CameraAuthorization::setStatusForTesting(Status status)
{
    statusOverride() = status;
}

QRCaptureSession::QRCaptureSession(QObject* parent) : QObject(parent) {}

QRCaptureSession::~QRCaptureSession() = default;

bool QRCaptureSession::isCameraAvailable()
{
    MediaBackend* media = mediaBackend();
    return media && media->hasCamera();
}

QWidget* QRCaptureSession::preview() const
{
    return m_camera ? m_camera->preview() : nullptr;
}

bool QRCaptureSession::open(QWidget* previewParent)
{
    MediaBackend* media = mediaBackend();
    CameraHooks hooks;
    hooks.failed = [this](const QString& text) {
        m_error = text;
        DTRACE(QStringLiteral("camera: %1").arg(text));
    };
    hooks.frame = [this](const QImage& image) { frameArrived(image); };
    // Replaces any earlier camera. Without the module or a camera, the session has none and open()
    // fails.
    m_camera.reset(media ? media->openCamera(previewParent, false, std::move(hooks)) : nullptr);
    if (!m_camera) {
        m_error = QStringLiteral("no camera");
        return false;
    }
    return true;
}

void QRCaptureSession::startRunning()
{
    if (!m_camera)
        return;
    m_running = true;
    // Frames stay off while an earlier decode is still in flight; its completion turns them back
    // on.
    m_camera->setWantsFrames(!m_decoding);
    m_camera->start();
}

void QRCaptureSession::stopRunning()
{
    m_running = false;
    if (m_camera) {
        m_camera->setWantsFrames(false);
        m_camera->stop();
    }
}

void QRCaptureSession::frameArrived(const QImage& image)
{
    // Frames that arrive while stopped or while decoding are dropped.
    if (!m_running || m_decoding)
        return;
    // Frames that come while one is read are not turned into pictures.
    m_decoding = true;
    m_camera->setWantsFrames(false);
    QRCodeReader::decode(image, this, [this](const QStringList& texts) {
        m_decoding = false;
        // A session stopped during the decode stays quiet. When several codes are found, only the
        // first text is passed on.
        if (m_camera && m_running)
            m_camera->setWantsFrames(true);
        // Copied so that the callback may replace m_didDetect while it runs.
        const auto callback = m_didDetect;
        if (m_running && !texts.isEmpty() && callback)
            callback(texts.first());
    });
}
