#pragma once
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/overlay/Overlay.h"

class CameraBackend;
class QPushButton;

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
    ~CameraCapture() override;
    void shoot();
    void finish(const QImage& image);

    Done m_done;
    bool m_answered = false;
    std::unique_ptr<CameraBackend> m_camera;
    QPushButton* m_shutter = nullptr;
    QPushButton* m_cancel = nullptr;
};
