/*
 * Shows a full-window black overlay with a camera preview and Cancel and Shutter buttons, and
 * answers its callback once with the photo, or with a null image on cancel or camera failure.
 * Every ending goes through finish(), which m_answered guards so that later hooks or clicks do
 * nothing. open() attaches the overlay to the given host, or to the key window when none is given.
 */
#include "platform/services/CameraCapture.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"

#include "platform/camera/MediaBackend.h"
#include "platform/camera/MediaModule.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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
    // If there is still no host, the overlay is shown without being attached to anything.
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

    m_shutter = makeButton(QStringLiteral("拍照"), this);
    m_cancel = makeButton(QStringLiteral("取消"), this);
    m_shutter->setEnabled(false);

    CameraHooks hooks;
    // The shutter is enabled only while the camera reports ready and no answer has been given.
    hooks.readyForCapture = [this](bool ready) { m_shutter->setEnabled(ready && !m_answered); };
    hooks.captured = [this](const QImage& image) { finish(image); };
    hooks.failed = [this](const QString& text) {
        DTRACE(QStringLiteral("camera failed: %1").arg(text));
        finish(QImage());
    };
    MediaBackend* media = mediaBackend();
    // Without a backend or a camera, the preview is replaced by a stretch; the shutter then stays
    // disabled and only Cancel can answer.
    m_camera.reset(media ? media->openCamera(this, true, std::move(hooks)) : nullptr);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 0, 20, 10);
    bar->addWidget(m_cancel);
    bar->addStretch(1);
    bar->addWidget(m_shutter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_camera)
        layout->addWidget(m_camera->preview(), 1);
    else
        layout->addStretch(1);
    layout->addLayout(bar);

    connect(m_shutter, &QPushButton::clicked, this, [this] { shoot(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(QImage()); });
    if (m_camera)
        m_camera->start();
}

CameraCapture::~CameraCapture() = default;

void CameraCapture::shoot()
{
    if (m_answered || !m_camera || !m_camera->isReadyForCapture())
        return;
    // The shutter stays disabled until readiness is reported again or the capture ends the
    // overlay.
    m_shutter->setEnabled(false);
    m_camera->capture();
}

void CameraCapture::finish(const QImage& image)
{
    if (m_answered)
        return;
    // Set before anything else, so that a hook or click arriving during the teardown returns
    // early.
    m_answered = true;
    if (m_camera)
        m_camera->stop();
    // Moved out so that m_done is empty afterwards and the callback runs from a local once the
    // overlay is removed.
    Done done = std::move(m_done);
    removeFromSuperview();
    if (done)
        done(image);
}
