#include "platform/camera/QRCaptureSession.h"

#include "platform/Trace.h"
#include "platform/camera/QRCodeReader.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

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

QRCaptureSession::~QRCaptureSession()
{
    if (m_camera)
        m_camera->stop();
    delete m_preview;
}

bool QRCaptureSession::isCameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool QRCaptureSession::open(QWidget* previewParent)
{
    if (!isCameraAvailable()) {
        m_error = QStringLiteral("no camera");
        return false;
    }
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        m_error = text;
        DTRACE(QStringLiteral("camera: %1").arg(text));
    });
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_preview = new QVideoWidget(previewParent);
    m_preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    m_session->setVideoOutput(m_preview);
    connect(m_preview->videoSink(), &QVideoSink::videoFrameChanged, this, &QRCaptureSession::frameArrived);
    return true;
}

void QRCaptureSession::startRunning()
{
    if (!m_camera)
        return;
    m_running = true;
    m_camera->start();
}

void QRCaptureSession::stopRunning()
{
    m_running = false;
    if (m_camera)
        m_camera->stop();
}

void QRCaptureSession::frameArrived(const QVideoFrame& frame)
{
    if (!m_running || m_decoding || !frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_decoding = true;
    QRCodeReader::decode(image, this, [this](const QStringList& texts) {
        m_decoding = false;
        const auto callback = m_didDetect;
        if (m_running && !texts.isEmpty() && callback)
            callback(texts.first());
    });
}
