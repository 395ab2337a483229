#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The seam between the camera and QR code classes and what does their work
// (Qt Multimedia and the barcode library), which lives in a module of its
// own (libheyuefang_media) loaded on first use: no screen of the start needs
// a camera or a scanner. Header only, Qt types only: the module links
// nothing of ours.

struct CameraHooks {
    // A preview frame as a picture, on the UI thread; only while the camera
    // is asked for frames (CameraBackend::setWantsFrames).
    std::function<void(const QImage& frame)> frame;
    std::function<void(bool ready)> readyForCapture;
    // A still, turned into a picture in a worker and handed over on the UI
    // thread; a null picture when the capture failed.
    std::function<void(const QImage& still)> captured;
    std::function<void(const QString& error)> failed;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // The live picture, a child of the parent given at opening.
    virtual QWidget* preview() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setWantsFrames(bool wants) = 0;
    virtual bool isReadyForCapture() const = 0;
    virtual void capture() = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual bool hasCamera() = 0;
    // Texts of the QR codes in the picture; safe from any thread.
    virtual QStringList decodeQRCodes(const QImage& image) = 0;
    // The default camera; null when there is none. withStills: also takes
    // still pictures (capture()).
    virtual CameraBackend* openCamera(QWidget* previewParent, bool withStills, CameraHooks hooks) = 0;
};

// The module's one entry point, looked up by name; the backend lives as long
// as the module, which stays loaded for the run.
using GetMediaBackend = MediaBackend* (*)();
inline constexpr char kGetMediaBackend[] = "heyuefang_media_backend";
