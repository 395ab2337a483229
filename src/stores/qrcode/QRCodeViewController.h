#pragma once
#include <QPointer>
#include <QString>

#include "core/shell/BaseViewController.h"
#include "platform/Scheduler.h"
#include "stores/detail/StoreDetailInfo.h"

class QLabel;
class QLineEdit;
class QPushButton;
#include "platform/camera/QRCaptureSession.h"
class QVariantAnimation;

// Scans the application's own QR codes. A store's code leads to the bill
// entry for that store (through the login screen for a guest); a member's
// invitation leads to registration with the member's recommendation code;
// any other code is refused with a tip. One code is handled at a time:
// scanning stops at the first and resumes when its alert is dismissed. A
// code of ours of no known kind does nothing and leaves the camera stopped,
// but a picture or a pasted text may be tried next.
//
// With a camera the preview fills the screen and frames are decoded in a
// worker. Without one the screen says so, shows no scan frame, and takes a
// picture file ("从相册选择") or the code's text, pasted.
class QRCodeViewController : public BaseViewController {
    Q_OBJECT
public:
    static constexpr int kRecommendAlertTag = 101;
    static constexpr double kLineInterval = 1.0;

    explicit QRCodeViewController(QWidget* parent = nullptr);
    ~QRCodeViewController() override;

    QString recommendCode() const { return m_recommendCode; }
    bool hasCamera() const { return m_hasCamera; }
    bool isReading() const { return m_reading; }
    bool isTimerRunning() const;
    QRCaptureSession* captureSession() const { return m_captureSession; }
    QWidget* scanView() const { return m_scanView; }
    QWidget* qrCodeLine() const { return m_qrCodeLine; }
    QWidget* scanFrame() const { return m_frame; }
    QLabel* hintLabel() const { return m_hintLabel; }
    QPushButton* albumButton() const { return m_albumButton; }
    QLineEdit* pasteField() const { return m_pasteField; }
    QPushButton* pasteButton() const { return m_pasteButton; }

    // A code seen by the camera; ignored while the camera is stopped.
    void didDetectCode(const QString& text);
    // "从相册选择": a picture file whose QR code is read.
    void chooseFromAlbum();
    // The pasted text, as a code.
    void submitPastedText();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createReaderView();
    void setScanView();
    void createTimer();
    void stopTimer();
    void startReading();
    void stopReading();
    void moveUpAndDownLine();
    void layoutScanView();
    // A code from the camera, a picture or the pasted text, unless one is
    // being handled.
    void handleCode(const QString& text);
    void goToOtherController(const QString& text);
    void showAlertWithMessage(const QString& message);
    void alertViewClickedButtonAtIndex(int tag, int index);
    void requestStore(const QString& storeId);
    void checkStoreStatus(const QString& storeId, const StoreDetailInfo& store);
    void goToPay(const StoreDetailInfo& store);
    void pushRegistration();

    QPointer<QRCaptureSession> m_captureSession;
    bool m_hasCamera = false;
    bool m_reading = false;
    // A code is being handled: later detections wait until it is done.
    bool m_handling = false;
    QString m_recommendCode;

    QWidget* m_previewBox = nullptr;
    QWidget* m_scanView = nullptr;
    QWidget* m_masks[4] = {};
    QWidget* m_frame = nullptr;
    QLabel* m_hintLabel = nullptr;
    QWidget* m_qrCodeLine = nullptr;
    QWidget* m_noCameraPanel = nullptr;
    QPushButton* m_albumButton = nullptr;
    QLineEdit* m_pasteField = nullptr;
    QPushButton* m_pasteButton = nullptr;
    Scheduler::TimerId m_timer = 0;
    QPointer<QVariantAnimation> m_lineMove;
};
