#pragma once
#include <QImage>
#include <QPointer>
#include <functional>

#include "platform/overlay/Overlay.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoWidget;

// The camera over the key window: a live picture with "拍照" and "取消".
// One picture is taken, turned into an image in a worker, and handed to
// `done` on the UI thread; a cancel or a camera error hands a null image.
// The overlay takes itself away once it has answered.
class CameraCapture : public Overlay {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage& image)>;

    // Shows the capture screen over `host` (the key window when null).
    static CameraCapture* open(QWidget* host, Done done);

    QPushButton* shutterButton() const { return m_shutter; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    explicit CameraCapture(Done done);
    void shoot();
    void frameAvailable(const QVideoFrame& frame);
    void finish(const QImage& image);

    Done m_done;
    bool m_answered = false;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoWidget* m_viewfinder = nullptr;
    QPushButton* m_shutter = nullptr;
    QPushButton* m_cancel = nullptr;
};
