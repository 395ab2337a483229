#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CameraBackend;
class QImage;
class QWidget;

// Camera capture of QR codes: the default camera, a live preview, and the
// frames decoded in a worker (one at a time; frames that come meanwhile are
// skipped). A detection is reported on the UI thread while running.
class QRCaptureSession : public QObject {
    Q_OBJECT
public:
    explicit QRCaptureSession(QObject* parent = nullptr);
    ~QRCaptureSession() override;

    // Whether the desktop has a camera at all.
    static bool isCameraAvailable();

    // Opens the default camera with its preview in `previewParent`; false
    // (with the reason in errorString()) when there is none or it fails.
    bool open(QWidget* previewParent);
    QString errorString() const { return m_error; }
    QWidget* preview() const;

    void setDidDetect(std::function<void(const QString& text)> callback) { m_didDetect = std::move(callback); }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_running; }

private:
    void frameArrived(const QImage& image);

    std::unique_ptr<CameraBackend> m_camera;
    QString m_error;
    bool m_running = false;
    bool m_decoding = false;
    std::function<void(const QString&)> m_didDetect;
};

// Whether the app may use the camera. The desktop asks no one: access is
// granted unless a test says otherwise.
class CameraAuthorization {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    static Status status();
    static void setStatusForTesting(Status status);
    // The settings page where access is granted, when the desktop has one.
    static bool canOpenSettings() { return false; }
    static void openSettings() {}
};
