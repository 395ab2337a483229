#include "platform/services/CameraCapture.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"

#include <QCamera>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoWidget>

namespace {

QPushButton* makeButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " font-size: 17px; }"));
    return button;
}

} // namespace

CameraCapture* CameraCapture::open(QWidget* host, Done done)
{
    if (!host)
        host = keyWindow();
    auto* capture = new CameraCapture(std::move(done));
    if (host)
        capture->attach(host);
    capture->show();
    capture->raise();
    return capture;
}

CameraCapture::CameraCapture(Done done) : m_done(std::move(done))
{
    setDimColor(Qt::black);
    setAccessibleName(QStringLiteral("拍照"));

    m_viewfinder = new QVideoWidget(this);
    m_shutter = makeButton(QStringLiteral("拍照"), this);
    m_cancel = makeButton(QStringLiteral("取消"), this);
    m_shutter->setEnabled(false);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 0, 20, 10);
    bar->addWidget(m_cancel);
    bar->addStretch(1);
    bar->addWidget(m_shutter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewfinder, 1);
    layout->addLayout(bar);

    m_camera = new QCamera(this);
    m_capture = new QImageCapture(this);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(m_viewfinder);

    connect(m_capture, &QImageCapture::readyForCaptureChanged, m_shutter, &QPushButton::setEnabled);
    connect(m_capture, &QImageCapture::imageAvailable, this,
            [this](int, const QVideoFrame& frame) { frameAvailable(frame); });
    connect(m_capture, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString& text) {
        DTRACE(QStringLiteral("camera capture failed: %1").arg(text));
        finish(QImage());
    });
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        DTRACE(QStringLiteral("camera failed: %1").arg(text));
        finish(QImage());
    });
    connect(m_shutter, &QPushButton::clicked, this, [this] { shoot(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(QImage()); });
    m_camera->start();
}

void CameraCapture::shoot()
{
    if (m_answered || !m_capture->isReadyForCapture())
        return;
    m_shutter->setEnabled(false);
    m_capture->capture();
}

void CameraCapture::frameAvailable(const QVideoFrame& frame)
{
    if (m_answered)
        return;
    m_camera->stop();
    // Turning the frame into an image is a full decode: not on the UI thread.
    QPointer<CameraCapture> self(this);
    QThreadPool::globalInstance()->start([self, frame] {
        const QImage image = frame.toImage();
        QMetaObject::invokeMethod(
            qApp, [self, image] {
                if (self)
                    self->finish(image);
            },
            Qt::QueuedConnection);
    });
}

void CameraCapture::finish(const QImage& image)
{
    if (m_answered)
        return;
    m_answered = true;
    m_camera->stop();
    Done done = std::move(m_done);
    removeFromSuperview();
    if (done)
        done(image);
}
